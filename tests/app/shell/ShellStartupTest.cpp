// Start-up and exit of the program: without a file, with a project file, with
// one that cannot be opened; the splash window, the About box, the recent-file
// list and the window layout kept in the settings.
#include <QDockWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>

#include "AboutDlg.h"
#include "CanOpen4Doc.h"
#include "ChildFrame.h"
#include "CommandIds.h"
#include "LogView.h"
#include "MainFrame.h"
#include "MessageTemplates.h"
#include "OutputControlBar.h"
#include "ProjectWorkspaceWnd.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"
#include "SplashWnd.h"
#include "VersionLine.h"

namespace {
// Gathers the tab texts in index order, so one comparison checks both the names and their order; a
// widget with no tabs gives an empty list.
QStringList TabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    return titles;
}
}  // namespace

// Qt Test calls init before each test function and cleanup after it, so every test gets a fresh
// settings store and temporary folder; several tests start a second application inside one test to
// see what the first one left behind.
class ShellStartupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithNewProject();
    void splashClosesAfterItsTime();
    void startsWithProjectFile();
    void unreadableProjectFailsStartUp_data();
    void unreadableProjectFailsStartUp();
    void startUpMessageOutlivesSplash();
    void aboutBoxShowsVersionLine();
    void recentFilesSurviveRestart();
    void missingRecentFileIsDropped();
    void layoutKeptBetweenRuns();
    void noDisplayIsReported();

private:
    // Kept for the whole test function, so the two application runs inside one test (recent files,
    // window layout) read what the first run wrote.
    std::unique_ptr<TempSettings> m_settings;
    // Holds each test's project files; reset before the settings in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ShellStartupTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Log settings are cleared because loading a project sets them (startsWithProjectFile expects
    // 1 and a log path afterwards), and that must not carry into the next test.
    SetLogSettings(0, "", "");
}

void ShellStartupTest::cleanup()
{
    // Deferred deletes run first, so objects the test queued for deletion are gone before their
    // folder and settings are dropped.
    ProcessDeferredDeletes();
    m_dir.reset();
    m_settings.reset();
}

void ShellStartupTest::startsWithNewProject()
{
    ScriptedMessageBox boxes;
    CCanOpen4App app;
    // The argument list holds only the program name, so start-up creates a new, unmodified project
    // instead of opening a file.
    QVERIFY(app.InitInstance({"Dorvane"}));
    CMainFrame* frame = app.GetMainFrame();
    QVERIFY(frame != nullptr);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowState() & Qt::WindowMaximized);
    // The frame title is the program name, " - ", and the active document's title.
    QCOMPARE(frame->windowTitle(), QString("Dorvane - DVN1"));

    QCOMPARE(app.GetDocuments().size(), std::size_t(1));
    CCanOpen4Doc* doc = app.GetDocuments()[0];
    QCOMPARE(doc->GetTitle(), QString("DVN1"));
    QVERIFY(!doc->IsModified());
    QCOMPARE(CCanOpen4Doc::GetActiveDoc(), doc);
    QVERIFY(frame->IsProjectMenuShown());

    CChildFrame* child = doc->GetFrame();
    QVERIFY(child != nullptr);
    QVERIFY(child->isMaximized());
    QCOMPARE(TabTitles(child->GetTabWindow()), QStringList({"Layout", "Connections"}));
    QCOMPARE(child->GetTabWindow()->currentIndex(), 0);
    QVERIFY(!child->IsConnectionsTabEnabled());

    QCOMPARE(frame->dockWidgetArea(frame->GetWorkspaceBar()), Qt::RightDockWidgetArea);
    QCOMPARE(frame->dockWidgetArea(frame->GetOutputBar()), Qt::BottomDockWidgetArea);
    QCOMPARE(frame->GetWorkspaceBar()->windowTitle(), QString("Project Workspace"));
    QCOMPARE(frame->GetOutputBar()->windowTitle(), QString("Output Window"));
    QCOMPARE(TabTitles(frame->GetWorkspaceBar()->GetTabWindow()),
             QStringList({"EDS View", "PDO list", "Connected PDO"}));
    QCOMPARE(TabTitles(frame->GetOutputBar()->GetTabWindow()),
             QStringList({"Device browser", "PDO", "Logging", "Process Picture"}));
    QCOMPARE(frame->GetOutputBar()->GetTabWindow()->currentIndex(), 0);
    // A clean start-up shows no message box at all.
    QCOMPARE(boxes.shown.size(), std::size_t(0));
    // The exit code passed in comes back unchanged; 7 is used so that a default code cannot pass
    // by chance.
    QCOMPARE(app.ExitInstance(7), 7);
}

