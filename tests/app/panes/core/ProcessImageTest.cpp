/*
 * Checks BuildProcessImage and ProcessImageText against a small model: a master at node 1
 * default-connected to slaves at nodes 5 and 7, with the master's PLC start addresses set in
 * SetUp. BuildProcessImage turns one device into input and output row lists, each row carrying a
 * sort key, an address, an index, partner node ids, type, name, PDO number and COB-ID. The tests
 * check row order and text formats, that input addresses follow the A000 input start, that
 * building leaves the net-variable flags alone, and how unmapped variables and oversized segments
 * are listed. ProcessImageText is compared byte for byte on hand-built rows.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "CanDevice.h"
#include "CanNetworkVar.h"
#include "CanOpen3Model.h"
#include "DefaultConnectPort.h"
#include "DeviceRecords.h"
#include "MessageBox.h"
#include "ObjDictNode.h"
#include "PlcTestDevice.h"
#include "ProcessImage.h"

namespace {

class ProcessImageNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = plctest::AddDevice(model, plctest::ConnectFixture("master.eds"), 1);
        slave5 = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 5);
        slave7 = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 7);
        // ASSERT_TRUE in SetUp ends the fixture here if any of the three devices could not be
        // added, so no test goes on with a null device.
        ASSERT_TRUE(master && slave5 && slave7);
        // port lives until SetUp returns, so it is in place during both DefaultConnect calls.
        plctest::AcceptDefaultConnect port;
        model.DefaultConnect(master, slave5);
        model.DefaultConnect(master, slave7);
        PlcParams& plc = master->GetPlcParams();
        // Only the master's start addresses are set; RowsOfTheConnectedMaster later moves
        // Default_InAddrA000 by 100 and expects the input sort keys to move with it.
        plc.Default_InAddr6000 = 16;
        plc.Default_OutAddr6000 = 16;
        plc.Default_InAddrA000 = 128;
        plc.Default_OutAddrA000 = 256;
    }
    CCanOpen3Model model;
    CCanDevice* master = nullptr;
    CCanDevice* slave5 = nullptr;
    CCanDevice* slave7 = nullptr;
};

TEST(ProcessImage, NothingWithoutAManager)
{
    // A null device and a lone slave with nothing connected both give an image with no rows at
    // all.
    const ProcessImage none = BuildProcessImage(nullptr);
    EXPECT_TRUE(none.inputs.empty() && none.outputs.empty());
    CCanOpen3Model model;
    CCanDevice* slave = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 5);
    ASSERT_NE(slave, nullptr);
    const ProcessImage image = BuildProcessImage(slave);
    EXPECT_TRUE(image.inputs.empty() && image.outputs.empty());
}

TEST_F(ProcessImageNetwork, RowsOfTheConnectedMaster)
{
    const ProcessImage image = BuildProcessImage(master);
    ASSERT_FALSE(image.inputs.empty());
    ASSERT_FALSE(image.outputs.empty());
    // Counts address-bearing rows per nodeIds text, over inputs and outputs together.
    std::map<std::string, int> partnerRows;
    for (const auto* list : {&image.inputs, &image.outputs}) {
        // last starts again at 0 for each list, so the ascending order is checked for inputs and
        // outputs separately.
        WORD last = 0;
        for (const ProcessImageRow& row : *list) {
            EXPECT_GE(row.sort, last);  // ascending
            last = row.sort;
            if (!row.hasAddr) continue;
            // An address is three characters wide, as "018" in ExactBytes, and an index is nine
            // characters, as "0x6000.03".
            EXPECT_EQ(row.addr.size(), 3u) << row.addr;
            EXPECT_EQ(row.index.size(), 9u) << row.index;  // 0x%04x.%02x
            // The PDO number must start with 0x18 or 0x14: the prefix is compared with itself when
            // it is 0x18 and with 0x14 otherwise.
            EXPECT_EQ(row.pdoNum.substr(0, 4), row.pdoNum.substr(0, 4) == "0x18" ? "0x18" : "0x14");
            EXPECT_FALSE(row.name.empty()) << row.index;
            ++partnerRows[row.nodeIds];
        }
    }
    // The slave's objects are listed with that slave as the partner (the
    // master's PDOs are all taken by the first slave).
    EXPECT_GT(partnerRows[" 5"], 0);
    // Every partner text seen is one of the two slaves, written with a leading space.
    for (const auto& [nodes, count] : partnerRows) EXPECT_TRUE(nodes == " 5" || nodes == " 7") << nodes;
    // The master's inputs are its A000 network variables: their addresses
    // follow the A000 input start.
    const ProcessImage before = image;
    master->GetPlcParams().Default_InAddrA000 += 100;
    const ProcessImage moved = BuildProcessImage(master);
    ASSERT_EQ(moved.inputs.size(), before.inputs.size());
    for (size_t i = 0; i < moved.inputs.size(); ++i)
        if (moved.inputs[i].hasAddr) {
            // An input row with sort 130 must come back with 230 once the start has moved by 100.
            EXPECT_EQ(moved.inputs[i].sort, before.inputs[i].sort + 100);
        }
    ASSERT_EQ(moved.outputs.size(), before.outputs.size());
    // Outputs depend on Default_OutAddrA000, which is unchanged, so every output sort key must
    // stay the same, with or without an address.
    for (size_t i = 0; i < moved.outputs.size(); ++i) EXPECT_EQ(moved.outputs[i].sort, before.outputs[i].sort);
}

TEST_F(ProcessImageNetwork, LookingAtTheImageChangesNothing)
{
    // IsNetVar of each dictionary entry is saved per key before building, so any change made by
    // BuildProcessImage shows in the loop after it.
    std::map<ObjDictKey, DWORD> flags;
    for (const auto& [key, entry] : master->GetNodes()) flags[key] = entry->IsNetVar();
    BuildProcessImage(master);
    for (const auto& [key, entry] : master->GetNodes()) EXPECT_EQ(entry->IsNetVar(), flags[key]) << std::hex << key;
}

TEST_F(ProcessImageNetwork, UnmappedNetworkVariablesAndHugeSegments)
{
    std::map<WORD, CCanNetworkVar*> vars;
    master->GetNetworkVars(vars);
    ASSERT_FALSE(vars.empty());
    // A variable that no PDO maps: listed with its index only, before the
    // rows with an address; one named UnusedNV is left out.
    CCanNetworkVar* outputs = nullptr;
    // A segment starting at 0xA4C0 must exist; the two variables added next are then looked for
    // among the output rows.
    for (const auto& [key, var] : vars)
        if (var->RangeFrom == 0xA4C0) outputs = var;
    ASSERT_NE(outputs, nullptr);
    const ObjDictKey spare = master->AddNetworkVariable(5, 5, "Spare");
    const ObjDictKey unused = master->AddNetworkVariable(5, 5, "UnusedNV");
    // A zero key from AddNetworkVariable is treated as failure.
    ASSERT_NE(spare, 0u);
    ASSERT_NE(unused, 0u);
    // Segments that claim every possible sub-index finish and list each
    // entry once.
    for (auto& [key, var] : vars) var->MaxCnt = 0xFFFFFFFFu;
    const auto start = std::chrono::steady_clock::now();
    const ProcessImage image = BuildProcessImage(master);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    int spareRows = 0;
    char spareText[16];
    // Formats the key the way row.index is written, for example index 0xa4c1 with sub-index 5
    // gives "0xa4c1.05", so rows can be matched by text.
    std::snprintf(spareText, sizeof spareText, "0x%04x.%02x", KeyIndex(spare), KeySubIndex(spare));
    for (const ProcessImageRow& row : image.outputs) {
        if (row.index != spareText) continue;
        ++spareRows;
        EXPECT_FALSE(row.hasAddr);
        // A row without an address has sort 0 and empty address, partner and type, which puts it
        // ahead of the address-bearing rows in ascending order.
        EXPECT_EQ(row.sort, 0);
        EXPECT_TRUE(row.addr.empty() && row.nodeIds.empty() && row.type.empty());
    }
    EXPECT_EQ(spareRows, 1);
    ASSERT_FALSE(image.outputs.empty());
    // So the first output row is one without an address.
    EXPECT_FALSE(image.outputs.front().hasAddr);
    char unusedText[16];
    std::snprintf(unusedText, sizeof unusedText, "0x%04x.%02x", KeyIndex(unused), KeySubIndex(unused));
    // No output row may carry the index of the variable named UnusedNV.
    for (const ProcessImageRow& row : image.outputs) EXPECT_NE(row.index, unusedText);
}

TEST(ProcessImageText, ExactBytes)
{
    ProcessImage image;
    ProcessImageRow row;
    row.hasAddr = true;
    row.sort = 18;
    row.addr = "018";
    row.index = "0x6000.03";
    row.nodeIds = " 5";
    row.type = "UInt8";
    row.name = "Switch";
    row.pdoNum = "0x1800";
    row.cobId = "0x185";
    image.inputs.push_back(row);
    ProcessImageRow nv;
    nv.index = "0xa4c0.02";
    // The name keeps the raw byte 0xE4; the expected text below ends the literal right after \xE4
    // so that "lte" is not read as further hex digits.
    nv.name = "K\xE4lte";
    image.outputs.push_back(nv);
    // Each section opens with its title line, rows follow in fixed-width columns, and two extra
    // newlines separate Inputs from Outputs.
    const std::string expected =
        "Inputs \n"
        "018   0x6000.03    5       UInt8  Switch  0x1800  0x185 \n"
        "\n\nOutputs \n"
        // A row without address: blank columns, the bytes of the name as they are.
        "      0xa4c0.02                   K\xE4" "lte     \n";
    EXPECT_EQ(ProcessImageText(image), expected);
    // An empty image still prints both section titles and the blank lines between them.
    EXPECT_EQ(ProcessImageText(ProcessImage{}), "Inputs \n\n\nOutputs \n");
}

}  // namespace
