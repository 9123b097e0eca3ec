/*
 * Tests the PLC parameter form built over a device's PlcParams block. The form starts from either
 * the block's own values or the defaults and limits in the device's EDS section, depending on the
 * block's configuredNodeId. The tests drive it the way the dialog does: Fill loads the form into
 * plain fields, the test edits the field texts, and Take runs the save exchange. After a
 * successful Take, OkChecks inspects the four address texts and WriteBack copies the form into the
 * block. The static AreaCheck, IsOddStart and DeviceProfileNumber are also checked directly with
 * worked values.
 */
#include <gtest/gtest.h>

#include <array>

#include "Archive.h"
#include "DataExchange.h"
#include "DeviceRecords.h"
#include "MessageBox.h"
#include "PlcParamsForm.h"
#include "PlcTestDevice.h"
#include "ProfileFile.h"
#include "ScriptedMessageBox.h"

namespace {

// The exchange of the form's values through plain fields, as OK runs it.
bool Take(PlcParamsForm& form, DialogFieldMap& fields)
{
    // The true flag runs the exchange from fields into the form, as OK does. Failed() becomes true
    // once a field is refused, and the message box names the rule.
    CDataExchange dx(fields, true);
    form.DoDataExchange(dx);
    return !dx.Failed();
}

void Fill(PlcParamsForm& form, DialogFieldMap& fields)
{
    // The false flag runs the exchange the other way, writing the form's values into the field
    // map, as the dialog does when it opens.
    CDataExchange dx(fields, false);
    form.DoDataExchange(dx);
}

std::array<std::string, 4> AddressTexts(DialogFieldMap& fields)
{
    // Controls 1127 to 1130 hold the four start-address texts, in the order OkChecks expects. 1127
    // is the InAddr6000 field: writing there changes area[InAddr6000].
    return {fields.texts[1127], fields.texts[1128], fields.texts[1129], fields.texts[1130]};
}

TEST(PlcParamsForm, DefaultsWithoutPlcSection)
{
    CCanOpen3Model model;
    CCanDevice* device = plctest::AddDevice(model, plctest::WriteEds("noplc.eds", ""), 9);
    ASSERT_NE(device, nullptr);
    PlcParams& block = device->GetPlcParams();
    block.owner = device;
    // With configuredNodeId 0, the form shows the defaults below instead of the block's values.
    // ConfirmedBlockKeepsItsOwnValues sets the id to the node to show the other case.
    block.configuredNodeId = 0;
    PlcParamsForm form("tmp", &block);
    EXPECT_EQ(form.slotMin, 1);
    EXPECT_EQ(form.slotMax, 32);
    EXPECT_EQ(form.slot, 1);
    // Indexed by area in enum order. InAddr6000 is index 0, and OutBlocksA000 is index 7, whose
    // maximum is 80. Each label ends with its own range, such as (0..1023).
    const int values[] = {16, 16, 16, 16, 128, 80, 128, 80};
    const int maxima[] = {1023, 16, 1023, 16, 1023, 80, 1023, 80};
    for (int i = 0; i < kPlcAreaCount; ++i) {
        EXPECT_EQ(form.area[i].value, values[i]) << i;
        EXPECT_EQ(form.area[i].min, 0) << i;
        EXPECT_EQ(form.area[i].max, maxima[i]) << i;
    }
    EXPECT_EQ(form.AreaLabel(InAddr6000), "Input addr.   6000  (0..1023)");
    EXPECT_EQ(form.AreaLabel(OutBlocksA000), "Output blocks A000  (0..80)");
    EXPECT_EQ(form.messageCount, 1);

    // The defaults pass OK unchanged.
    form.configuredNodeId = 9;
    DialogFieldMap fields;
    Fill(form, fields);
    ScriptedMessageBox box;
    ASSERT_TRUE(Take(form, fields));
    // An empty result from OkChecks means no refusal. The box check below confirms that no message
    // was shown either.
    EXPECT_FALSE(form.OkChecks(AddressTexts(fields)));
    form.WriteBack(block);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(block.configuredNodeId, 9);
    EXPECT_EQ(block.VectorPath, "tmp");
    // 0x00000195 is 1*256 + 9*16 + 5 = 405. The numeric profile therefore follows the hexadecimal
    // text.
    EXPECT_EQ(block.DeviceProfileText, "0x00000195");
    EXPECT_EQ(block.DeviceProfile, 405);
    EXPECT_EQ(block.MessageWindow, 1);
    EXPECT_EQ(block.Default_SlotNumber, 1);
    EXPECT_EQ(block.Max_SlotNumber, 32);
    EXPECT_EQ(block.Default_InAddrA000, 128);
    EXPECT_EQ(block.Max_OutBlocksA000, 80);
    EXPECT_EQ(block.Diagnostic, 1);
    EXPECT_EQ(block.SlaveFailRecovery, 1);
    EXPECT_EQ(block.SlaveBreakBehavior, 0);
}

TEST(PlcParamsForm, SectionKeysAreReadAsTheBlockReaderReadsThem)
{
    CCanOpen3Model model;
    const std::string eds = plctest::WriteEds(
        "plc.eds",
        "Default_SlotNumber=3\nMax_InAddr6000=0x3FF\nDefault_InAddr6000=020\nStartupDelay=7\nMessWinActive=1\n"
        "AddreProcImage=0\nDiagnostic=0\nCANOpenState=1\nDeviceProfile=0x191\nPLCStopBehavior=2\n");
    CCanDevice* device = plctest::AddDevice(model, eds, 4);
    ASSERT_NE(device, nullptr);
    device->GetPlcParams().owner = device;
    device->GetPlcParams().configuredNodeId = 0;
    PlcParamsForm form("tmp", &device->GetPlcParams());
    EXPECT_EQ(form.slot, 3);
    EXPECT_EQ(form.area[InAddr6000].max, 1023);
    // The form's maximum matches the one the block itself holds, so both read the key the same
    // way.
    EXPECT_EQ(form.area[InAddr6000].max, device->GetPlcParams().Max_InAddr6000);
    EXPECT_EQ(form.area[InAddr6000].value, 16);  // octal 020
    EXPECT_EQ(form.startupDelay, 7);
    EXPECT_EQ(form.alarmActive, 1);
    EXPECT_EQ(form.messageCount, 1);  // 0 shows as 1
    EXPECT_EQ(form.Diagnostic, 0);
    EXPECT_EQ(form.CANopenState, 1);
    EXPECT_EQ(form.deviceProfileText, "0x191");
    EXPECT_EQ(form.PLCStopBehavior, 2);
}

TEST(PlcParamsForm, AreaChecks)
{
    // Each case lists the eight area values in enum order and the number of the first check
    // expected to fail.
    struct Case {
        const char* what;
        std::array<int, kPlcAreaCount> v;
        // Nonzero numbers follow the order of the checks: 1 to 4 are the four start + blocks*4
        // limits, 5 is output overlap and 6 is input overlap.
        int test;  // 0: passes
    };
    const std::array<int, kPlcAreaCount> max{1023, 16, 1023, 16, 1023, 80, 1023, 80};
    // Worked limits against a maximum of 1023: 1020 + 1*4 = 1024 fails, 1019 + 4 = 1023 passes,
    // 1016 + 4 = 1020 passes. For overlap, outputs 6000 at 16 with 4 blocks span 16..32. A000
    // outputs at 32 or 0 only touch that span and pass, but at 31 they overlap. Equal starts count
    // as overlap even with no blocks, and inputs are never compared with outputs.
    const Case cases[] = {
        {"defaults", {16, 16, 16, 16, 128, 80, 128, 80}, 0},
        {"1020 + 4 > 1023", {1020, 1, 16, 0, 200, 0, 300, 0}, 1},
        {"1016 + 4 fits", {1016, 1, 16, 0, 200, 0, 300, 0}, 0},
        {"1019 + 4 ends at the maximum", {1019, 1, 16, 0, 200, 0, 300, 0}, 0},
        {"outputs 6000 too long", {16, 0, 1000, 16, 200, 0, 300, 0}, 2},
        {"inputs A000 too long", {16, 0, 16, 0, 1000, 80, 300, 0}, 3},
        {"outputs A000 too long", {16, 0, 16, 0, 200, 0, 1000, 80}, 4},
        {"same output starts, no blocks", {16, 0, 16, 0, 200, 0, 16, 0}, 5},
        {"same input starts", {40, 1, 16, 0, 40, 1, 300, 0}, 6},
        {"touching outputs", {16, 0, 16, 4, 200, 0, 32, 4}, 0},
        {"touching outputs, A000 below", {16, 0, 16, 4, 200, 0, 0, 4}, 0},
        {"overlapping outputs", {16, 0, 16, 4, 200, 0, 31, 4}, 5},
        {"input never against output", {16, 4, 300, 0, 200, 0, 16, 4}, 0},
        {"start and length zero", {0, 0, 16, 0, 200, 0, 300, 0}, 0},
        {"first failure only", {1020, 1, 1020, 1, 16, 0, 16, 0}, 1},
    };
    // Checks stop at the first failure, as the "first failure only" case shows: both 6000 areas
    // break their limits, but only 1 is reported.
    for (const Case& c : cases) {
        const auto failure = PlcParamsForm::AreaCheck(c.v, max);
        EXPECT_EQ(failure ? failure->test : 0, c.test) << c.what;
    }
    const auto first = PlcParamsForm::AreaCheck({1020, 1, 16, 0, 200, 0, 300, 0}, max);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, "Error: offset+block*4 > m_nMaxInpAddr6000");
    // The refusal puts focus on the InAddr6000 field, 1127.
    EXPECT_EQ(first->focusControl, 1127);
    EXPECT_EQ(PlcParamsForm::AreaCheck({16, 0, 16, 0, 200, 0, 16, 0}, max)->message, "--- 1. Error: Output overlapping");
    EXPECT_EQ(PlcParamsForm::AreaCheck({40, 1, 16, 0, 40, 1, 300, 0}, max)->message, "--- 2. Error: Input overlapping");

