// "&Project options..." in the running program: the sheet's pages over a
// network from the sample library, Apply enabled by user changes only, every
// page checked before any is written, the changes reaching the network, the
// saved file and the modified flag, the navigator's place, a screenshot.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "CanOpen4Doc.h"
#include "CommandIds.h"
#include "DisplayText.h"
#include "LogSettingsRules.h"
#include "LogView.h"
#include "MainFrame.h"
#include "ObjDictNode.h"
#include "ProjectFile.h"
#include "ProjectSettingsPages.h"
#include "QSFaderEngine.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

using namespace samplenet;

// Each case drives "&Project options..." through the real main frame's command, on a new document
// built in init.
class ProjectSettingsSheetTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesStartFromTheProject();
    void changesReachTheSavedProject();
    void refusedTimeAppliesNothing();
    void loggingPageRefusesAScriptPath();
    void applyThenCancelKeepsTheChange();
    void navigatorPageNeedsTransparentWindows();

private:
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    // Dereferences the document's model, so it is valid only between init and cleanup.
    CCanOpen3Model& Model() const { return *m_doc->GetModel(); }
    // Runs "&Project options..." with check looking at the sheet; the sheet
    // then ends with result (OK pressed for Accepted).
    void RunSheet(const std::function<void(CPropertySheet&)>& check, int result = QDialog::Accepted);

    std::unique_ptr<TempSettings> m_settings;
    // Created in init before the application, so every message box in a case is recorded and
    // answered by script.
    std::unique_ptr<ScriptedMessageBox> m_boxes;
    std::unique_ptr<CCanOpen4App> m_app;
    CCanOpen4Doc* m_doc = nullptr;
};

// The order matters: the temporary settings and message boxes exist before the application starts,
// so its start-up sees them.
void ProjectSettingsSheetTest::init()
{
    m_settings = std::make_unique<TempSettings>();
    m_boxes = std::make_unique<ScriptedMessageBox>();
    // Logging is switched off before start-up, so the Logging page opens with "enable" clear.
    SetLogSettings(0, "", "");
    m_app = std::make_unique<CCanOpen4App>();
    QVERIFY(m_app->InitInstance({"Dorvane"}));
    m_doc = m_app->OnFileNew();
    QVERIFY(m_doc != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_PLC_M1.eds", 1, nullptr) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_DIO16.eds", 5, nullptr) != nullptr);
    QVERIFY(AddDevice(Model(), "TARN_PLC_M1.eds", 12, nullptr) != nullptr);
    QVERIFY(Model().SetMasterDevice(Model().FindDevice(1)) != 0);
    // Node 5 gets the SYNC values: 0x2710 is the period 10000 shown on the Sync page, and
    // 0x40000080 is 1073741952 in decimal.
    Model().FindDevice(5)->FindNode(0x1005, 0)->SetValue("0x40000080");
    Model().FindDevice(5)->FindNode(0x1006, 0)->SetValue("0x2710");
    Model().FindDevice(5)->FindNode(0x1007, 0)->SetValue("3000000000");
    // The stored baud value is not the list index: 8 is shown as "800", while index 8 ("1000") is
    // stored as 0.
    Model().baudRate = 8;
    Model().language = "German";
    Model().description = "Press line\r\nHall 2";
    GetLogView().Flush();
    // Flushing the log and clearing the modified flag last means the checks see only what the
    // sheet did.
    m_doc->SetModifiedFlag(false);
}

void ProjectSettingsSheetTest::cleanup()
{
    // The application is destroyed first and deferred deletes are run before the message boxes and
    // settings go, so its teardown still finds them.
    m_app.reset();
    ProcessDeferredDeletes();
    SetLogSettings(0, "", "");
    // The fader availability override set by navigatorPageNeedsTransparentWindows is dropped so
    // other cases see the default.
    QSFaderEngine::SetAvailableForTests(std::nullopt);
    m_boxes.reset();
    m_settings.reset();
}

