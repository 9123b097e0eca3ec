// The log window of the output pane: rows from any thread, the columns and
// their widths kept in the settings, the file column, "Clear Window", and a
// window closed while entries keep coming.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <atomic>
#include <thread>

#include "LogView.h"
#include "LogWindow.h"
#include "ShellTestSupport.h"

class LogWindowTest : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup both flush the shared log view and put the log settings back to mode 0 with
    // empty strings, so every slot starts from, and leaves behind, the same log state.
    void init();
    void cleanup();
    void entriesFromOtherThreadsReachWindow();
    void rowsShowTheFourColumns();
    void clearWindowKeepsFileIds();
    void columnWidthsKeptInSettings();
    void messageColumnWidensForALongMessage();
    void settingsMessageReopensProgramLog();
    void closingWhileEntriesArriveDoesNotHang();

private:
    std::unique_ptr<TempSettings> m_settings;
};

void LogWindowTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    GetLogView().Flush();
    SetLogSettings(0, "", "");
}

void LogWindowTest::cleanup()
{
    GetLogView().Flush();
    SetLogSettings(0, "", "");
    m_settings.reset();
}

void LogWindowTest::entriesFromOtherThreadsReachWindow()
{
    LogWindow window;
    window.show();
    // Rows must be inserted on the thread that created the window; the slot records any
    // rowsInserted seen on another thread.
    const Qt::HANDLE uiThread = QThread::currentThreadId();
    std::atomic<bool> rowOffUiThread{false};
    QObject::connect(window.model(), &QAbstractItemModel::rowsInserted, &window, [&] {
        if (QThread::currentThreadId() != uiThread) rowOffUiThread = true;
    });

    // Three producers with 40 entries each give the 120 rows awaited below.
    constexpr int kPerThread = 40;
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                GetLogView().AddEntry("thread " + std::to_string(t) + " entry " + std::to_string(i),
                                      "/eds/dev" + std::to_string(t) + ".eds", i + 1);
        });
    // After the joins every AddEntry call has returned, but the rows may still be on their way to
    // the window.
    for (std::thread& p : producers) p.join();

    // Nobody flushes: the worker hands the entries over on its own.
    QTRY_COMPARE_WITH_TIMEOUT(window.topLevelItemCount(), 3 * kPerThread, 10000);
    QVERIFY(!rowOffUiThread);
    // Each producer's entries keep their order.
    std::vector<int> next(3, 0);
    for (int row = 0; row < window.topLevelItemCount(); ++row) {
        const QString message = window.topLevelItem(row)->text(2);
        // section(' ', 1, 1) takes the second word, e.g. "2" from "thread 2 entry 7".
        const int t = message.section(' ', 1, 1).toInt();
        QCOMPARE(message, QString("thread %1 entry %2").arg(t).arg(next[t]));
        // Column 0 shows the line number passed as i + 1, so "entry 7" must show "8".
        QCOMPARE(window.topLevelItem(row)->text(0), QString::number(next[t] + 1));
        ++next[t];
    }
}

void LogWindowTest::rowsShowTheFourColumns()
{
    LogWindow window;
    QCOMPARE(window.columnCount(), 4);
    QStringList captions;
    for (int c = 0; c < 4; ++c) captions << window.headerItem()->text(c);
    QCOMPARE(captions, QStringList({"Line", "File", "Message", "Error"}));
    // No width has been stored yet in this slot, so each column starts at kDefaultWidths.
    for (int c = 0; c < 4; ++c) QCOMPARE(window.columnWidth(c), LogWindow::kDefaultWidths[c]);

    GetLogView().AddEntry("no line", "", 0);
    GetLogView().AddEntry("negative line", "", -4);
    GetLogView().AddEntry("line twelve", "/very/long/folder/name/of/a/vendor/library/device.eds", 12);
    // The message text is built from the two strings, as the row checked below shows, and its file
    // cell holds a space rather than staying empty.
    GetLogView().AddMessageStrings(6188, "Entry", "Section");
    // Flush delivers the queued entries at once, so the rows can be counted without waiting.
    GetLogView().Flush();
    QCOMPARE(window.topLevelItemCount(), 4);
    QCOMPARE(window.topLevelItem(0)->text(0), QString(" "));
    QCOMPARE(window.topLevelItem(1)->text(0), QString(" "));
    QCOMPARE(window.topLevelItem(2)->text(0), QString("12"));
    QCOMPARE(LogWindow::RowFileId(window.topLevelItem(0)), -1);
    QCOMPARE(window.topLevelItem(0)->text(1), QString());

    // The path is shortened in the middle to fit the column.
    const QString shown = window.topLevelItem(2)->text(1);
    // QChar(0x2026) is the Unicode horizontal ellipsis that marks where the path was cut.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY(window.fontMetrics().horizontalAdvance(shown) <= window.columnWidth(1));
    // Wider column, longer text.
    window.setColumnWidth(1, 1000);
    // Widening the column brings the whole path back, so the shortened text is worked out again
    // from the full path.
    QCOMPARE(window.topLevelItem(2)->text(1), QString("/very/long/folder/name/of/a/vendor/library/device.eds"));
    QCOMPARE(window.topLevelItem(3)->text(2), QString("Entry Entry in section Section not found."));
    QCOMPARE(window.topLevelItem(3)->text(1), QString(" "));
}