    // Absurd limits: 4 x 0x40000000 blocks must not wrap into a pass.
    const std::array<int, kPlcAreaCount> wide{0x7FFFFFFF, 0x7FFFFFFF, 1023, 16, 1023, 80, 1023, 80};
    // 0x40000000 * 4 is 2^32, which wraps to 0 in 32-bit arithmetic. The check must still report
    // limit 1 here.
    EXPECT_EQ(PlcParamsForm::AreaCheck({16, 0x40000000, 16, 0, 200, 0, 300, 0}, wide)->test, 1);
}

TEST(PlcParamsForm, AddressTextsAtOk)
{
    CCanOpen3Model model;
    CCanDevice* device = plctest::AddDevice(model, plctest::WriteEds("addr.eds", ""), 9);
    ASSERT_NE(device, nullptr);
    device->GetPlcParams().owner = device;
    device->GetPlcParams().configuredNodeId = 0;
    struct Case {
        const char* text;
        bool oddOnLeave;
        // Both codes are only labels this test assigns to the two ways OK can be refused.
        UINT okMessage;  // 0 passes, 6300 odd, 61712 no integer
        int stored;
    };
    // IsOddStart reads C-style prefixes: 0x11 and octal 021 are both 17. The exchange accepts only
    // decimal text, so it refuses 0x11 and 0x10 and stores 020 as 20. For 09, OK goes by the
    // decimal 9, not by what IsOddStart reads.
    const Case cases[] = {
        {"0x11", true, 61712, 0},  {"0x10", false, 61712, 0}, {"020", false, 0, 20},
        {"021", true, 6300, 0},    {" 16 ", false, 0, 16},   {"-0", false, 0, 0},
        {"09", false, 6300, 0},    // read as 0 by the odd test, but 9 would be stored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlcParamsForm::IsOddStart(c.text), c.oddOnLeave) << c.text;
        // A fresh form for each case keeps a value taken by an earlier case from leaking into the
        // next.
        PlcParamsForm form("tmp", &device->GetPlcParams());
        DialogFieldMap fields;
        Fill(form, fields);
        fields.texts[1127] = c.text;
        ScriptedMessageBox box;
        UINT message = 0;
        // A failed Take stands for the integer refusal. OkChecks runs only on texts the exchange
        // has accepted.
        if (!Take(form, fields)) {
            message = 61712;
            EXPECT_EQ(box.LastText(), "Please enter an integer.") << c.text;
        } else if (auto refusal = form.OkChecks(AddressTexts(fields))) {
            EXPECT_EQ(refusal->message, "Start adresses must be dividable by 2.") << c.text;
            EXPECT_EQ(refusal->style, MB_OK | MB_ICONHAND) << c.text;
            EXPECT_EQ(refusal->focusControl, 1127) << c.text;
            message = 6300;
        }
        EXPECT_EQ(message, c.okMessage) << c.text;
        if (message == 0) {
            EXPECT_EQ(form.area[InAddr6000].value, c.stored) << c.text;
        }
    }
}