// The inspect callback sees the sheet before it would block; for Accepted it presses OK itself so
// the pages' checks and writes run, and for Rejected it just returns, so only Apply writes
// anything.
void ProjectSettingsSheetTest::RunSheet(const std::function<void(CPropertySheet&)>& check, int result)
{
    ScriptedModals modals;
    bool seen = false;
    modals.inspect = [&](QDialog& dlg) {
        auto* sheet = qobject_cast<CPropertySheet*>(&dlg);
        QVERIFY(sheet != nullptr);
        seen = true;
        check(*sheet);
        // The user's OK.
        if (result == QDialog::Accepted) sheet->accept();
    };
    modals.Answer(result);
    QVERIFY(Frame()->ExecuteCommand(cmd::ID_PROJECT_OPTIONS));
    QVERIFY(seen);
    // The first modal seen must be the sheet titled "Project Settings".
    QCOMPARE(modals.titles.value(0), QString("Project Settings"));
}

void ProjectSettingsSheetTest::pagesStartFromTheProject()
{
    RunSheet(
        [&](CPropertySheet& sheet) {
            QCOMPARE(sheet.GetPageCount() >= 5, true);
            QStringList captions;
            for (int i = 0; i < 5; ++i) captions << sheet.GetPage(i)->Caption();
            QCOMPARE(captions, QStringList({"Global", "Sync", "Output", "Logging", "Extra"}));
            auto* master = sheet.findChild<QComboBox*>("master");
            auto* baud = sheet.findChild<QComboBox*>("baudrate");
            auto* language = sheet.findChild<QComboBox*>("language");
            // The master list holds two entries, with node 1 shown as "1TARN PLC M1".
            QCOMPARE(master->count(), 2);
            QCOMPARE(master->currentText(), QString("1TARN PLC M1"));
            QCOMPARE(baud->currentText(), QString("800"));
            QCOMPARE(language->currentText(), QString("German"));
            // Apply starts disabled because no user change has been made yet.
            QVERIFY(!sheet.ApplyButton()->isEnabled());

            sheet.SetActivePage(1);
            auto* global = sheet.findChild<QCheckBox*>("global");
            auto* producer = sheet.findChild<QComboBox*>("producer");
            auto* period = sheet.findChild<QLineEdit*>("period");
            QVERIFY(global->isChecked());
            // Node 5 is shown as the producer from the SYNC values init gave it; 10000 is 0x2710.
            QCOMPARE(producer->currentText(), QString("5 TARN DIO16"));
            QCOMPARE(period->text(), QString("10000"));
            // A time of 2^31 or more is shown as it is stored.
            QCOMPARE(sheet.findChild<QLineEdit*>("window")->text(), QString("3000000000"));
            // Turning "Global" off disables the list and the times.
            global->click();
            QVERIFY(!producer->isEnabled());
            QVERIFY(!period->isEnabled());
            QVERIFY(sheet.ApplyButton()->isEnabled());

            sheet.SetActivePage(4);
            auto* description = sheet.findChild<QPlainTextEdit*>("description");
            // The stored CRLF description is shown with plain line feeds.
            QCOMPARE(description->toPlainText(), QString("Press line\nHall 2"));
            sheet.SetActivePage(3);
            auto* enable = sheet.findChild<QCheckBox*>("enable");
            QVERIFY(!enable->isChecked());
            QVERIFY(!sheet.findChild<QLineEdit*>("path")->isEnabled());
            // The sheet is given a fixed size so both screenshots have the same dimensions.
            sheet.resize(520, 380);
            sheet.SetActivePage(1);
            sheet.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot-project-settings-sync.png"));
            sheet.SetActivePage(0);
            sheet.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot-project-settings-global.png"));
        },
        QDialog::Rejected);
    // Cancel wrote nothing.
    QVERIFY(!m_doc->IsModified());
    QCOMPARE(Model().FindDevice(5)->FindNode(0x1005, 0)->GetValue(), std::string("0x40000080"));
}

