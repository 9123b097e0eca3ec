// The program's own section "Dorvane": PLC block defaults and limits.
#include <gtest/gtest.h>

#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

namespace {

// Ties each key to its default and to a pointer-to-member into PlcParams, so a single table drives
// both the default check and the read check.
struct PlcKey {
    const char* key;
    int def;
    // Read through p.*k.member, so each row compares its own field without naming it.
    int PlcParams::*member;
};

// Every integer key with its default and the member it fills.
const PlcKey kKeys[] = {
    {"Generate_WLD", 0, &PlcParams::Generate_WLD},
    {"Min_SlotNumber", 1, &PlcParams::Min_SlotNumber},
    {"Max_SlotNumber", 32, &PlcParams::Max_SlotNumber},
    {"Default_SlotNumber", 1, &PlcParams::Default_SlotNumber},
    {"Min_InAddr6000", 0, &PlcParams::Min_InAddr6000},
    {"Max_InAddr6000", 1023, &PlcParams::Max_InAddr6000},
    {"Default_InAddr6000", 16, &PlcParams::Default_InAddr6000},
    {"Min_InBlocks6000", 0, &PlcParams::Min_InBlocks6000},
    {"Max_InBlocks6000", 16, &PlcParams::Max_InBlocks6000},
    {"Default_InBlocks6000", 16, &PlcParams::Default_InBlocks6000},
    {"Min_OutAddr6000", 0, &PlcParams::Min_OutAddr6000},
    {"Max_OutAddr6000", 1023, &PlcParams::Max_OutAddr6000},
    {"Default_OutAddr6000", 16, &PlcParams::Default_OutAddr6000},
    {"Min_OutBlocks6000", 0, &PlcParams::Min_OutBlocks6000},
    {"Max_OutBlocks6000", 16, &PlcParams::Max_OutBlocks6000},
    {"Default_OutBlocks6000", 16, &PlcParams::Default_OutBlocks6000},
    {"Min_InAddrA000", 0, &PlcParams::Min_InAddrA000},
    {"Max_InAddrA000", 1023, &PlcParams::Max_InAddrA000},
    {"Default_InAddrA000", 128, &PlcParams::Default_InAddrA000},
    {"Min_InBlocksA000", 0, &PlcParams::Min_InBlocksA000},
    {"Max_InBlocksA000", 80, &PlcParams::Max_InBlocksA000},
    {"Default_InBlocksA000", 80, &PlcParams::Default_InBlocksA000},
    {"Min_OutAddrA000", 0, &PlcParams::Min_OutAddrA000},
    {"Max_OutAddrA000", 1023, &PlcParams::Max_OutAddrA000},
    {"Default_OutAddrA000", 128, &PlcParams::Default_OutAddrA000},
    {"Min_OutBlocksA000", 0, &PlcParams::Min_OutBlocksA000},
    {"Max_OutBlocksA000", 80, &PlcParams::Max_OutBlocksA000},
    {"Default_OutBlocksA000", 80, &PlcParams::Default_OutBlocksA000},
    {"PLCStopBehavior", 0, &PlcParams::PLCStopBehavior},
    {"SlaveBreakBehavior", 0, &PlcParams::SlaveBreakBehavior},
    {"Diagnostic", 1, &PlcParams::Diagnostic},
    {"SlaveFailRecovery", 1, &PlcParams::SlaveFailRecovery},
    {"ErrorControl", 0, &PlcParams::ErrorControl},
    {"EmergencyTelegram", 0, &PlcParams::EmergencyTelegram},
    {"CANopenState", 0, &PlcParams::CANopenState},
};

}  // namespace

// The minimal file has no Dorvane section, so every field must hold its default.
TEST(PlcSection, WithoutTheSectionEveryValueIsItsDefault)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds())), 0);
    const PlcParams& p = device.GetPlcParams();
    for (const PlcKey& k : kKeys) EXPECT_EQ(p.*k.member, k.def) << k.key;
    // The profile default is kept both as text "0x00000195" and as the number 0x195.
    EXPECT_EQ(p.DeviceProfileText, "0x00000195");
    EXPECT_EQ(p.DeviceProfile, 0x195);
    EXPECT_EQ(p.MessageWindow, 0);
}

// Every key is written in lower case with a value of its own, so a key read into the wrong member
// shows up as a mismatch.
TEST(PlcSection, EveryKeyIsReadCaseInsensitivelyAndStoredAsWritten)
{
    // Each key gets a value of its own; written in lower case to show that
    // key names are not case sensitive.
    std::string section = "[Dorvane]\n";
    // Values run from 100 upward in table order; the check below replays the same sequence.
    int value = 100;
    for (const PlcKey& k : kKeys) {
        std::string key = k.key;
        // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        section += key + "=" + std::to_string(value++) + "\n";
    }
    // VectorPath and Baudrate are written here, but the assertions show that neither value is
    // taken over by the import.
    section += "DeviceProfile=0x00000191\nMessageWindow=0x18003\nVectorPath=C:\\plc\nBaudrate=3\n";
    LogCapture log;
    CCanDevice device;
    // Preset before the import so the test can tell which fields the import changes: VectorPath
    // stays "kept", while configuredNodeId is reset to 0.
    device.GetPlcParams().VectorPath = "kept";
    device.GetPlcParams().configuredNodeId = 9;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds(section))), 0);

    const PlcParams& p = device.GetPlcParams();
    value = 100;
    for (const PlcKey& k : kKeys) EXPECT_EQ(p.*k.member, value++) << k.key;
    EXPECT_EQ(p.DeviceProfile, 0x191);
    // 0x18003 loses its 0x10000 bit, leaving 0x8003.
    EXPECT_EQ(p.MessageWindow, 0x8003);  // low 16 bits
    // Keys the reader does not know are neither read nor reported, and the
    // dialog's own values stay; the confirmation is cleared by every import.
    EXPECT_EQ(p.VectorPath, "kept");
    EXPECT_EQ(p.Baudrate, 0);
    EXPECT_EQ(p.configuredNodeId, 0);
    EXPECT_EQ(log.Messages().size(), 2u);  // the two progress entries only
    // The read section is consumed and does not remain among the unread names, which are kept in
    // upper case.
    EXPECT_EQ(device.GetSectionNames().count("DORVANE"), 0u);
}

// A default of 40 above a maximum of 32 is kept; DeviceProfile=401 is read as decimal 401, and its
// text is stored exactly as written, "401".
TEST(PlcSection, ValuesAreNotCheckedAgainstEachOther)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds("[Dorvane]\nDefault_SlotNumber=40\nMax_SlotNumber=32\n"
                                                     "DeviceProfile=401\n"))),
              0);
    EXPECT_EQ(device.GetPlcParams().Default_SlotNumber, 40);
    EXPECT_EQ(device.GetPlcParams().DeviceProfile, 401);
    EXPECT_EQ(device.GetPlcParams().DeviceProfileText, "401");
}
