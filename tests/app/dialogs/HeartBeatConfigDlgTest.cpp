// The heartbeat dialog on a fixture network: the device list and modes, the
// consumer time written by Change, the producer time written by OK to the
// device selected now, and the opener.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "HeartBeatConfigDlg.h"
#include "ObjDictNode.h"
#include "PlcTestDevice.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

// A fixture model with devices 1, 3, 5 and 12 is built fresh for each case, and the cases drive
// the dialog's controls by object name.
class HeartBeatConfigDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheOtherDevicesInBothModes();
    void changeWritesConsumersAndReloadsTheProducerTime();
    void okWritesTheProducerTimeOfTheDeviceSelectedNow();
    void openerWithoutNetworkShowsNothing();
    void screenshot();

private:
    std::unique_ptr<CCanOpen3Model> m_model;
    // The device pointers point into m_model, so cleanup clears them before the model is freed.
    CCanDevice* m_master = nullptr;
    CCanDevice* m_io3 = nullptr;
    CCanDevice* m_io5 = nullptr;
};

namespace {

template <class T>
T* Child(const QWidget& dlg, int id)
{
    // Controls are looked up by object name, so id 1063 finds "ctl1063".
    return dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

QTreeWidgetItem* RowOf(QTreeWidget* list, int node)
{
    // Column 1 holds the node number; the result is null when no row matches.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == QString::number(node)) return list->topLevelItem(i);
    return nullptr;
}

}  // namespace

void HeartBeatConfigDlgTest::init()
{
    m_model = std::make_unique<CCanOpen3Model>();
    m_master = plctest::AddDevice(*m_model, plctest::ConnectFixture("master.eds"), 1);
    m_io3 = plctest::AddDevice(*m_model, plctest::ConnectFixture("slave.eds"), 3);
    m_io5 = plctest::AddDevice(*m_model, plctest::ConnectFixture("slave.eds"), 5);
    // The guard slave at node 12 is only checked for creation and is reached through the combo box
    // later.
    QVERIFY(m_master && m_io3 && m_io5 && plctest::AddDevice(*m_model, plctest::ConnectFixture("guard_slave.eds"), 12));
    // Node 5 sits above the 16-bit time 0x01F4 = 500, which is why row 3 shows 500 in the dialog
    // opened on node 5.
    m_io3->FindNode(0x1016, 1)->SetValue("0x000501F4");
    m_io5->FindNode(0x1016, 1)->SetValue("0");
    m_io5->FindNode(0x1017, 0)->SetValue("100");
}

void HeartBeatConfigDlgTest::cleanup()
{
    m_master = m_io3 = m_io5 = nullptr;
    m_model.reset();
}

void HeartBeatConfigDlgTest::listsTheOtherDevicesInBothModes()
{
    CHeartBeatConfigDlg dlg(m_io5);
    QVERIFY(dlg.Usable());
    auto* combo = Child<QComboBox>(dlg, 1000);
    // The combo box holds all four devices, while the list holds the three others.
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentText(), QStringLiteral(" 5 Fixture IO"));
    QCOMPARE(Child<QLineEdit>(dlg, 1063)->text(), QStringLiteral("100"));
    QCOMPARE(dlg.List()->topLevelItemCount(), 3);
    QCOMPARE(RowOf(dlg.List(), 3)->text(2), QStringLiteral("500"));
    Child<QRadioButton>(dlg, 1182)->click();
    // After the other mode is chosen, row 3 shows no time in column 2.
    QCOMPARE(RowOf(dlg.List(), 3)->text(2), QString());

