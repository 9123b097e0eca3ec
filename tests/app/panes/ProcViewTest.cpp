// The "Process Picture" page: it follows WM_SHOW_DEVICE and notification
// 100, leaves the notification manager when it goes, and saves both lists
// as text.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DefaultConnectPort.h"
#include "PlcTestDevice.h"
#include "ProcView.h"
#include "QSNotifyMngr.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

class ProcViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void followsTheCurrentDevice();
    void leavesTheNotificationManager();
    void savesBothListsAsText();
    void unwritableFileIsReported();
    void typedNameWithoutSuffixAsksBeforeReplacing();
    void screenshot();

private:
    std::unique_ptr<CCanOpen3Model> m_model;
    // m_master and m_slave point into the model; cleanup clears them before it destroys the model.
    CCanDevice* m_master = nullptr;
    CCanDevice* m_slave = nullptr;
};

namespace {

}  // namespace

void ProcViewTest::init()
{
    m_model = std::make_unique<CCanOpen3Model>();
    // The master is added as node 1 and the slave as node 5 to the same model.
    m_master = plctest::AddDevice(*m_model, plctest::ConnectFixture("master.eds"), 1);
    m_slave = plctest::AddDevice(*m_model, plctest::ConnectFixture("slave.eds"), 5);
    QVERIFY(m_master && m_slave);
    // port exists only for the DefaultConnect call below and goes out of scope when init returns.
    plctest::AcceptDefaultConnect port;
    m_model->DefaultConnect(m_master, m_slave);
}

void ProcViewTest::cleanup()
{
    m_master = m_slave = nullptr;
    m_model.reset();
}

void ProcViewTest::followsTheCurrentDevice()
{
    QSNotifyMngr notify;
    CProcView view(nullptr, &notify);
    CProcessPictureDlg* dlg = view.Dialog();
    // The two lists have their own headers: inputs start with "Addr", and column 6 of the outputs
    // is "COB_ID".
    QCOMPARE(dlg->Inputs()->headerItem()->text(0), QStringLiteral("Addr"));
    QCOMPARE(dlg->Outputs()->headerItem()->text(6), QStringLiteral("COB_ID"));

    // The device pointer travels in the message's last parameter as an integer.
    view.OnAppMessage(WM_SHOW_DEVICE, 0, reinterpret_cast<std::intptr_t>(m_master));
    const int inputs = dlg->Inputs()->topLevelItemCount();
    QVERIFY(inputs > 0);
    // Each entry of the dialog's image gets one row, and column 1 of a row shows that entry's
    // index.
    QCOMPARE(inputs, static_cast<int>(dlg->Image().inputs.size()));
    QCOMPARE(dlg->Inputs()->topLevelItem(0)->text(1), QString::fromStdString(dlg->Image().inputs[0].index));

    // A slave is no manager: empty lists.
    notify.Fire(NOTIFY_DEVICE_SELECTED, m_slave);
    QCOMPARE(dlg->Inputs()->topLevelItemCount(), 0);
    QCOMPARE(dlg->Outputs()->topLevelItemCount(), 0);
    // Selecting the master again brings back the same number of input rows seen before.
    notify.Fire(NOTIFY_DEVICE_SELECTED, m_master);
    QCOMPARE(dlg->Inputs()->topLevelItemCount(), inputs);
    // A zero device parameter empties the lists.
    view.OnAppMessage(WM_SHOW_DEVICE, 0, 0);
    QCOMPARE(dlg->Inputs()->topLevelItemCount(), 0);
}

void ProcViewTest::leavesTheNotificationManager()
{
    QSNotifyMngr notify;
    {
        CProcView view(nullptr, &notify);
        // While the view exists it is the only child under NOTIFY_DEVICE_SELECTED; after its scope
        // it is gone, so firing the notification afterwards reaches no destroyed view.
        QCOMPARE(notify.FindNotify(NOTIFY_DEVICE_SELECTED)->GetChildCount(), 1);
    }
    QCOMPARE(notify.FindNotify(NOTIFY_DEVICE_SELECTED)->GetChildCount(), 0);
    notify.Fire(NOTIFY_DEVICE_SELECTED, m_master);  // calls nobody
}

