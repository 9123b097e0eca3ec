// The PLC parameters dialog on a sample slave: start-up rules, the
// start-address check when an address edit is left, OK and Cancel, and the
// diagram's opener.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Archive.h"
#include "CANBParDlg.h"
#include "DeviceRecords.h"
#include "PlcTestDevice.h"
#include "ScriptedMessageBox.h"
#include "ShellTestSupport.h"

// Under Qt Test, init runs before each test slot and cleanup after it, so every slot gets a fresh
// model holding a device at node 7.
class CANBParDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedValueOutsideItsLimitsIsReportedAtStartup();
    void diagnosticAndAlarmRules();
    void cancelLeavesTheBlockAsItWas();
    void longProfileTextIsShownWholeAndRefused();
    void leavingAnOddAddressIsReported();
    void openerConfirmsTheBlock();
    void screenshot();

private:
    // The model owns the device. m_device points into it and is cleared before the model is
    // released.
    std::unique_ptr<CCanOpen3Model> m_model;
    CCanDevice* m_device = nullptr;
};

namespace {

// Looks up a widget whose object name is "ctl" followed by id, for example "ctl1127". Yields null
// if there is no such widget or it has another type.
template <class T>
T* Child(const QWidget& dlg, int id)
{
    return dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

// Serialises the block and appends MessageWindow low byte first, so that a change to it also shows
// in the comparison. For example, 0x0102 appends 0x02 and then 0x01.
std::vector<BYTE> BlockBytes(PlcParams& block)
{
    CArchive ar(CArchive::store);
    block.Serialize(ar);
    std::vector<BYTE> bytes = ar.Bytes();
    bytes.push_back(static_cast<BYTE>(block.MessageWindow & 0xFF));
    bytes.push_back(static_cast<BYTE>(block.MessageWindow >> 8));
    return bytes;
}

}  // namespace

void CANBParDlgTest::init()
{
    m_model = std::make_unique<CCanOpen3Model>();
    // The sample EDS sets Generate_WLD=1 and Default_SlotNumber=2; that 2 is what
    // openerConfirmsTheBlock expects to see in field 1119.
    m_device = plctest::AddDevice(*m_model, plctest::WriteEds("dlg.eds", "Generate_WLD=1\nDefault_SlotNumber=2\n"), 7);
    QVERIFY(m_device);
    m_device->GetPlcParams().owner = m_device;
}

void CANBParDlgTest::cleanup()
{
    m_device = nullptr;
    m_model.reset();
}

// The stored default input address 2000 exceeds Max_InAddr6000 of 1023. Constructing the dialog
// therefore shows one range message, keeps 2000 in the edit, and labels the limit as 0..1023.
void CANBParDlgTest::storedValueOutsideItsLimitsIsReportedAtStartup()
{
    PlcParams& block = m_device->GetPlcParams();
    block.configuredNodeId = 7;
    block.Default_SlotNumber = 1;
    block.Min_SlotNumber = 1;
    block.Max_SlotNumber = 32;
    block.Default_InAddr6000 = 2000;
    block.Max_InAddr6000 = 1023;
    block.Max_OutAddr6000 = block.Max_InAddrA000 = block.Max_OutAddrA000 = 1023;
    block.Default_OutAddr6000 = 400;
    block.Default_InAddrA000 = 600;
    block.Default_OutAddrA000 = 800;
    block.Max_InBlocks6000 = block.Max_OutBlocks6000 = 16;
    block.Max_InBlocksA000 = block.Max_OutBlocksA000 = 80;
    block.Default_InBlocks6000 = block.Default_OutBlocks6000 = 4;
    block.Default_InBlocksA000 = block.Default_OutBlocksA000 = 8;
    block.MessageWindow = 1;
    ScriptedMessageBox box;
    CCANBParDlg dlg("tmp", &block);
    QCOMPARE(box.shown.size(), size_t(1));
    QCOMPARE(box.shown[0].text, std::string("Please enter an integer between 0 and 1023."));
    QCOMPARE(Child<QLineEdit>(dlg, 1127)->text(), QStringLiteral("2000"));
    QCOMPARE(Child<QLabel>(dlg, 1186)->text(), QStringLiteral("Input addr.   6000  (0..1023)"));

    // Still usable: a good value is taken.
    Child<QLineEdit>(dlg, 1127)->setText(QStringLiteral("16"));
    dlg.accept();
    QCOMPARE(box.shown.size(), size_t(1));
    QVERIFY(dlg.Written());
    QCOMPARE(block.Default_InAddr6000, 16);
}

// Unchecking the diagnostic box disables and unchecks 1123 to 1126. Checking it again re-enables
// 1124 but leaves it unchecked. The alarm box enables and disables edit 1137 and its label 1185,
// and no message is shown.
void CANBParDlgTest::diagnosticAndAlarmRules()
{
    ScriptedMessageBox box;
    CCANBParDlg dlg("tmp", &m_device->GetPlcParams());
    auto* diagnostic = Child<QCheckBox>(dlg, 1122);
    auto* failRecovery = Child<QCheckBox>(dlg, 1124);
    QVERIFY(diagnostic->isChecked());
    QVERIFY(failRecovery->isChecked() && failRecovery->isEnabled());
    diagnostic->click();
    for (int id : {1123, 1124, 1125, 1126}) {
        QVERIFY(!Child<QCheckBox>(dlg, id)->isEnabled());
        QVERIFY(!Child<QCheckBox>(dlg, id)->isChecked());
    }
    diagnostic->click();
    QVERIFY(failRecovery->isEnabled());
    QVERIFY(!failRecovery->isChecked());

    auto* alarm = Child<QCheckBox>(dlg, 1068);
    QVERIFY(!alarm->isChecked());
    QVERIFY(!Child<QLineEdit>(dlg, 1137)->isEnabled());
    QVERIFY(!Child<QLabel>(dlg, 1185)->isEnabled());
    alarm->click();
    QVERIFY(Child<QLineEdit>(dlg, 1137)->isEnabled());
    QVERIFY(Child<QLabel>(dlg, 1185)->isEnabled());
    QVERIFY(box.shown.empty());
}

// The edits and the alarm click are made in the dialog only; after reject, the block's bytes match
// those taken before.
void CANBParDlgTest::cancelLeavesTheBlockAsItWas()
{
    PlcParams& block = m_device->GetPlcParams();
    const std::vector<BYTE> before = BlockBytes(block);
    CCANBParDlg dlg("tmp", &block);
    Child<QLineEdit>(dlg, 1119)->setText(QStringLiteral("5"));
    Child<QCheckBox>(dlg, 1068)->click();
    dlg.reject();
    QVERIFY(!dlg.Written());
    QCOMPARE(BlockBytes(block), before);
}

// The eleven-character text is shown in full, but accept refuses it with the ten-character limit
// and leaves the block unchanged. The box is created after construction, so only accept's messages
// are counted.
void CANBParDlgTest::longProfileTextIsShownWholeAndRefused()
{
    PlcParams& block = m_device->GetPlcParams();
    block.configuredNodeId = 7;
    block.Min_SlotNumber = 1;
    block.Max_SlotNumber = 32;
    block.Default_SlotNumber = 1;
    block.DeviceProfileText = "0x000001951";
    CCANBParDlg dlg("tmp", &block);
    QCOMPARE(Child<QLineEdit>(dlg, 1120)->text(), QStringLiteral("0x000001951"));
    ScriptedMessageBox box;
    dlg.accept();
    QVERIFY(!dlg.Written());
    QCOMPARE(box.LastText(), std::string("Please enter no more than 10 characters."));
    QCOMPARE(block.DeviceProfileText, std::string("0x000001951"));
}

// Typing 0x11 (17) into 1128 and moving focus away reports the odd start address and returns focus
// to the edit. The even value 16 passes that check but overlaps another area and gets a plain
// MB_OK message.
void CANBParDlgTest::leavingAnOddAddressIsReported()
{
    CCANBParDlg dlg("tmp", &m_device->GetPlcParams());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* addr = Child<QLineEdit>(dlg, 1128);
    addr->setFocus();
    addr->selectAll();
    QTest::keyClicks(addr, QStringLiteral("0x11"));
    // Created after typing, so the counts below include only messages raised when focus leaves.
    ScriptedMessageBox box;
    Child<QLineEdit>(dlg, 1119)->setFocus();
    QCOMPARE(box.shown.size(), size_t(1));
    QCOMPARE(box.shown[0].text, std::string("Start adresses must be dividable by 2."));
    QCOMPARE(box.shown[0].style, MB_OK | MB_ICONHAND);
    QCOMPARE(QApplication::focusWidget(), addr);

    // An even address that overlaps: the area message, plain.
    addr->selectAll();
    QTest::keyClicks(addr, QStringLiteral("16"));
    Child<QLineEdit>(dlg, 1127)->setFocus();
    QCOMPARE(box.shown.size(), size_t(2));
    QCOMPARE(box.shown[1].text, std::string("--- 2. Error: Input overlapping"));
    QCOMPARE(box.shown[1].style, MB_OK);
    // Leaving again without a change checks nothing.
    addr->setFocus();
    Child<QLineEdit>(dlg, 1119)->setFocus();
    QCOMPARE(box.shown.size(), size_t(2));
}

// The opener shows the modal, which is inspected here: field 1119 starts at the EDS default 2 and
// is changed to 6. On accept the opener fills configuredNodeId from the device's node id,
// DeviceType 0, the model's baud rate and VectorPath "tmp", and returns true. On reject it returns
// false.
void CANBParDlgTest::openerConfirmsTheBlock()
{
    ScriptedModals modals;
    modals.Answer(QDialog::Accepted);
    modals.inspect = [](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("PLC Parameters"));
        QCOMPARE(Child<QLineEdit>(d, 1119)->text(), QStringLiteral("2"));
        Child<QLineEdit>(d, 1119)->setText(QStringLiteral("6"));
        d.accept();
    };
    PlcParams& block = m_device->GetPlcParams();
    block.configuredNodeId = 0;
    QVERIFY(RunPlcParametersDialog(*m_device, block));
    QCOMPARE(block.configuredNodeId, 7);
    QCOMPARE(block.Default_SlotNumber, 6);
    QCOMPARE(block.DeviceType, 0);
    QCOMPARE(block.Baudrate, static_cast<int>(m_model->GetBaudrate()));
    QCOMPARE(block.VectorPath, std::string("tmp"));

    // Cancel: nothing to mark.
    modals.Answer(QDialog::Rejected);
    modals.inspect = [](QDialog& d) { d.reject(); };
    QVERIFY(!RunPlcParametersDialog(*m_device, block));
}

// Saves a rendered image of the shown dialog into the build directory.
void CANBParDlgTest::screenshot()
{
    CCANBParDlg dlg("tmp", &m_device->GetPlcParams());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/dialog_plc_parameters.png")));
}

QTEST_MAIN(CANBParDlgTest)
#include "CANBParDlgTest.moc"