    // Another device chosen: its own view; the guard slave has no producer time.
    combo->setCurrentIndex(combo->count() - 1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to behave like a
    // user's choice.
    emit combo->activated(combo->count() - 1);
    QCOMPARE(combo->currentText(), QStringLiteral("12 Fixture guard"));
    QVERIFY(!Child<QLineEdit>(dlg, 1063)->isEnabled());
    QCOMPARE(Child<QLineEdit>(dlg, 1063)->text(), QString());
}

void HeartBeatConfigDlgTest::changeWritesConsumersAndReloadsTheProducerTime()
{
    m_io3->FindNode(0x1016, 1)->SetValue("0");  // its one consumer entry free
    CHeartBeatConfigDlg dlg(m_master);
    // 777 is typed so the later check can show that Change reloaded the producer time.
    Child<QLineEdit>(dlg, 1063)->setText(QStringLiteral("777"));
    RowOf(dlg.List(), 3)->setSelected(true);
    RowOf(dlg.List(), 5)->setSelected(true);
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("HeartBeat time"));
        Child<QLineEdit>(d, 1063)->setText(QStringLiteral("70000"));
        ScriptedMessageBox box;
        d.accept();  // refused: a consumer time has 16 bits
        QCOMPARE(box.LastText(), std::string("Please enter an integer between 0 and 65535."));
        QCOMPARE(d.result(), 0);
        Child<QLineEdit>(d, 1063)->setText(QStringLiteral("300"));
        d.accept();
    };
    Child<QPushButton>(dlg, 1184)->click();
    // 300 was accepted for both selected rows, so each gets 0x0001012C: node 1 in the upper 16
    // bits and 0x012C = 300 in the lower.
    QCOMPARE(ParseNumber(m_io3->FindNode(0x1016, 1)->GetValue()), 0x0001012Cu);
    QCOMPARE(ParseNumber(m_io5->FindNode(0x1016, 1)->GetValue()), 0x0001012Cu);
    QCOMPARE(RowOf(dlg.List(), 3)->text(2), QStringLiteral("300"));
    QVERIFY(dlg.ModelChanged());
    QVERIFY(Child<QLineEdit>(dlg, 1063)->text() != QStringLiteral("777"));
}

void HeartBeatConfigDlgTest::okWritesTheProducerTimeOfTheDeviceSelectedNow()
{
    // The master's time is kept to prove that OK did not write to the device the dialog was opened
    // on.
    const std::string masterTime = m_master->FindNode(0x1017, 0)->GetValue();
    CHeartBeatConfigDlg dlg(m_master);
    auto* combo = Child<QComboBox>(dlg, 1000);
    const int io3 = combo->findText(QStringLiteral(" 3 Fixture IO"));
    combo->setCurrentIndex(io3);
    emit combo->activated(io3);
    Child<QLineEdit>(dlg, 1063)->setText(QStringLiteral("250"));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // OK wrote 250 to the device selected in the combo box at that moment.
    QCOMPARE(m_io3->FindNode(0x1017, 0)->GetValue(), std::string("250"));
    QCOMPARE(m_master->FindNode(0x1017, 0)->GetValue(), masterTime);

    // Cancel writes no producer time.
    CHeartBeatConfigDlg again(m_io3);
    Child<QLineEdit>(again, 1063)->setText(QStringLiteral("999"));
    again.reject();
    // Cancel leaves the 250 written before.
    QCOMPARE(m_io3->FindNode(0x1017, 0)->GetValue(), std::string("250"));
}

void HeartBeatConfigDlgTest::openerWithoutNetworkShowsNothing()
{
    ScriptedModals modals;
    CCanDevice alone(FALSE);
    // A device outside the model makes the opener return false without showing a dialog.
    QVERIFY(!RunHeartbeatDialog(alone, *m_model));
    QVERIFY(modals.shown.isEmpty());
    modals.inspect = [](QDialog& d) {
        Child<QLineEdit>(d, 1063)->setText(QStringLiteral("120"));
        d.accept();
    };
    QVERIFY(RunHeartbeatDialog(*m_io5, *m_model));
    // For a device in the model the dialog runs once and OK writes 120.
    QCOMPARE(modals.titles, QStringList{QStringLiteral("Heart beat configuration")});
    QCOMPARE(m_io5->FindNode(0x1017, 0)->GetValue(), std::string("120"));
}

void HeartBeatConfigDlgTest::screenshot()
{
    CHeartBeatConfigDlg dlg(m_io5);
    dlg.show();
    // Waiting until the window is exposed makes grab capture it laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_heartbeat.png")));
}

QTEST_MAIN(HeartBeatConfigDlgTest)
#include "HeartBeatConfigDlgTest.moc"
