// The CANopen manager on a fixture network: the list, Change through the
// slave details, the close prompt, the master details, and the opener.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "CANOpenManagerDlg.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "ObjDictNode.h"
#include "PlcTestDevice.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

// Each test gets a fresh network from init and loses it in cleanup, so values written by one test,
// such as the guard time set to 1000, never reach the next.
class CANOpenManagerDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheSlaves();
    void changeThenClosePrompt();
    void masterDetailsKeepTheMaster();
    void openerReportsWrites();
    void screenshot();

private:
    // Owns the network; the two raw pointers below point into it and are cleared in cleanup before
    // it is reset.
    std::unique_ptr<CCanOpen3Model> m_model;
    CCanDevice* m_master = nullptr;
    CCanDevice* m_guard = nullptr;
};

namespace {

// Looks a control up by the object name "ctl" followed by its number, so id 1088 finds "ctl1088";
// it returns null when no child has that name.
template <class T>
T* Child(const QWidget& dlg, int id)
{
    return dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// Answers a slave details dialog with a guard time and retry factor.
std::function<void(QDialog&)> SlaveDetails(const QString& guard, const QString& retry)
{
    // Captures both texts by value because the function runs later, when ScriptedModals shows the
    // slave details dialog; it fills control 1107 with the guard text and 1108 with the retry
    // text, ticks box 1105 and accepts.
    return [guard, retry](QDialog& d) {
        QVERIFY(qobject_cast<CNMTConfigDlg*>(&d));
        Child<QLineEdit>(d, 1107)->setText(guard);
        Child<QLineEdit>(d, 1108)->setText(retry);
        Child<QCheckBox>(d, 1105)->setChecked(true);
        d.accept();
    };
}

}  // namespace

void CANOpenManagerDlgTest::init()
{
    m_model = std::make_unique<CCanOpen3Model>();
    // Node ids 1, 5 and 10; the third device is only checked for creation, since it only has to
    // appear as a row in the list.
    m_master = plctest::AddDevice(*m_model, plctest::ConnectFixture("master.eds"), 1);
    m_guard = plctest::AddDevice(*m_model, plctest::ConnectFixture("guard_slave.eds"), 5);
    QVERIFY(plctest::AddDevice(*m_model, plctest::ConnectFixture("slave.eds"), 10));
    QVERIFY(m_master && m_guard);
    // The master is set before any dialog opens because every test builds the manager on m_master;
    // the test expects 1 from SetMasterDevice.
    QCOMPARE(m_model->SetMasterDevice(m_master), 1);
}

void CANOpenManagerDlgTest::cleanup()
{
    // The pointers are cleared before the model is destroyed, so none of them dangles.
    m_master = m_guard = nullptr;
    m_model.reset();
}

void CANOpenManagerDlgTest::showsTheSlaves()
{
    CCANOpenManagerDlg dlg(m_master);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("CANopen Manager - Fixture master"));
    QTreeWidget* list = dlg.List();
    QCOMPARE(list->headerItem()->text(4), QStringLiteral("1F81 Flags"));
    // Three devices give only two rows, so the master is not listed among the slaves.
    QCOMPARE(list->topLevelItemCount(), 2);
    // Byte-wise by name: "Fixture IO" (node 10) before "Fixture guard".
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("0xa"));
    QVERIFY(Child<QCheckBox>(dlg, 1084)->isChecked());
    // Button 1080 starts disabled and turns on only after a change, as changeThenClosePrompt
    // shows.
    QVERIFY(!Child<QPushButton>(dlg, 1080)->isEnabled());
    QVERIFY(Child<QPushButton>(dlg, 1089)->isEnabled());
    QVERIFY(!Child<QPushButton>(dlg, 1088)->isVisibleTo(&dlg));
    // Selecting a row is enough to show button 1088; no click is needed.
    list->topLevelItem(0)->setSelected(true);
    QVERIFY(Child<QPushButton>(dlg, 1088)->isVisibleTo(&dlg));
}