TEST(PlcParamsForm, ConfirmedBlockKeepsItsOwnValues)
{
    CCanOpen3Model model;
    const std::string eds = plctest::WriteEds("confirmed.eds", "Max_SlotNumber=8\n");
    CCanDevice* device = plctest::AddDevice(model, eds, 6);
    ASSERT_NE(device, nullptr);
    PlcParams& block = device->GetPlcParams();
    block.owner = device;
    // The id equals the device's node id 6, so the form takes the block's values, not the EDS
    // defaults.
    block.configuredNodeId = 6;
    block.Min_SlotNumber = 2;
    block.Max_SlotNumber = 12;
    block.Default_SlotNumber = 11;
    block.SlaveBreakBehavior = 0x1234;
    block.MessageWindow = 0xC005;
    block.DeviceProfileText = "401";
    block.DeviceProfile = 401;
    // The EDS says 8, so a slotMax of 12 proves the block's value wins.
    ASSERT_EQ(GetPrivateProfileInt("Dorvane", "Max_SlotNumber", 0, eds), 8);

    PlcParamsForm form("tmp", &block);
    EXPECT_EQ(form.slotMax, 12);
    EXPECT_EQ(form.slot, 11);
    // Only the low byte of 0x1234 reaches startupDelay, giving 0x34. Likewise, 0xC005 yields a
    // count of 5 and sets both alarm flags.
    EXPECT_EQ(form.startupDelay, 0x34);
    EXPECT_EQ(form.alarmActive, 1);
    EXPECT_EQ(form.alarmEnabled, 1);
    EXPECT_EQ(form.messageCount, 5);

    DialogFieldMap fields;
    Fill(form, fields);
    EXPECT_EQ(fields.checks[IDC_PLC_ALARM], 1);
    EXPECT_EQ(fields.texts[IDC_PLC_MESSAGES], "5");
    ScriptedMessageBox box;
    ASSERT_TRUE(Take(form, fields));
    form.WriteBack(block);
    // After the round trip, 0xC005 comes back as 0x4005 and 0x1234 as 0x34.
    EXPECT_EQ(block.MessageWindow, 0x4005);
    EXPECT_EQ(block.SlaveBreakBehavior, 0x34);
    // The profile text is read as hexadecimal at OK.
    EXPECT_EQ(block.DeviceProfile, 0x401);

    // The count is kept to its eight bits.
    fields.texts[IDC_PLC_MESSAGES] = "300";
    // 300 does not fit in eight bits, so the exchange refuses it.
    EXPECT_FALSE(Take(form, fields));
    EXPECT_EQ(box.LastText(), "Please enter an integer between 0 and 255.");

    block.MessageWindow = 0x4000;
    PlcParamsForm zero("tmp", &block);
    // A low byte of 0 shows as count 1, as it does for a value read from the EDS.
    EXPECT_EQ(zero.messageCount, 1);
}