void LogWindowTest::clearWindowKeepsFileIds()
{
    LogWindow window;
    GetLogView().AddEntry("first", "/eds/a.eds", 1);
    GetLogView().AddEntry("second", "/eds/a.eds", 2);
    GetLogView().Flush();
    // Both entries name the same file, so both rows carry the same id.
    const int id = LogWindow::RowFileId(window.topLevelItem(0));
    QVERIFY(id >= 0);
    QCOMPARE(LogWindow::RowFileId(window.topLevelItem(1)), id);

    CCmdUI ui;
    // The update returns true for this command id and leaves it disabled while no row is selected;
    // once a row is selected it is enabled, and running it empties the window.
    QVERIFY(window.OnUpdateCmdMsg(32787, ui));
    QVERIFY(!ui.enabled);
    window.topLevelItem(0)->setSelected(true);
    // A fresh CCmdUI keeps the earlier disabled state from carrying over into the second update.
    ui = CCmdUI();
    window.OnUpdateCmdMsg(32787, ui);
    QVERIFY(ui.enabled);
    QVERIFY(window.OnCmdMsg(32787));
    QCOMPARE(window.topLevelItemCount(), 0);

    GetLogView().AddEntry("third", "/eds/a.eds", 3);
    GetLogView().Flush();
    // The new entry for the same file gets the old id again, so clearing the rows does not drop
    // the file ids.
    QCOMPARE(LogWindow::RowFileId(window.topLevelItem(0)), id);
}

void LogWindowTest::columnWidthsKeptInSettings()
{
    {
        // The window lives only inside this block; the widths are checked in the settings after it
        // is destroyed.
        LogWindow window;
        window.setColumnWidth(0, 33);
        window.setColumnWidth(2, 410);
    }
    QSettings settings(QStringLiteral("TARN"), QStringLiteral("Dorvane"));
    QCOMPARE(settings.value("Settings/LogView/column #0").toInt(), 33);
    // Column 1 was never set, yet it is stored too, as 120.
    QCOMPARE(settings.value("Settings/LogView/column #1").toInt(), 120);
    QCOMPARE(settings.value("Settings/LogView/column #2").toInt(), 410);
    LogWindow again;
    QCOMPARE(again.columnWidth(0), 33);
    QCOMPARE(again.columnWidth(2), 410);
    // Column 3 comes back as 60 without ever having been set.
    QCOMPARE(again.columnWidth(3), 60);
}

void LogWindowTest::messageColumnWidensForALongMessage()
{
    LogWindow window;
    // The base pointer is needed because sizeHintForColumn is protected in QTreeView and public in
    // QAbstractItemView.
    const QAbstractItemView* rows = &window;  // the list's own measure of its rows
    GetLogView().AddEntry("Project opened", "", 0);
    GetLogView().Flush();
    QCOMPARE(window.columnWidth(2), 240);
    GetLogView().AddEntry("Map info not correspond with real object 0x14000000 of the device Demo-Antrieb, "
                          "the mapping entry is ignored",
                          "/eds/drive.eds", 57);
    GetLogView().Flush();
    QVERIFY(rows->sizeHintForColumn(2) > 240);
    // The long message widens column 2 from 240 to exactly the cells' size hint; a later short
    // entry leaves it at that width.
    QCOMPARE(window.columnWidth(2), rows->sizeHintForColumn(2));
    const int wide = window.columnWidth(2);
    GetLogView().AddEntry("short", "", 0);
    GetLogView().Flush();
    QCOMPARE(window.columnWidth(2), wide);
}

void LogWindowTest::settingsMessageReopensProgramLog()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath("program.log");
    QVERIFY(WriteBytes(logPath, "old\n"));
    LogWindow window;
    // A main window that does not pass the message on: nothing is opened.
    struct Quiet : IAppEvents {
        std::intptr_t SendMessage(AppMessage, std::uintptr_t, std::intptr_t) override { return 0; }
        void UpdateViews(ViewHint, const void*, CObject*) override {}
    } quiet;
    SetAppEvents(&quiet);
    SetLogSettings(2, logPath.toStdString(), "log");
    // The events hook is cleared again before the window is asked to act on the message itself.
    SetAppEvents(nullptr);
    QVERIFY(!GetLogView().IsProgramLogOpen());
    QCOMPARE(ReadBytes(logPath), QByteArray("old\n"));

    // The window reopens it in the mode's way (overwrite empties it).
    QCOMPARE(window.OnAppMessage(WM_LOG_SETTINGS_CHANGED, 0, 0), std::intptr_t(1));
    QVERIFY(GetLogView().IsProgramLogOpen());
    GetLogView().AddEntry("written", "", 0);
    GetLogView().Flush();
    // "old\n" is gone and only the new entry is left in the file.
    QCOMPARE(ReadBytes(logPath), QByteArray("written\n"));
    QCOMPARE(window.topLevelItemCount(), 1);
}

void LogWindowTest::closingWhileEntriesArriveDoesNotHang()
{
    std::atomic<bool> stop{false};
    // The producer adds an entry about every 200 microseconds until stop is set, so each window is
    // closed while entries keep coming in.
    std::thread producer([&] {
        while (!stop) {
            GetLogView().AddEntry("busy", "", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Each close waits at most the worker's stop time; the bound only tells
    // a close that gives up from one that hangs, however loaded the machine.
    const qint64 stopWaitMs = GetLogView().GetWorkerTiming().stopWait.count();
    QCOMPARE(stopWaitMs, qint64(500));
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<LogWindow>();
        // The wait lets entries reach the new window before it is destroyed.
        QTest::qWait(250);
        QElapsedTimer closing;
        closing.start();
        window.reset();
        // The bound is stopWaitMs + 20000, i.e. 20500 ms.
        QVERIFY2(closing.elapsed() < stopWaitMs + 20000, qPrintable(QString::number(closing.elapsed())));
    }
    // The producer is stopped and joined before checking that the worker has stopped, so no
    // AddEntry call can start it again.
    stop = true;
    producer.join();
    QVERIFY(!GetLogView().IsWorkerRunning());
    GetLogView().Flush();
}

QTEST_MAIN(LogWindowTest)
#include "LogWindowTest.moc"