void ShellStartupTest::splashClosesAfterItsTime()
{
    {
        CCanOpen4App app;
        QVERIFY(app.InitInstance({"Dorvane"}));
        // QPointer turns null once the splash widget is deleted, which is how both halves of this
        // test see it close.
        QPointer<QSplashScreen> splash = app.GetSplash();
        QVERIFY(splash != nullptr);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->windowTitle(), QString("Dorvane"));
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!splash->pixmap().isNull());
        auto* timed = qobject_cast<SplashWnd*>(splash.data());
        QVERIFY(timed != nullptr);
        // Its time is the timer's: shown while the timer runs, closed by
        // the timer alone (no wall-clock guess that a loaded machine breaks).
        QCOMPARE(timed->Timer()->interval(), 1500);
        QVERIFY(timed->Timer()->isSingleShot());
        QVERIFY(timed->Timer()->isActive());
        QSignalSpy fired(timed->Timer(), &QTimer::timeout);
        // 30 seconds is only an upper bound; the wait ends as soon as the pointer goes null.
        QTRY_VERIFY_WITH_TIMEOUT(splash == nullptr, 30000);
        // Exactly one timeout shows that the timer, not something else, closed the splash.
        QCOMPARE(fired.count(), 1);
    }
    // A key press closes it at once.
    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane"}));
    QPointer<QSplashScreen> splash = app.GetSplash();
    QVERIFY(splash != nullptr);
    QTest::keyClick(splash.data(), Qt::Key_Escape);
    // The closed splash is deleted only when deferred deletes run, so the null check has to come
    // after them.
    ProcessDeferredDeletes();
    QVERIFY(splash == nullptr);
}

void ShellStartupTest::startsWithProjectFile()
{
    const QString path = m_dir->filePath("plant.dvx");
    // The project names a log file in the temporary folder and the extension "log"; the checks
    // below show that opening the project applies these as the log settings.
    QVERIFY(WriteBytes(path, ProjectBytes(1, 1, m_dir->filePath("program.log").toStdString(), "log")));

    ScriptedMessageBox boxes;
    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane", path}));
    QCOMPARE(app.GetDocuments().size(), std::size_t(1));
    CCanOpen4Doc* doc = app.GetDocuments()[0];
    QCOMPARE(QString::fromStdString(doc->GetPathName()), path);
    QCOMPARE(doc->GetTitle(), QString("plant.dvx"));
    QCOMPARE(app.GetMainFrame()->windowTitle(), QString("Dorvane - plant.dvx"));
    // A project opened from the command line goes into the recent-file list.
    QCOMPARE(app.GetRecentFileList().GetCount(), std::size_t(1));
    std::string logPath, extension;
    QCOMPARE(GetLogSettings(logPath, extension), 1);
    QCOMPARE(QString::fromStdString(logPath), m_dir->filePath("program.log"));
    QCOMPARE(extension, std::string("log"));
    QCOMPARE(boxes.shown.size(), std::size_t(0));
}

void ShellStartupTest::unreadableProjectFailsStartUp_data()
{
    // Each row is a project file that cannot be read; "exists" false means no file is written at
    // all.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    // A valid project cut to its first 7 bytes, so reading stops inside the header.
    QTest::newRow("cut in the header") << ProjectBytes(1, 1, "/tmp/x.log", "log").left(7) << true;
    QTest::newRow("string longer than the file") << QByteArray("\x01\0\0\0\x01\0\0\0\xFE", 9) << true;
}

void ShellStartupTest::unreadableProjectFailsStartUp()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = m_dir->filePath("broken.dvx");
    // The "missing file" row writes nothing, so the path does not exist.
    if (exists) QVERIFY(WriteBytes(path, content));

    ScriptedMessageBox boxes;
    CCanOpen4App app;
    // Start-up fails instead of falling back to an empty project, so there are no documents and
    // exactly one box.
    QVERIFY(!app.InitInstance({"Dorvane", path}));
    QCOMPARE(app.GetDocuments().size(), std::size_t(0));
    QCOMPARE(boxes.shown.size(), std::size_t(1));
    QVERIFY2(boxes.LastText().find(path.toStdString()) != std::string::npos, boxes.LastText().c_str());
    // MB_ICONMASK keeps only the icon bits of the box style, so the other style bits cannot break
    // the icon check.
    QCOMPARE(boxes.shown[0].style & MB_ICONMASK, MB_ICONEXCLAMATION);
    // A project that failed to open is not added to the recent-file list.
    QCOMPARE(app.GetRecentFileList().GetCount(), std::size_t(0));
}