void CANOpenManagerDlgTest::changeThenClosePrompt()
{
    // The guard's value is saved first so the test can show that Change edits only the dialog's
    // copy until the close prompt is answered Yes.
    const std::string before = m_guard->FindNode(0x100C, 0)->GetValue();
    CCANOpenManagerDlg dlg(m_master);
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    modals.inspect = SlaveDetails(QStringLiteral("1000"), QStringLiteral("3"));
    // Row 1 is the guard slave because rows sort by name, which puts node 10 first.
    dlg.List()->topLevelItem(1)->setSelected(true);  // "Fixture guard", node 5
    Child<QPushButton>(dlg, 1088)->click();
    QCOMPARE(modals.titles, QStringList{QStringLiteral("NMT Slave Details for Fixture guard")});
    QCOMPARE(dlg.List()->topLevelItem(1)->text(2), QStringLiteral("1000"));
    // Column 4 shows the flag value derived from the entered guard and retry values, before
    // anything is written to the master.
    QCOMPARE(dlg.List()->topLevelItem(1)->text(4), QStringLiteral("0x3e80307"));
    QVERIFY(Child<QPushButton>(dlg, 1080)->isEnabled());
    QCOMPARE(m_guard->FindNode(0x100C, 0)->GetValue(), before);

    {
        // Cancel at the close prompt keeps the dialog open with result 0 and keeps the pending
        // edit in the list.
        ScriptedMessageBox box({IDCANCEL});
        dlg.reject();
        QCOMPARE(box.shown.size(), size_t(1));
        QCOMPARE(box.shown[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
        // rfind at position 0 returns 0 only when the text starts with the given words, so this
        // checks a prefix.
        QVERIFY(box.shown[0].text.rfind("You have made some changes.", 0) == 0);
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(dlg.List()->topLevelItem(1)->text(2), QStringLiteral("1000"));
    }
    {
        // Yes writes both sides: the guard's own entry and the master's 0x1F81 entry at subindex
        // 5, the guard's node id.
        ScriptedMessageBox box({IDYES});
        dlg.reject();
        QCOMPARE(m_guard->FindNode(0x100C, 0)->GetValue(), std::string("1000"));
        QCOMPARE(m_master->FindNode(0x1F81, 5)->GetValue(), std::string("0x3e80307"));
    }
    // No: nothing written.
    CCANOpenManagerDlg again(m_master);
    // A second dialog on the same model; button 1089 opens the details for all slaves at once, and
    // No at the close prompt discards them, so the 1000 written by Yes above survives.
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("NMT Slave Details for All Slave Devices"));
        SlaveDetails(QStringLiteral("70"), QStringLiteral("1"))(d);
    };
    Child<QPushButton>(again, 1089)->click();
    // The box is created after the click, so its only scripted answer goes to the close prompt.
    ScriptedMessageBox box({IDNO});
    again.reject();
    QCOMPARE(m_guard->FindNode(0x100C, 0)->GetValue(), std::string("1000"));
}

void CANOpenManagerDlgTest::masterDetailsKeepTheMaster()
{
    CCANOpenManagerDlg dlg(m_master);
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        // The master details dialog shows box 1104 ticked and locked and hides box 1106; ticking
        // 1105 and accepting writes "3" to the master's 0x1F80 while the model keeps the same
        // master.
        QVERIFY(qobject_cast<CNMTMasterDlg*>(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("NMT Master Details for Fixture master"));
        QVERIFY(Child<QCheckBox>(d, 1104)->isChecked());
        QVERIFY(!Child<QCheckBox>(d, 1104)->isEnabled());
        QVERIFY(!Child<QCheckBox>(d, 1106)->isVisibleTo(&d));
        Child<QCheckBox>(d, 1105)->setChecked(true);
        d.accept();
    };
    Child<QPushButton>(dlg, 1091)->click();
    QCOMPARE(m_model->GetMasterDevice(), m_master);
    QCOMPARE(m_master->FindNode(0x1F80, 0)->GetValue(), std::string("3"));
    QVERIFY(dlg.ModelChanged());
}

void CANOpenManagerDlgTest::openerReportsWrites()
{
    // No answer is scripted; the hook rejects the dialog itself, and with nothing touched the
    // opener reports no change.
    ScriptedModals modals;
    modals.inspect = [](QDialog& d) { d.reject(); };
    QVERIFY(!RunCanOpenManagerDialog(*m_master, *m_model));
    modals.inspect = [](QDialog& d) {
        // Box 1084 starts ticked, so one click clears it; the opener then reports a change and the
        // model has no master, even though the dialog ends with reject.
        Child<QCheckBox>(d, 1084)->click();  // no longer master
        d.reject();
    };
    QVERIFY(RunCanOpenManagerDialog(*m_master, *m_model));
    QCOMPARE(m_model->GetMasterDevice(), static_cast<CCanDevice*>(nullptr));
}

void CANOpenManagerDlgTest::screenshot()
{
    // Row 0 is selected before the grab so button 1088 is visible in the picture; the slave
    // details dialog is then built directly on the guard device.
    CCANOpenManagerDlg dlg(m_master);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.List()->topLevelItem(0)->setSelected(true);
    QVERIFY(dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_canopen_manager.png")));
    CNMTConfigDlg details(m_guard);
    details.show();
    QVERIFY(QTest::qWaitForWindowExposed(&details));
    QVERIFY(details.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_nmt_slave_details.png")));
}

QTEST_MAIN(CANOpenManagerDlgTest)
#include "CANOpenManagerDlgTest.moc"