void ProjectSettingsSheetTest::changesReachTheSavedProject()
{
    // The slave's 0x1017 value is tuned before the sheet runs; it must survive because the master
    // does not change.
    CObjDictNode* tuned = Model().FindDevice(5)->FindNode(0x1017, 0);
    tuned->SetValue("999");
    const QString logFile = m_settings->Path() + "/program.log";
    ScriptedFileDialogs files;
    // The answer is the log path that the Logging page's Browse button fills in.
    files.Answer(logFile);
    RunSheet([&](CPropertySheet& sheet) {
        sheet.findChild<QComboBox*>("baudrate")->setCurrentIndex(8);  // "1000"
        sheet.findChild<QComboBox*>("language")->setCurrentIndex(0);
        sheet.SetActivePage(1);
        auto* producer = sheet.findChild<QComboBox*>("producer");
        producer->setCurrentIndex(producer->findText("12 TARN PLC M1"));
        // setCurrentIndex does not emit activated, so the signal is sent by hand to run the page's
        // reaction to a user's choice.
        emit producer->activated(producer->currentIndex());
        // The spaces around the period are trimmed; it is stored as "20000".
        sheet.findChild<QLineEdit*>("period")->setText(" 20000 ");
        sheet.findChild<QLineEdit*>("window")->setText("1500");
        sheet.SetActivePage(2);
        sheet.findChild<QCheckBox*>("disableUnusedPdo")->click();
        sheet.SetActivePage(3);
        sheet.findChild<QCheckBox*>("enable")->click();
        sheet.findChild<QPushButton*>("browse")->click();
        sheet.findChild<QLineEdit*>("extension")->setText("dlg");
        sheet.SetActivePage(4);
        sheet.findChild<QPlainTextEdit*>("description")->setPlainText("Press line\nHall 3");
    });
    QVERIFY(m_doc->IsModified());
    // Index 8 ("1000") is stored as 0, as init's mapping shows.
    QCOMPARE(Model().baudRate, 0u);
    QCOMPARE(Model().language, std::string("English"));
    QCOMPARE(Model().disableUnusedPdo, 1u);
    QCOMPARE(Model().description, std::string("Press line\r\nHall 3"));
    // The master stayed, and with it the slave's tuned heartbeat.
    QCOMPARE(Model().GetMasterDevice(), Model().FindDevice(1));
    QCOMPARE(tuned->GetValue(), std::string("999"));
    // One SYNC producer: node 12 with the typed times, node 5 back to its
    // defaults.
    const CCanDevice* twelve = Model().FindDevice(12);
    // Node 12 now holds 1073741952, node 5's former 0x40000080 in decimal.
    QCOMPARE(twelve->FindNode(0x1005, 0)->GetValue(), std::string("1073741952"));
    QCOMPARE(twelve->FindNode(0x1006, 0)->GetValue(), std::string("20000"));
    QCOMPARE(twelve->FindNode(0x1007, 0)->GetValue(), std::string("1500"));
    const CObjDictNode* fiveSync = Model().FindDevice(5)->FindNode(0x1005, 0);
    QCOMPARE(fiveSync->GetValue(), fiveSync->GetDefaultValue());
    std::string path;
    std::string extension;
    // GetLogSettings returns 1 once logging is enabled and fills in the path and extension.
    QCOMPARE(GetLogSettings(path, extension), 1);
    QCOMPARE(QString::fromStdString(path), logFile);
    QCOMPARE(extension, std::string("dlg"));

    // Saved and read again, the project carries every change.
    const std::string file = ToFilePath(m_settings->Path() + "/settings.dvx");
    // Saved to the temporary settings folder and loaded into a fresh model, so the checks read
    // from the file.
    QVERIFY(m_doc->DoSave(file));
    CCanOpen3Model reread;
    const ProjectHeader header = ProjectFile::Load(file, reread, false);
    QCOMPARE(reread.baudRate, 0u);
    QCOMPARE(reread.description, std::string("Press line\r\nHall 3"));
    QCOMPARE(reread.disableUnusedPdo, 1u);
    QCOMPARE(reread.FindDevice(12)->FindNode(0x1005, 0)->GetValue(), std::string("1073741952"));
    QCOMPARE(header.logMode, 1);
    GetLogView().Flush();
}

