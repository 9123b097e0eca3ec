// The listing and configuration stream of an export, byte for byte.
#include <gtest/gtest.h>

#include <regex>

#include "BlockFile.h"
#include "ExportTestSupport.h"
#include "Version.h"

using namespace exporttest;

namespace {

class ConfigExport : public ExportTest {
protected:
    // Master on node 1, slave on node 5; the master's first transmit PDO
    // carries a status byte and word to the slave's first receive PDO.
    void BuildConnectedPair()
    {
        master = AddDevice("master.eds", 1);
        slave = AddDevice("slave.eds", 5);
        CCanPdo* tpdo = master->FindPdo(0x1800, 1);
        CCanPdo* rpdo = slave->FindPdo(0x1400, 0);
        ASSERT_TRUE(tpdo->AddMapping(MakeObjDictKey(0x2100, 0)));
        ASSERT_TRUE(tpdo->AddMapping(MakeObjDictKey(0x2101, 0)));
        ASSERT_TRUE(rpdo->AddMapping(MakeObjDictKey(0x6200, 1)));
        ASSERT_TRUE(rpdo->AddMapping(MakeObjDictKey(0x6411, 1)));
        Connect(tpdo, rpdo, 0x181, 1, 10, 0);
        SetValue(*master, 0x1017, 0, "150");
        SetValue(*master, 0x2001, 0, "0x12345678");
    }

    std::string Header(int nodeCount, int includeMappable = 0, int onlyDiff = 1, int onlyRw = 1)
    {
        return ";Dorvane Version: " + std::string(ProgramVersionText()) + ".\r\n" +
               ";Generation options:\r\n"
               "; Include Mappable     = " + std::to_string(includeMappable) + "\r\n"
               "; Only Diff To Default = " + std::to_string(onlyDiff) + "\r\n"
               "; Only RW nodes        = " + std::to_string(onlyRw) + "\r\n" +
               "NodeCount=" + std::to_string(nodeCount) + "\r\n";
    }

    // The record lines of one device's block in the listing.
    std::vector<std::string> DeviceRecords(const std::string& listing, int nodeId)
    {
        std::vector<std::string> lines;
        const std::string start = "Node=" + std::to_string(nodeId) + "\r\n";
        size_t pos = listing.find(start);
        EXPECT_NE(pos, std::string::npos);
        if (pos == std::string::npos) return lines;
        pos = listing.find("\r\n", listing.find(" ObjCount=", pos)) + 2;
        for (;;) {
            const size_t end = listing.find("\r\n", pos);
            std::string line = listing.substr(pos, end - pos);
            if (line == " ") break;
            lines.push_back(line);
            pos = end + 2;
        }
        return lines;
    }