// The box about a project that cannot be opened comes up while the splash
// window is still shown; the splash ending under it must not take the box
// with it.
void ShellStartupTest::startUpMessageOutlivesSplash()
{
    const QString path = m_dir->filePath("broken.dvx");
    QVERIFY(WriteBytes(path, QByteArray("not a project")));
    // No scripted port is installed, so the program shows a real QMessageBox that this test has to
    // find and answer itself.
    QVERIFY(GetMessageBoxPort() == nullptr);  // the program's own boxes

    CCanOpen4App app;
    QString text;
    bool splashGone = false;
    // Reschedules itself every 10 ms until a visible QMessageBox is top-level. On the first
    // sighting it makes the splash timer fire at once and comes back 50 ms later. Only then does
    // it read the text and press OK, so the splash has closed while the box is up. The lambda is
    // captured by reference, so it can schedule itself.
    std::function<void()> answer = [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible()) box = b;
        if (box == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        if (!splashGone) {
            // The splash's time runs out while the box waits for the user.
            if (auto* splash = qobject_cast<SplashWnd*>(app.GetSplash())) splash->Timer()->start(0);
            splashGone = true;
            QTimer::singleShot(50, answer);
            return;
        }
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
    // Queued before the blocking call; it runs from the event loop that the modal box spins while
    // InitInstance waits for the answer.
    QTimer::singleShot(0, answer);
    QVERIFY(!app.InitInstance({"Dorvane", path}));
    QVERIFY(splashGone);
    // The splash is gone, yet the box was still there to be answered after it.
    QVERIFY(app.GetSplash() == nullptr);
    QVERIFY2(text.contains(path), qPrintable(text));
}

void ShellStartupTest::aboutBoxShowsVersionLine()
{
    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane"}));
    ScriptedModals modals;
    QString line;
    // Reads the version line while the dialog is open, before it is closed.
    modals.inspect = [&](QDialog& dlg) {
        if (auto* about = qobject_cast<CAboutDlg*>(&dlg)) line = about->VersionLine();
    };
    QVERIFY(app.GetMainFrame()->ExecuteCommand(cmd::ID_APP_ABOUT));
    QCOMPARE(modals.shown, QStringList({"CAboutDlg"}));
    QCOMPARE(modals.titles, QStringList({"About Dorvane"}));
    std::string version;
    GetOwnFileVersion(version);
    QVERIFY(!version.empty());
    // The About box shows this program's own file version, formatted with the "Version" prefix.
    QCOMPARE(line, QString::fromStdString(FormatVersionLine(version, "Version")));
    QVERIFY(line.startsWith("Version "));
}

void ShellStartupTest::recentFilesSurviveRestart()
{
    QStringList paths;
    // Ten projects with empty log settings, one more than the recent list keeps.
    for (int i = 1; i <= 10; ++i) {
        paths << m_dir->filePath(QString("p%1.dvx").arg(i));
        QVERIFY(WriteBytes(paths.back(), ProjectBytes(0, 0, "", "")));
    }
    {
        ScriptedMessageBox boxes;
        CCanOpen4App app;
        QVERIFY(app.InitInstance({"Dorvane"}));
        for (const QString& path : paths) QVERIFY(app.OpenDocumentFile(path.toStdString()) != nullptr);
        // The list keeps at most 9 entries; p1, the oldest of the ten, is dropped.
        QCOMPARE(app.GetRecentFileList().GetCount(), std::size_t(9));
    }
    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane"}));
    const CRecentFileList& recent = app.GetRecentFileList();
    QCOMPARE(recent.GetCount(), std::size_t(9));
    // The newest entry comes first: recent[0] is the tenth file (paths[9]) and recent[8] is the
    // second (paths[1]).
    QCOMPARE(QString::fromStdString(recent[0]), paths[9]);
    QCOMPARE(QString::fromStdString(recent[8]), paths[1]);
}

void ShellStartupTest::missingRecentFileIsDropped()
{
    const QString kept = m_dir->filePath("kept.dvx");
    const QString gone = m_dir->filePath("gone.dvx");
    QVERIFY(WriteBytes(kept, ProjectBytes(0, 0, "", "")));
    QVERIFY(WriteBytes(gone, ProjectBytes(0, 0, "", "")));
    ScriptedMessageBox boxes;
    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane"}));
    QVERIFY(app.OpenDocumentFile(kept.toStdString()) != nullptr);
    QVERIFY(app.OpenDocumentFile(gone.toStdString()) != nullptr);
    app.CloseAllDocuments();
    // Deferred deletes run so the documents are fully closed before their file is removed.
    ProcessDeferredDeletes();
    QVERIFY(QFile::remove(gone));
    // gone.dvx was opened last, so it sits at the top of the list.
    QCOMPARE(QString::fromStdString(app.GetRecentFileList()[0]), gone);

    // Opening the deleted entry shows one box, and the entry is dropped, which moves kept.dvx up
    // to index 0.
    app.OpenRecentFile(0);
    QCOMPARE(boxes.shown.size(), std::size_t(1));
    QCOMPARE(app.GetRecentFileList().GetCount(), std::size_t(1));
    QCOMPARE(QString::fromStdString(app.GetRecentFileList()[0]), kept);
    // Index 0 now opens kept.dvx, and the failed attempt left no document behind.
    app.OpenRecentFile(0);
    QCOMPARE(app.GetDocuments().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(app.GetDocuments()[0]->GetPathName()), kept);
}

void ShellStartupTest::layoutKeptBetweenRuns()
{
    {
        CCanOpen4App app;
        QVERIFY(app.InitInstance({"Dorvane"}));
        CMainFrame* frame = app.GetMainFrame();
        // At start the output bar is shown and workbook mode is on, so each command here switches
        // one of them off.
        QVERIFY(frame->ExecuteCommand(cmd::ID_VIEW_OUTPUT));
        QVERIFY(frame->GetOutputBar()->isHidden());
        QVERIFY(frame->ExecuteCommand(cmd::ID_WORKBOOK_MODE));
        QVERIFY(!frame->IsWorkbookMode());
        frame->GetToolBar(cmd::TOOLBAR_ZOOM_PAN)->hide();
        // Closing the frame writes the layout that the second run reads back.
        QVERIFY(frame->close());
    }
    // The store under the program's organization and application names holds the toolbar options
    // written at close: tooltips and the cool look on, large buttons off.
    QSettings settings(QStringLiteral("TARN"), QStringLiteral("Dorvane"));
    QCOMPARE(settings.value("Dorvane-ToolBarManager/ToolTips").toInt(), 1);
    QCOMPARE(settings.value("Dorvane-ToolBarManager/CoolLook").toInt(), 1);
    QCOMPARE(settings.value("Dorvane-ToolBarManager/LargeButtons").toInt(), 0);

    CCanOpen4App app;
    QVERIFY(app.InitInstance({"Dorvane"}));
    CMainFrame* frame = app.GetMainFrame();
    // The second run restores each change (hidden output bar, workbook mode off, hidden zoom/pan
    // toolbar) and leaves the other bars shown.
    QVERIFY(frame->GetOutputBar()->isHidden());
    QVERIFY(!frame->GetWorkspaceBar()->isHidden());
    QVERIFY(!frame->IsWorkbookMode());
    QVERIFY(frame->GetToolBar(cmd::TOOLBAR_ZOOM_PAN)->isHidden());
    QVERIFY(!frame->GetToolBar(cmd::TOOLBAR_FILE)->isHidden());
}

void ShellStartupTest::noDisplayIsReported()
{
    // The three variables are saved so they can be restored; a null saved value is put back as
    // unset.
    const QByteArray saved[3] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM")};
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    // Writable char arrays ending in a null pointer, shaped like the argc/argv a program gets.
    char program[] = "Dorvane";
    char platformOption[] = "-platform";
    char platformName[] = "offscreen";
    char* bare[] = {program, nullptr};
    char* withPlatform[] = {program, platformOption, platformName, nullptr};
    // With no display variable and no platform option, CheckDisplay reports false; "-platform
    // offscreen" or a DISPLAY value makes it true.
    const bool without = CCanOpen4App::CheckDisplay(1, bare);
    const bool withOption = CCanOpen4App::CheckDisplay(3, withPlatform);
    qputenv("DISPLAY", ":42");
    const bool withDisplay = CCanOpen4App::CheckDisplay(1, bare);
    const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    // The environment is restored before the checks because a failing QVERIFY returns at once and
    // would leave the variables changed for the tests that follow.
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
    QVERIFY(!without);
    QVERIFY(withOption);
    QVERIFY(withDisplay);
}

QTEST_MAIN(ShellStartupTest)
#include "ShellStartupTest.moc"