TEST(PlcParamsForm, StopBehaviourOutsideTheListIsKept)
{
    // A block built by hand, with no owner. It needs the slot and area limits set so the form has
    // ranges to work with.
    PlcParams block;
    block.configuredNodeId = 3;
    block.Max_SlotNumber = 32;
    block.Min_SlotNumber = 1;
    block.Default_SlotNumber = 1;
    block.Max_InAddr6000 = block.Max_OutAddr6000 = block.Max_InAddrA000 = block.Max_OutAddrA000 = 1023;
    block.Max_InBlocks6000 = block.Max_OutBlocks6000 = 16;
    block.Max_InBlocksA000 = block.Max_OutBlocksA000 = 80;
    block.PLCStopBehavior = 7;
    PlcParamsForm form("tmp", &block);
    DialogFieldMap fields;
    Fill(form, fields);
    // 7 is not in the stop list, so no entry is selected.
    EXPECT_EQ(fields.selections[IDC_PLC_STOP], -1);
    ScriptedMessageBox box;
    ASSERT_TRUE(Take(form, fields));
    // With the selection left at -1, saving keeps the unlisted 7. Only a real selection replaces
    // it.
    EXPECT_EQ(form.PLCStopBehavior, 7);
    fields.selections[IDC_PLC_STOP] = 1;
    ASSERT_TRUE(Take(form, fields));
    EXPECT_EQ(form.PLCStopBehavior, 1);
}

TEST(PlcParamsForm, DeviceProfileNumber)
{
    // The text is read as hexadecimal, with or without a 0x or 0X prefix and with surrounding
    // spaces ignored. Reading stops at the first non-hex character, so 1fz gives 0x1F. Empty text
    // gives 0, and 401 gives 0x401.
    EXPECT_EQ(PlcParamsForm::DeviceProfileNumber("0x00000195"), 405u);
    EXPECT_EQ(PlcParamsForm::DeviceProfileNumber("  0X191 "), 0x191u);
    EXPECT_EQ(PlcParamsForm::DeviceProfileNumber("401"), 0x401u);
    EXPECT_EQ(PlcParamsForm::DeviceProfileNumber("1fz"), 0x1Fu);
    EXPECT_EQ(PlcParamsForm::DeviceProfileNumber(""), 0u);
}

}  // namespace