    CCanDevice* master = nullptr;
    CCanDevice* slave = nullptr;
};

TEST_F(ConfigExport, TwoDeviceNetworkListingAndStream)
{
    BuildConnectedPair();
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_TRUE(boxes.shown.empty());

    // The master comes first and says its own node id; its connected TPDO is
    // switched off, remapped, given its parameters and switched on again.
    const std::string listing = Header(2) +
                                "Node=1\r\n"
                                " ObjCount=10\r\n"
                                " 0x1800 01 7/4  0x80000181\r\n"
                                " 0x1A00 00 5/1  0x00\r\n"
                                " 0x1A00 01 7/4  0x21000008\r\n"
                                " 0x1A00 02 7/4  0x21010010\r\n"
                                " 0x1A00 00 5/1  0x02\r\n"
                                " 0x1800 02 5/1  0x01\r\n"
                                " 0x1800 03 6/2  0x000A\r\n"
                                " 0x1800 01 7/4  0x00000181\r\n"
                                " 0x1017 00 6/2  0x0096\r\n"
                                " 0x2001 00 7/4  0x12345678\r\n"
                                " \r\n"
                                "Node=5\r\n"
                                " ObjCount=7\r\n"
                                " 0x1400 01 7/4  0x80000181\r\n"
                                " 0x1600 00 5/1  0x00\r\n"
                                " 0x1600 01 7/4  0x62000108\r\n"
                                " 0x1600 02 7/4  0x64110110\r\n"
                                " 0x1600 00 5/1  0x02\r\n"
                                " 0x1400 02 5/1  0x01\r\n"
                                " 0x1400 01 7/4  0x00000181\r\n"
                                " \r\n";
    EXPECT_EQ(ReadText(Path("plant.asc")), listing);

    const std::vector<BYTE> stream = {
        // master: "MA", 101 bytes after the first 8, node byte 0xFE, 10 records
        0x4D, 0x41, 0x65, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x0A, 0x00, 0x00, 0x00,
        0x00, 0x18, 0x01, 0x04, 0x00, 0x00, 0x00, 0x81, 0x01, 0x00, 0x80,  // COB-ID, PDO off
        0x00, 0x1A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,                    // no objects mapped
        0x00, 0x1A, 0x01, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x21,  // 0x2100, 8 bits
        0x00, 0x1A, 0x02, 0x04, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x21,  // 0x2101, 16 bits
        0x00, 0x1A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,                    // two objects
        0x00, 0x18, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01,                    // transmission type
        0x00, 0x18, 0x03, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00,              // inhibit time
        0x00, 0x18, 0x01, 0x04, 0x00, 0x00, 0x00, 0x81, 0x01, 0x00, 0x00,  // COB-ID, PDO on
        0x17, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 0x96, 0x00,              // heartbeat 150 ms
        0x01, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,  // 0x12345678
        // slave: 72 bytes after the first 8, node 5, 7 records
        0x4D, 0x41, 0x48, 0x00, 0x00, 0x00, 0x05, 0xFF, 0x07, 0x00, 0x00, 0x00,
        0x00, 0x14, 0x01, 0x04, 0x00, 0x00, 0x00, 0x81, 0x01, 0x00, 0x80,
        0x00, 0x16, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x16, 0x01, 0x04, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x62,
        0x00, 0x16, 0x02, 0x04, 0x00, 0x00, 0x00, 0x10, 0x01, 0x11, 0x64,
        0x00, 0x16, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x14, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x14, 0x01, 0x04, 0x00, 0x00, 0x00, 0x81, 0x01, 0x00, 0x00,
    };
    EXPECT_EQ(ReadBytes(Path("plant.bin")), stream);

    // Both devices ask for block files; the master's carries both streams.
    EXPECT_TRUE(std::filesystem::exists(Path("plant_5__slv.wld")));
    const std::vector<BYTE> masterBlock = ReadBytes(Path("plant_1__ms.wld"));
    ASSERT_GT(masterBlock.size(), kBlockHeaderSize + kBlockDeviceRecordSize + 2 + stream.size());
    EXPECT_EQ(std::vector<BYTE>(masterBlock.begin() + 74, masterBlock.begin() + 74 + stream.size()), stream);
}

TEST_F(ConfigExport, ConnectedTransmitPdoWithoutChangedTimingWritesNoTiming)
{
    BuildConnectedPair();
    // Inhibit time back at its default: only the entries that differ remain.
    SetValue(*master, 0x1800, 3, "0");
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::vector<std::string> expected = {
        " 0x1800 01 7/4  0x80000181", " 0x1A00 00 5/1  0x00", " 0x1A00 01 7/4  0x21000008",
        " 0x1A00 02 7/4  0x21010010", " 0x1A00 00 5/1  0x02", " 0x1800 02 5/1  0x01",
        " 0x1800 01 7/4  0x00000181", " 0x1017 00 6/2  0x0096", " 0x2001 00 7/4  0x12345678",
    };
    EXPECT_EQ(DeviceRecords(ReadText(Path("plant.asc")), 1), expected);
}

struct OptionCase {
    const char* name;
    DWORD saveOnlyDifference;
    DWORD disableUnusedPdo;
    DWORD includeMappable;
    DWORD exportReadOnly;
    bool moduleParameter;  // 0x1F80 flagged as a module parameter
    std::vector<std::string> records;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class ExportOptions : public ConfigExport, public ::testing::WithParamInterface<OptionCase> {};

// The master alone, nothing connected: 0x1017, 0x2001 and the mappable
// 0x2100 differ from their defaults, 0x1F80 keeps its default.
TEST_P(ExportOptions, MasterRecords)
{
    const OptionCase& c = GetParam();
    master = AddDevice("master.eds", 1);
    SetValue(*master, 0x1017, 0, "150");
    SetValue(*master, 0x2001, 0, "0x12345678");
    SetValue(*master, 0x2100, 0, "7");
    if (c.moduleParameter) master->FindNode(0x1F80, 0)->SetModuleParamFlag();
    model.saveOnlyDifference = c.saveOnlyDifference;
    model.disableUnusedPdo = c.disableUnusedPdo;
    model.includeMappable = c.includeMappable;
    model.exportReadOnly = c.exportReadOnly;
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::string listing = ReadText(Path("plant.asc"));
    const std::string header = Header(1, static_cast<int>(c.includeMappable), static_cast<int>(c.saveOnlyDifference),
                                      c.exportReadOnly == 0 ? 1 : 0);
    EXPECT_EQ(listing.substr(0, header.size()), header);
    EXPECT_EQ(DeviceRecords(listing, 1), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ExportOptions,
    ::testing::Values(
        OptionCase{"OnlyDifferences", 1, 0, 0, 0, false,
                   {" 0x1017 00 6/2  0x0096", " 0x2001 00 7/4  0x12345678"}},
        // Without "only differences" a changed entry gets its default first,
        // and an unchanged one is written too.
        OptionCase{"FullConfiguration", 0, 0, 0, 0, false,
                   {" 0x1017 00 6/2  0x0000", " 0x1017 00 6/2  0x0096", " 0x1F80 00 7/4  0x00000001",
                    " 0x2001 00 7/4  0x00000000", " 0x2001 00 7/4  0x12345678"}},
        OptionCase{"ModuleParameterKeepsItsDefault", 1, 0, 0, 0, true,
                   {" 0x1017 00 6/2  0x0096", " 0x1F80 00 7/4  0x00000001", " 0x2001 00 7/4  0x12345678"}},
        // Unused PDOs are switched off after everything else, receive PDOs
        // first, each with its mapping count.
        OptionCase{"DisableUnusedPdo", 1, 1, 0, 0, false,
                   {" 0x1017 00 6/2  0x0096", " 0x2001 00 7/4  0x12345678", " 0x1400 01 7/4  0x80000201",
                    " 0x1600 00 5/1  0x00", " 0x1800 01 7/4  0x80000181", " 0x1A00 00 5/1  0x00"}},
        OptionCase{"IncludeMappable", 1, 0, 1, 0, false,
                   {" 0x1017 00 6/2  0x0096", " 0x2001 00 7/4  0x12345678", " 0x2100 00 5/1  0x07"}},
        // The master has no read-only configuration entry: only the header changes.
        OptionCase{"ExportReadOnly", 1, 0, 0, 1, false,
                   {" 0x1017 00 6/2  0x0096", " 0x2001 00 7/4  0x12345678"}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// Read-only entries are written only with exportReadOnly: a plain record of
// a connected PDO (the transmission type) and an entry record (0x2001).
TEST_F(ConfigExport, ReadOnlyEntriesOnlyWithExportReadOnly)
{
    const int kReadOnly = 2;
    const std::vector<std::string> all = {
        " 0x1800 01 7/4  0x80000181", " 0x1A00 00 5/1  0x00",       " 0x1A00 01 7/4  0x21000008",
        " 0x1A00 02 7/4  0x21010010", " 0x1A00 00 5/1  0x02",       " 0x1800 02 5/1  0x01",
        " 0x1800 03 6/2  0x000A",     " 0x1800 01 7/4  0x00000181", " 0x1017 00 6/2  0x0096",
        " 0x2001 00 7/4  0x12345678",
    };
    std::vector<std::string> writableOnly = all;
    writableOnly.erase(writableOnly.begin() + 9);  // 0x2001
    writableOnly.erase(writableOnly.begin() + 5);  // transmission type
    BuildConnectedPair();
    master->FindNode(0x1800, 2)->SetAccessType(kReadOnly);
    master->FindNode(0x2001, 0)->SetAccessType(kReadOnly);
    document.path = Path("plant.dvx");
    for (DWORD exportReadOnly : {0u, 1u}) {
        model.exportReadOnly = exportReadOnly;
        ASSERT_TRUE(model.ExportNetwork());
        EXPECT_EQ(DeviceRecords(ReadText(Path("plant.asc")), 1), exportReadOnly != 0 ? all : writableOnly)
            << "exportReadOnly " << exportReadOnly;
    }
}

// Sub-index 0 of an array or record is its number of entries: the export
// writes that number, never the empty text of the object's own section.
// 0x1016 (read-only sub 0, default 8) and the record 0x2000 (default 2)
// match their EDS; 0x2100 has two entries where its sub 0 default says 4;
// the compact array 0x2200 has no sub 0 description of its own.
TEST_F(ConfigExport, EveryValueWritesTheNumberOfEntriesOfArraysAndRecords)
{
    CCanDevice* device = AddDevice("arrays.eds", 3);
    SetValue(*device, 0x1016, 1, "0x00050258");
    SetValue(*device, 0x2000, 2, "0x200");
    model.saveOnlyDifference = 0;
    model.exportReadOnly = 1;
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());

    const std::string listing = Header(1, 0, 0, 0) +
                                "Node=3\r\n"
                                " ObjCount=21\r\n"
                                " 0x1016 00 5/1  0x08\r\n"
                                " 0x1016 01 7/4  0x00000000\r\n"
                                " 0x1016 01 7/4  0x00050258\r\n"
                                " 0x1016 02 7/4  0x00000000\r\n"
                                " 0x1016 03 7/4  0x00000000\r\n"
                                " 0x1016 04 7/4  0x00000000\r\n"
                                " 0x1016 05 7/4  0x00000000\r\n"
                                " 0x1016 06 7/4  0x00000000\r\n"
                                " 0x1016 07 7/4  0x00000000\r\n"
                                " 0x1016 08 7/4  0x00000000\r\n"
                                " 0x2000 00 5/1  0x02\r\n"
                                " 0x2000 01 5/1  0x01\r\n"
                                " 0x2000 02 6/2  0x0100\r\n"
                                " 0x2000 02 6/2  0x0200\r\n"
                                " 0x2100 00 5/1  0x04\r\n"
                                " 0x2100 00 5/1  0x02\r\n"
                                " 0x2100 01 5/1  0x00\r\n"
                                " 0x2100 02 5/1  0x00\r\n"
                                " 0x2200 00 5/1  0x02\r\n"
                                " 0x2200 01 5/1  0x05\r\n"
                                " 0x2200 02 5/1  0x05\r\n"
                                " \r\n";
    EXPECT_EQ(ReadText(Path("plant.asc")), listing);

    const std::vector<BYTE> stream = {
        // "MA", 201 bytes after the first 8, node 3, 21 records
        0x4D, 0x41, 0xC9, 0x00, 0x00, 0x00, 0x03, 0xFF, 0x15, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08,                    // eight consumers
        0x16, 0x10, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // sub 1: default
        0x16, 0x10, 0x01, 0x04, 0x00, 0x00, 0x00, 0x58, 0x02, 0x05, 0x00,  // sub 1: node 5, 600 ms
        0x16, 0x10, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x05, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x06, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x07, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x16, 0x10, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x20, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,                    // record of two
        0x00, 0x20, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x20, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01,              // default 0x100
        0x00, 0x20, 0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02,              // value 0x200
        0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04,                    // EDS default 4
        0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,                    // two entries
        0x00, 0x21, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x21, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x22, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02,                    // compact: two entries
        0x00, 0x22, 0x01, 0x01, 0x00, 0x00, 0x00, 0x05,
        0x00, 0x22, 0x02, 0x01, 0x00, 0x00, 0x00, 0x05,
    };
    EXPECT_EQ(ReadBytes(Path("plant.bin")), stream);

    // With only differences and writable entries, the number of entries is
    // written where it differs from the EDS default and sub 0 is writable.
    model.saveOnlyDifference = 1;
    model.exportReadOnly = 0;
    ASSERT_TRUE(model.ExportNetwork());
    const std::vector<std::string> differences = {" 0x1016 01 7/4  0x00050258", " 0x2000 02 6/2  0x0200",
                                                  " 0x2100 00 5/1  0x02"};
    EXPECT_EQ(DeviceRecords(ReadText(Path("plant.asc")), 3), differences);
}

// Two EDS files that describe one device, one naming the node id last
// ("0x80+$NODEID") and one first ("$NODEID+0x80"), export the same bytes:
// the EMCY COB-ID and the unused PDOs' COB-IDs follow the node id in both.
TEST_F(ConfigExport, NodeIdNamedLastExportsLikeNodeIdNamedFirst)
{
    const std::string nodeLast = Fixture("node_last.eds");
    const std::string nodeFirst = Path("node_first.eds");
    {
        const std::regex lastForm(R"(^DefaultValue=(.*)\+\$NODEID\r?$)", std::regex::multiline);
        const std::string text = ReadText(nodeLast);
        const std::string swapped = std::regex_replace(text, lastForm, "DefaultValue=$$NODEID+$1");
        ASSERT_NE(swapped, text);
        ASSERT_EQ(swapped.find("+$NODEID"), std::string::npos);
        std::ofstream(nodeFirst, std::ios::binary) << swapped;
    }
    struct Export {
        std::string listing;
        std::vector<BYTE> stream;
    };
    auto exportNetwork = [&](const std::string& eds, const std::string& project) {
        CCanOpen3Model network;
        AddDeviceTo(network, eds, 7);
        network.saveOnlyDifference = 0;
        network.disableUnusedPdo = 1;
        document.path = Path(project + ".dvx");
        EXPECT_TRUE(network.ExportNetwork());
        return Export{ReadText(Path(project + ".asc")), ReadBytes(Path(project + ".bin"))};
    };
    const Export last = exportNetwork(nodeLast, "last");
    const Export first = exportNetwork(nodeFirst, "first");

    const std::vector<std::string> records = {
        " 0x1014 00 7/4  0x00000087",
        " 0x1400 01 7/4  0x80000207",
        " 0x1600 00 5/1  0x00",
        " 0x1800 01 7/4  0xC0000187",
        " 0x1A00 00 5/1  0x00",
    };
    EXPECT_EQ(DeviceRecords(last.listing, 7), records);
    EXPECT_EQ(DeviceRecords(first.listing, 7), records);
    EXPECT_EQ(last.listing, first.listing);
    EXPECT_FALSE(last.stream.empty());
    EXPECT_EQ(last.stream, first.stream);
}

// A COB-ID whose default forbids RTR (bit 30) keeps that bit in every record
// written for it: the connected PDO's two records and an unused PDO's one.
TEST_F(ConfigExport, CobIdKeepsTheNoRtrBitOfItsDefault)
{
    BuildConnectedPair();
    master->FindNode(0x1800, 1)->SetDefaultValue("$NODEID+0xC0000180");
    slave->FindNode(0x1801, 1)->SetDefaultValue("$NODEID+0xC0000280");
    model.disableUnusedPdo = 1;
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::string listing = ReadText(Path("plant.asc"));
    const std::vector<std::string> masterRecords = DeviceRecords(listing, 1);
    ASSERT_EQ(masterRecords.size(), 12u);  // the unused 0x1400 follows
    EXPECT_EQ(masterRecords[0], " 0x1800 01 7/4  0xC0000181");
    EXPECT_EQ(masterRecords[7], " 0x1800 01 7/4  0x40000181");
    const std::vector<std::string> slaveRecords = DeviceRecords(listing, 5);
    ASSERT_GE(slaveRecords.size(), 2u);
    EXPECT_EQ(slaveRecords[slaveRecords.size() - 2], " 0x1801 01 7/4  0xC0000285");
}

TEST_F(ConfigExport, DisablingUnusedPdosLeavesTheProjectUnchanged)
{
    master = AddDevice("master.eds", 1);
    model.disableUnusedPdo = 1;
    const std::string before = master->FindNode(0x1400, 1)->GetValue();
    ASSERT_EQ(before.rfind("$NODEID+", 0), 0u);
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_EQ(master->FindNode(0x1400, 1)->GetValue(), before);
    EXPECT_FALSE(master->FindPdo(0x1400, 0)->IsConnected());
}

TEST_F(ConfigExport, ConnectedPdosAreNotDisabled)
{
    BuildConnectedPair();
    model.disableUnusedPdo = 1;
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::vector<std::string> records = DeviceRecords(ReadText(Path("plant.asc")), 5);
    // The slave's unused PDOs follow its connected one; 0x1400 is not among them.
    const std::vector<std::string> tail(records.end() - 6, records.end());
    const std::vector<std::string> expected = {
        " 0x1401 01 7/4  0x80000305", " 0x1601 00 5/1  0x00", " 0x1800 01 7/4  0x80000185",
        " 0x1A00 00 5/1  0x00",       " 0x1801 01 7/4  0x80000285", " 0x1A01 00 5/1  0x00",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(records.size(), 13u);
}

TEST_F(ConfigExport, DeviceWithNothingToWrite)
{
    master = AddDevice("master.eds", 1);
    slave = AddDevice("slave.eds", 5);
    ExportFiles files;
    std::vector<BYTE> stream;
    EXPECT_EQ(slave->ExportConfiguration(Path("plant.dvx"), stream, files), 12);
    EXPECT_EQ(stream, (std::vector<BYTE>{0x4D, 0x41, 0x04, 0x00, 0x00, 0x00, 0x05, 0xFF, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(files.listing, "Node=5\r\n ObjCount=0\r\n \r\n");
    EXPECT_TRUE(files.stream.empty());
}

TEST_F(ConfigExport, EmptyDevicesStayOutOfTheStreamFileButNotOutOfTheMasterBlock)
{
    master = AddDevice("master.eds", 1);
    slave = AddDevice("slave.eds", 5);
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_EQ(ReadText(Path("plant.asc")),
              Header(2) + "Node=1\r\n ObjCount=0\r\n \r\nNode=5\r\n ObjCount=0\r\n \r\n");
    EXPECT_TRUE(std::filesystem::exists(Path("plant.bin")));
    EXPECT_TRUE(ReadBytes(Path("plant.bin")).empty());
    // Data block of the master's block file: length 24 + 2, then the two empty streams.
    const std::vector<BYTE> block = ReadBytes(Path("plant_1__ms.wld"));
    ASSERT_GE(block.size(), 74u + 24u);
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 72, block.begin() + 98),
              (std::vector<BYTE>{0x00, 0x1A, 0x4D, 0x41, 0x04, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00,
                                 0x00, 0x4D, 0x41, 0x04, 0x00, 0x00, 0x00, 0x05, 0xFF, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(ConfigExport, MasterIsExportedFirstWhateverItsNodeId)
{
    slave = AddDevice("slave.eds", 3);
    master = AddDevice("master.eds", 40);
    AddDevice("slave.eds", 2);
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    const std::string listing = ReadText(Path("plant.asc"));
    const size_t n40 = listing.find("Node=40\r\n"), n2 = listing.find("Node=2\r\n"), n3 = listing.find("Node=3\r\n");
    ASSERT_NE(n40, std::string::npos);
    EXPECT_LT(n40, n2);
    EXPECT_LT(n2, n3);
    EXPECT_NE(listing.find("NodeCount=3\r\n"), std::string::npos);
}

TEST(ConfigStream, RecordLongerThanEightBytesCarriesZerosAfterItsValue)
{
    CONS_ASCII wide;
    wide.index = 0x2002;
    wide.subIndex = 1;
    wide.length = 10;
    wide.valueLow = 0x04030201;
    wide.valueHigh = 0x08070605;
    wide.dataType = 9;
    const std::vector<BYTE> stream = BuildConfigStream({wide}, 7);
    EXPECT_EQ(stream, (std::vector<BYTE>{0x4D, 0x41, 0x15, 0x00, 0x00, 0x00, 0x07, 0xFF, 0x01, 0x00, 0x00, 0x00,
                                         0x02, 0x20, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                         0x06, 0x07, 0x08, 0x00, 0x00}));
    // The listing shows the 8 bytes the value holds.
    EXPECT_EQ(FormatListingBlock(7, {wide}), "Node=7\r\n ObjCount=1\r\n 0x2002 01 9/10  0x0807060504030201\r\n \r\n");
}

TEST(ConfigStream, ValueIsListedMostSignificantFirstAndStoredLeastSignificantFirst)
{
    CONS_ASCII value;
    value.index = 0x2001;
    value.length = 4;
    value.valueLow = 0x12345678;
    value.dataType = 7;
    EXPECT_EQ(FormatListingBlock(9, {value}), "Node=9\r\n ObjCount=1\r\n 0x2001 00 7/4  0x12345678\r\n \r\n");
    const std::vector<BYTE> stream = BuildConfigStream({value}, 9);
    EXPECT_EQ(std::vector<BYTE>(stream.end() - 4, stream.end()), (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
}

}  // namespace
