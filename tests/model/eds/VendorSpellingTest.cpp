// Vendor files that write brackets inside values and blanks around the "+"
// of node-relative COB-IDs load, and their values mean what the vendor wrote.
#include <gtest/gtest.h>

#include "CanPdo.h"
#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

TEST(VendorSpelling, BracketsInValuesAndBlanksAroundNodeIdLoad)
{
    const std::string path = FixtureEds("vendor_values.eds");
    LogCapture log;
    CCanDevice device;
    device.SetNodeId(5);
    ASSERT_EQ(ImportCode(device, path), 0);
    EXPECT_TRUE(Problems(log).empty()) << Problems(log).front();

    EXPECT_EQ(device.GetDeviceInfo().ProductName, "Drive [rev 2]");
    EXPECT_EQ(device.FindNode(0x2000, 0)->GetParameterName(), "Speed [rpm]");
    EXPECT_EQ(device.FindNode(0x2001, 0)->GetParameterName(), "Junction Temperature 1 (DWork.Tj[0])");
    EXPECT_EQ(device.FindNode(0x1400, 1)->GetParameterName(), "COB-ID [RPDO 1]");

    // Every PDO starts invalid; the node-relative form is kept, so the COB-ID
    // follows the node id.
    EXPECT_EQ(device.FindNode(0x1400, 1)->GetDefaultValue(), "$NODEID+0x80000200");
    EXPECT_EQ(device.FindNode(0x1800, 1)->GetDefaultValue(), "$NODEID+0x80000180");
    const CCanPdo* rx = device.FindPdo(0x1400, 0);
    const CCanPdo* tx = device.FindPdo(0x1800, 1);
    ASSERT_NE(rx, nullptr);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(rx->GetCobId(), 0x80000205u);
    EXPECT_EQ(tx->GetCobId(), 0x80000185u);
    device.SetNodeId(9);
    EXPECT_EQ(tx->GetCobId(), 0x80000189u);
}

// A value that names the node id last, or alone, follows the node id just
// as one that names it first: read on two node ids, every such value moves
// with the node id, and a PDO COB-ID keeps its flag bits.
TEST(VendorSpelling, NodeIdNamedLastOrAloneIsRelative)
{
    const struct {
        WORD index, sub;
        BOOL cobId;
        DWORD number;  // the value on node 0
        bool relative;
    } values[] = {
        {0x1014, 0, FALSE, 0x80, true},         // 0x80+$NODEID
        {0x1200, 1, FALSE, 0x600, true},        // blanks around "+"
        {0x1200, 2, FALSE, 0x580, true},        // tabs, lower case
        {0x1400, 1, TRUE, 0x80000200, true},    // bit 31 already set
        {0x1401, 1, TRUE, 0x80000300, true},    // bit 31 set by the import
        {0x1800, 1, TRUE, 0xC0000180, true},    // no RTR and invalid
        {0x1801, 1, TRUE, 0xC0000280, true},    // no RTR, made invalid
        {0x2000, 0, FALSE, 0, true},            // $NODEID alone
        {0x2001, 0, FALSE, 0x10, true},         // the node id first
        {0x2002, 0, FALSE, 0x10, false},        // 0x10-$NODEID: not relative
    };
    for (const int nodeId : {5, 0x22}) {
        SCOPED_TRACE(nodeId);
        LogCapture log;
        CCanDevice device;
        device.SetNodeId(nodeId);
        ASSERT_EQ(ImportCode(device, FixtureEds("node_relative.eds")), 0);
        EXPECT_TRUE(Problems(log).empty()) << Problems(log).front();
        for (const auto& v : values) {
            const CObjDictNode* entry = device.FindNode(v.index, v.sub);
            ASSERT_NE(entry, nullptr) << std::hex << v.index << " sub " << v.sub;
            const DWORD expected = v.number + (v.relative ? static_cast<DWORD>(nodeId) : 0);
            EXPECT_EQ(static_cast<DWORD>(device.EvaluateValue(entry->GetValue(), v.cobId)), expected)
                << std::hex << v.index << " sub " << v.sub << ": " << entry->GetValue();
        }

        // A COB-ID default that lacked bit 31 gets it and stays relative;
        // one that had it is kept as written.
        EXPECT_EQ(device.FindNode(0x1401, 1)->GetDefaultValue(), "$NODEID+0x80000300");
        EXPECT_EQ(device.FindNode(0x1801, 1)->GetDefaultValue(), "$NODEID+0xc0000280");
        EXPECT_EQ(device.FindNode(0x1400, 1)->GetDefaultValue(), "0x80000200+$NODEID");

        const DWORD id = static_cast<DWORD>(nodeId);
        const CCanPdo* rx = device.FindPdo(0x1400, 0);
        const CCanPdo* tx = device.FindPdo(0x1801, 1);
        ASSERT_NE(rx, nullptr);
        ASSERT_NE(tx, nullptr);
        EXPECT_FALSE(rx->IsConnected());
        EXPECT_EQ(rx->GetCobId(), 0x80000200u + id);
        EXPECT_EQ(rx->GetCobIdLowLimit(), 0x80000181u + id);
        EXPECT_EQ(rx->GetCobIdHighLimit(), 0x800001F0u + id);
        EXPECT_EQ(tx->GetRawCobId(), 0xC0000280u + id);
        EXPECT_EQ(tx->GetDefaultRtrFlag(), 0x40000000u);
    }
}