void ProcViewTest::savesBothListsAsText()
{
    QTemporaryDir dir;
    QSNotifyMngr notify;
    CProcessPictureDlg dlg(nullptr, &notify);
    dlg.BuildProcessImage(m_master);
    ScriptedFileDialogs files;
    // The answer has no suffix; the file is expected as image.txt.
    files.Answer(dir.filePath(QStringLiteral("image")));
    dlg.OnSaveToFile();
    QCOMPARE(files.asked.size(), size_t(1));
    QVERIFY(files.asked[0].filter.contains(QStringLiteral("*.txt")));
    // The dialog adds the suffix, so it is the one that checks the name.
    QCOMPARE(files.asked[0].defaultSuffix, QStringLiteral("txt"));
    const QByteArray bytes = ReadBytes(dir.filePath(QStringLiteral("image.txt")));
    const std::string expected = ProcessImageText(dlg.Image());
    // The file must match ProcessImageText byte for byte: an "Inputs " block first, then an empty
    // line, then an "Outputs " block, each heading ending in a space.
    QCOMPARE(bytes, QByteArray(expected.data(), static_cast<qsizetype>(expected.size())));
    QVERIFY(bytes.startsWith("Inputs \n"));
    QVERIFY(bytes.contains("\n\nOutputs \n"));

    // Cancelled: nothing written.
    dlg.OnSaveToFile();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void ProcViewTest::unwritableFileIsReported()
{
    QTemporaryDir dir;
    QSNotifyMngr notify;
    CProcessPictureDlg dlg(nullptr, &notify);
    dlg.BuildProcessImage(m_master);
    ScriptedFileDialogs files;
    // The "missing" subfolder does not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("missing/image.txt"));
    files.Answer(path);
    ScriptedMessageBox box;
    dlg.OnSaveToFile();
    QCOMPARE(box.shown.size(), size_t(1));
    // The box shows the full path that was asked for, with the MB_ICONHAND | MB_OK style, and no
    // file is left behind.
    QCOMPARE(box.shown[0].text, "Can't open/create file " + path.toStdString());
    QCOMPARE(box.shown[0].style, MB_ICONHAND | MB_OK);
    QVERIFY(!QFile::exists(path));
}

void ProcViewTest::typedNameWithoutSuffixAsksBeforeReplacing()
{
    // The program's own save dialog: the user types "image" where image.txt
    // exists and is asked before it is replaced; answering No keeps it.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("image.txt"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QSNotifyMngr notify;
    CProcessPictureDlg dlg(nullptr, &notify);
    dlg.BuildProcessImage(m_master);
    QString question;
    bool typed = false;
    // Every 20 ms the timer looks at the active modal window, since OnSaveToFile blocks in the
    // dialog while the timer still fires.
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A question box gets its text recorded and is answered with No.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // Once the name has been typed, a file dialog that shows again is rejected so that
            // OnSaveToFile can return.
            if (typed) {
                files->reject();
                return;
            }
            files->setDirectory(dir.path());
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The name field may not exist yet; the next tick tries again.
            if (name == nullptr) return;
            name->setText(QStringLiteral("image"));
            typed = true;
            // The queued call runs accept after this timer slot has returned, from the dialog's
            // own event loop.
            QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        }
    });
    driver.start();
    dlg.OnSaveToFile();
    driver.stop();
    QVERIFY(typed);
    // The question names image.txt, so the suffix had been added before the overwrite check.
    QVERIFY2(question.contains(QStringLiteral("image.txt")), qPrintable(question));
    QCOMPARE(ReadBytes(existing), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("image.txt")}));
}

void ProcViewTest::screenshot()
{
    QSNotifyMngr notify;
    CProcView view(nullptr, &notify);
    view.resize(1100, 300);
    // The lists are filled before the window is shown, so the grab shows rows.
    view.OnAppMessage(WM_SHOW_DEVICE, 0, reinterpret_cast<std::intptr_t>(m_master));
    view.show();
    // qWaitForWindowExposed waits until the window is on screen, so grab() captures painted
    // content.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/pane_process_picture.png")));
}

QTEST_MAIN(ProcViewTest)
#include "ProcViewTest.moc"
