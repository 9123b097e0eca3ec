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