void ProjectSettingsSheetTest::refusedTimeAppliesNothing()
{
    // Global's baud change comes first, so the unchanged baud value proves that no page is written
    // while another page refuses its input.
    RunSheet([&](CPropertySheet& sheet) {
        sheet.findChild<QComboBox*>("baudrate")->setCurrentIndex(8);
        sheet.SetActivePage(1);
        sheet.findChild<QLineEdit*>("period")->setText("12a");
        sheet.SetActivePage(0);
        // OK: the Sync page refuses the time; the sheet stays open on that
        // page and nothing of the Global page is written either.
        sheet.accept();
        // 0 is QDialog::Rejected: the sheet stays open.
        QCOMPARE(sheet.result(), 0);
        QCOMPARE(sheet.GetActivePage()->Caption(), QString("Sync"));
        QCOMPARE(m_boxes->LastText(), std::string("Please enter an integer."));
        QCOMPARE(Model().baudRate, 8u);
        // A negative period is refused as well, adding a second message.
        sheet.findChild<QLineEdit*>("period")->setText("-5");
        sheet.accept();
        QCOMPARE(m_boxes->shown.size(), std::size_t(2));
        QCOMPARE(Model().baudRate, 8u);
    }, QDialog::Rejected);
    QVERIFY(!m_doc->IsModified());
}

void ProjectSettingsSheetTest::loggingPageRefusesAScriptPath()
{
    const QString script = m_settings->Path() + "/run.sh";
    const QString log = m_settings->Path() + "/run.log";
    // The ".sh" path is refused with a message naming the rule, and nothing is stored or created;
    // the ".log" path set last is then accepted by RunSheet's OK.
    RunSheet([&](CPropertySheet& sheet) {
        sheet.SetActivePage(3);
        sheet.findChild<QCheckBox*>("enable")->click();
        auto* path = sheet.findChild<QLineEdit*>("path");
        path->setText(script);
        sheet.SetActivePage(0);
        // OK: the page names the rule, stays open on Logging and changes
        // nothing.
        sheet.accept();
        QCOMPARE(sheet.result(), 0);
        QCOMPARE(sheet.GetActivePage()->Caption(), QString("Logging"));
        QCOMPARE(m_boxes->shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_boxes->LastText()),
                 "The program log \"" + script + "\" cannot be used: its name does not end in \".log\" or \".txt\". " +
                     QString(kLogPathRule));
        std::string stored;
        std::string extension;
        QCOMPARE(GetLogSettings(stored, extension), 0);
        QVERIFY(!QFileInfo::exists(script));
        // A log file is taken (the user's OK follows).
        path->setText(log);
    });
    std::string stored;
    std::string extension;
    QCOMPARE(GetLogSettings(stored, extension), 1);
    QCOMPARE(QString::fromStdString(stored), log);
    // Still one message, so the accepted log path raised none.
    QCOMPARE(m_boxes->shown.size(), std::size_t(1));
    GetLogView().Flush();
}

void ProjectSettingsSheetTest::applyThenCancelKeepsTheChange()
{
    // Apply writes at once and disables itself again; the Cancel that follows neither undoes the
    // change nor clears the modified flag.
    RunSheet([&](CPropertySheet& sheet) {
        sheet.SetActivePage(2);
        sheet.findChild<QCheckBox*>("includeMappable")->click();
        QVERIFY(sheet.ApplyButton()->isEnabled());
        sheet.ApplyButton()->click();
        QVERIFY(!sheet.ApplyButton()->isEnabled());
        QCOMPARE(Model().includeMappable, 1u);
    }, QDialog::Rejected);
    QVERIFY(m_doc->IsModified());
}

void ProjectSettingsSheetTest::navigatorPageNeedsTransparentWindows()
{
    // The application offers the navigator's page at start-up.
    for (bool available : {false, true}) {
        // The override is set before each run, so each sheet is built with that availability: 6
        // pages with "Navigator" last when available, otherwise 5 with "Extra" last.
        QSFaderEngine::SetAvailableForTests(available);
        int pages = 0;
        QString last;
        RunSheet([&](CPropertySheet& sheet) {
            pages = sheet.GetPageCount();
            last = sheet.GetPage(pages - 1)->Caption();
        }, QDialog::Rejected);
        QCOMPARE(pages, available ? 6 : 5);
        QCOMPARE(last, available ? QString("Navigator") : QString("Extra"));
    }
}

// QTEST_MAIN supplies main, and the moc include is needed for the Q_OBJECT class declared in this
// .cpp.
QTEST_MAIN(ProjectSettingsSheetTest)
#include "ProjectSettingsSheetTest.moc"
