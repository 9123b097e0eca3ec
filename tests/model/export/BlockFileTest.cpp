// PLC block files, byte for byte.
#include <gtest/gtest.h>

#include <numeric>

#include "BlockFile.h"
#include "Crc16.h"
#include "DeviceRecords.h"
#include "ExportTestSupport.h"

using namespace exporttest;

namespace {

// Returns an empty vector when the range runs past the end, so a short file fails the comparison
// instead of being read out of bounds.
std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, size_t from, size_t count)
{
    if (from + count > bytes.size()) return {};
    return std::vector<BYTE>(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

// Each test starts with a master device from master.eds on node 1.
class BlockFile : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        master = AddDevice("master.eds", 1);
    }
    CCanDevice* master = nullptr;
};

// Node 5, slot 3, two PDOs each way, its first receive PDO fed by node 1;
// 2007-03-14 10:20:30 is day 8473 (0x2119) and 37230000 ms (0x023815B0).
TEST_F(BlockFile, SlaveBlockFile)
{
    CCanDevice* slave = AddDevice("slave.eds", 5);
    CCanPdo* rpdo = slave->FindPdo(0x1400, 0);
    CCanPdo* tpdo = master->FindPdo(0x1800, 1);
    ASSERT_TRUE(tpdo->AddMapping(MakeObjDictKey(0x2100, 0)));
    ASSERT_TRUE(rpdo->AddMapping(MakeObjDictKey(0x6200, 1)));
    // Links the master's transmit PDO to the slave's first receive PDO, which gives that receive
    // PDO a partner in the partner block.
    Connect(tpdo, rpdo, 0x181, 255, 0, 0);

    // A slave writes no payload; the return value 1 means written, and the file name is built from
    // the project path, the node id and a slave suffix.
    ASSERT_EQ(slave->WriteBlockFile(nullptr, 0, Path("plant.dvx")), 1);
    const std::vector<BYTE> expected = {
        // header: block 2003, R + S + 200 = 208, time, date, time, date, R + S + 40 = 48
        0x70, 0x70, 0x01, 0x01, 0x05, 0x0A, 0x07, 0xD3, 0x00, 0x00, 0x00, 0xD0, 0x00, 0x00, 0x00, 0x00,
        0x02, 0x38, 0x15, 0xB0, 0x21, 0x19, 0x02, 0x38, 0x15, 0xB0, 0x21, 0x19, 0x00, 0x58, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x30,
        // device record: 36, slot 3, slave, profile 0x195, node 5, 500 kbit/s, the areas
        // 16/16, 16/16, 128/80, 128/80, stop 0, break 0, diagnostic, state, recovery,
        // error control, emergency, message window, CRC
        0x00, 0x24, 0x03, 0x00, 0x00, 0x00, 0x01, 0x95, 0x05, 0x01, 0x00, 0x10, 0x10, 0x00, 0x00, 0x10,
        0x10, 0x00, 0x00, 0x80, 0x50, 0x00, 0x00, 0x80, 0x50, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x50, 0x7F,
        // data block: the placeholder
        0x00, 0x06, 0x11, 0x22, 0x33, 0x44,
        // partner block: 0x1400 from node 1, 0x1401, 0x1800, 0x1801 without partner
        0x00, 0x06, 0x01, 0x00, 0x00, 0x00,
        // trailer
        0x05, 0xD3, 0x07, 0x50, 0x00, 0x00, 0x00, 0x11, 0x04, 0x03, 0x11, 0x04, 0x17, 0x04, 0x04, 0x02,
        0x04, 0x02, 0x04, 0x06, 0x04, 0x02, 0x04, 0x02, 0x04, 0x04, 0x04, 0x02, 0x04, 0x04, 0x04, 0x02,
        0x04, 0x04, 0x04, 0x02, 0x04, 0x04, 0x04, 0x02, 0x04, 0x02, 0x04, 0x02, 0x04, 0x02, 0x04, 0x02,
        0x04, 0x02, 0x04, 0x02, 0x04, 0x02, 0x04, 0x04, 0x04, 0x04, 0x04, 0x11, 0x04, 0x02, 0x04, 0x04,
        0x10, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x02, 0x04, 0x11, 0x04, 0x02, 0x04, 0x04, 0x10, 0x04,
        0x01, 0x00, 0x00, 0x03, 0x00, 0x02, 0x04, 0x00, 'D',  'o',  'r',  'v',  'a',  'n',  'e',  0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '0',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x11, 0x4F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(ReadBytes(Path("plant_5__slv.wld")), expected);
    // Writing stores the file path, the device type (0 for a slave) and the baud code back into
    // PlcParams.
    EXPECT_EQ(slave->GetPlcParams().VectorPath, Path("plant_5__slv.wld"));
    EXPECT_EQ(slave->GetPlcParams().DeviceType, 0);
    EXPECT_EQ(slave->GetPlcParams().Baudrate, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

// The master's payload of 101 bytes is padded to R = 102; S = 2.
TEST_F(BlockFile, OddMasterPayload)
{
    // The model's baud code shows up both in the device record and in PlcParams.Baudrate.
    model.baudRate = 3;
    std::vector<BYTE> payload(101);
    // Filling with 1 to 101 makes every byte distinct, so any shift or dropped byte shows up.
    std::iota(payload.begin(), payload.end(), BYTE{1});
    ASSERT_EQ(master->WriteBlockFile(payload.data(), 101, Path("plant.dvx")), 1);
    const std::vector<BYTE> file = ReadBytes(Path("plant_1__ms.wld"));
    // 36 header + 36 device record + 2 data length + 102 padded payload + 2 partner length + 2
    // partner bytes + 124 trailer = 304 bytes.
    ASSERT_EQ(file.size(), 36u + 36u + 2u + 102u + 2u + 2u + 124u);
    EXPECT_EQ(Slice(file, 6, 2), (std::vector<BYTE>{0x07, 0xD2}));                // block 2002
    // 0x130 is 304, the file size, and equals 102 + 2 + 200.
    EXPECT_EQ(Slice(file, 8, 4), (std::vector<BYTE>{0x00, 0x00, 0x01, 0x30}));    // 102 + 2 + 200
    // 0x90 is 144 = 102 + 2 + 40; header fields are high byte first.
    EXPECT_EQ(Slice(file, 34, 2), (std::vector<BYTE>{0x00, 0x90}));               // 102 + 2 + 40
    EXPECT_EQ(Slice(file, 36 + 2, 2), (std::vector<BYTE>{0x02, 0x01}));           // slot 2, master
    EXPECT_EQ(Slice(file, 36 + 8, 2), (std::vector<BYTE>{0x01, 0x03}));           // real node id, baud code
    EXPECT_EQ(Slice(file, 72, 2), (std::vector<BYTE>{0x00, 0x68}));               // R + 2 = 104
    EXPECT_EQ(Slice(file, 74, 101), payload);
    EXPECT_EQ(file[175], 0x00);                                                   // padding
    EXPECT_EQ(Slice(file, 176, 4), (std::vector<BYTE>{0x00, 0x04, 0x00, 0x00}));  // S + 2, no partners
    // The trailer starts after the partner block: 176 + 4 = 180.
    const size_t trailer = 180;
    EXPECT_EQ(Slice(file, trailer, 3), (std::vector<BYTE>{0x05, 0xD2, 0x07}));
    // Trailer counts are low byte first, unlike the header: 0x65 is 101.
    EXPECT_EQ(Slice(file, trailer + 69, 2), (std::vector<BYTE>{0x65, 0x00}));     // R - 1 = 101
    EXPECT_EQ(Slice(file, trailer + 83, 2), (std::vector<BYTE>{0x01, 0x00}));     // S - 1 = 1
    EXPECT_EQ(master->GetPlcParams().DeviceType, 1);
    EXPECT_EQ(master->GetPlcParams().Baudrate, 3);
}

TEST_F(BlockFile, CrcCoversTheWholeWrittenImage)
{
    std::vector<BYTE> payload(57, 0xA5);
    ASSERT_EQ(master->WriteBlockFile(payload.data(), static_cast<int>(payload.size()), Path("plant.dvx")), 1);
    std::vector<BYTE> file = ReadBytes(Path("plant_1__ms.wld"));
    ASSERT_GT(file.size(), kBlockCrcOffset + 2);
    // The CRC is stored high byte first.
    const WORD stored = static_cast<WORD>(file[kBlockCrcOffset] << 8 | file[kBlockCrcOffset + 1]);
    // The checksum is computed with its own two bytes zeroed and a start value of 0, over the full
    // file including the trailer.
    file[kBlockCrcOffset] = file[kBlockCrcOffset + 1] = 0;
    EXPECT_EQ(Crc16Update(file.data(), static_cast<int>(file.size()), 0), stored);
    // The trailer is covered too: its last byte changes the checksum.
    file.back() ^= 0xFF;
    EXPECT_NE(Crc16Update(file.data(), static_cast<int>(file.size()), 0), stored);
}

// length is the payload size passed in; written says whether a file and the return value 1 are
// expected.
struct PayloadCase {
    int length;
    bool written;
};

// Lets gtest print a case as its length in failure output.
void PrintTo(const PayloadCase& c, std::ostream* out) { *out << c.length; }

class BlockPayloadLimit : public BlockFile, public ::testing::WithParamInterface<PayloadCase> {};

// With two partner bytes the header's R + S + 40 reaches 0xFFFF first.
TEST_P(BlockPayloadLimit, PayloadMustFitTheLengthFields)
{
    const PayloadCase& c = GetParam();
    std::vector<BYTE> payload(static_cast<size_t>(c.length), 0x5A);
    // A payload that is too large returns 0 and leaves no file behind.
    EXPECT_EQ(master->WriteBlockFile(payload.data(), c.length, Path("plant.dvx")), c.written ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(Path("plant_1__ms.wld")), c.written);
    if (c.written) {
        EXPECT_TRUE(boxes.shown.empty());
        const std::vector<BYTE> file = ReadBytes(Path("plant_1__ms.wld"));
        // R is the length rounded up to even; with S = 2 the header field R + S + 40 is R + 42.
        const size_t r = static_cast<size_t>(c.length + (c.length & 1));
        EXPECT_EQ(Slice(file, 34, 2), (std::vector<BYTE>{static_cast<BYTE>((r + 42) >> 8), static_cast<BYTE>(r + 42)}));
    } else {
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The exact text, trailing blank included, and the hand icon are what the user sees.
        EXPECT_EQ(boxes.shown[0].text, "Too large dataset ");
        EXPECT_EQ(boxes.shown[0].style & MB_ICONMASK, MB_ICONHAND);
    }
}

// 65492 gives 65492 + 42 = 65534, which fits; 65493 pads to 65494 and gives 65536, which does not;
// the larger lengths fail as well.
INSTANTIATE_TEST_SUITE_P(Lengths, BlockPayloadLimit,
                         ::testing::Values(PayloadCase{65492, true}, PayloadCase{65493, false},
                                           PayloadCase{65533, false}, PayloadCase{65536, false},
                                           PayloadCase{65537, false}));

// With Generate_WLD at 0, ExportNetwork still writes the .asc file but no block files, and a
// direct WriteBlockFile returns 0 without a message box.
TEST_F(BlockFile, NoBlockFileWithoutGenerateWld)
{
    CCanDevice* slave = AddDevice("slave.eds", 5);
    master->GetPlcParams().Generate_WLD = 0;
    slave->GetPlcParams().Generate_WLD = 0;
    document.path = Path("plant.dvx");
    ASSERT_TRUE(model.ExportNetwork());
    EXPECT_TRUE(std::filesystem::exists(Path("plant.asc")));
    EXPECT_FALSE(std::filesystem::exists(Path("plant_1__ms.wld")));
    EXPECT_FALSE(std::filesystem::exists(Path("plant_5__slv.wld")));
    BYTE payload[4] = {1, 2, 3, 4};
    EXPECT_EQ(master->WriteBlockFile(payload, 4, Path("plant.dvx")), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// The trailer has 123 bytes when bit 8 of the partner count is set: 256 is 0x0100, which swaps to
// 0x0001, odd, while 255 keeps 124 bytes.
TEST(BlockImage, TrailerLosesItsLastByteForAnOddSwappedPartnerCount)
{
    PlcParams plc;
    BlockFileContent content;
    content.payload = {1, 2, 3, 4};
    for (size_t partners : {255u, 256u, 511u}) {
        content.partners.assign(partners, 0);
        // The CRC check below must hold for every trailer length.
        const std::vector<BYTE> image = BuildBlockImage(plc, content);
        const size_t trailer = (partners >> 8) & 1 ? 123 : 124;
        EXPECT_EQ(image.size(), 36u + 36u + 2u + 4u + 2u + partners + trailer) << partners;
        std::vector<BYTE> zeroed = image;
        zeroed[kBlockCrcOffset] = zeroed[kBlockCrcOffset + 1] = 0;
        EXPECT_EQ(Crc16Update(zeroed.data(), static_cast<int>(zeroed.size()), 0),
                  static_cast<WORD>(image[kBlockCrcOffset] << 8 | image[kBlockCrcOffset + 1]));
    }
}

TEST(BlockImage, TrailerFieldsFromTheVersionText)
{
    // "2.3" gives 0x23, "0.01" gives 0x01 and "1.2.5" gives 0x15.
    EXPECT_EQ(BlockVersionByte("0.01"), 0x01);
    EXPECT_EQ(BlockVersionByte("2.3"), 0x23);
    EXPECT_EQ(BlockVersionByte("1.2.5"), 0x15);
    EXPECT_EQ(BlockNameField("0.01"), "0");
    // The name field is the file name without its extension, cut to eight characters:
    // "project_one" becomes "project_".
    EXPECT_EQ(BlockNameField("C:\\plc\\project_one.dvx"), "project_");
}

// path is the project path; stem and slaveBlock are the expected stem and the block file name for
// slave node 5.
struct StemCase {
    const char* path;
    const char* stem;
    const char* slaveBlock;
};

class ExportFileNames : public ::testing::TestWithParam<StemCase> {};

// Only the last extension of the final path component is removed, with either separator; dots in
// directory names stay.
TEST_P(ExportFileNames, NamedFromTheProjectFilesOwnStem)
{
    EXPECT_EQ(ExportFileStem(GetParam().path), GetParam().stem);
    EXPECT_EQ(BlockFileName(GetParam().path, 5, false), GetParam().slaveBlock);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExportFileNames,
    ::testing::Values(StemCase{"plant.dvx", "plant", "plant_5__slv.wld"},
                      StemCase{"/work/plant.dvx", "/work/plant", "/work/plant_5__slv.wld"},
                      StemCase{"C:\\lines\\line.2\\plant.dvx", "C:\\lines\\line.2\\plant",
                               "C:\\lines\\line.2\\plant_5__slv.wld"},
                      StemCase{"/work/v1.0/plant", "/work/v1.0/plant", "/work/v1.0/plant_5__slv.wld"},
                      StemCase{"C:\\v1.0\\plant", "C:\\v1.0\\plant", "C:\\v1.0\\plant_5__slv.wld"},
                      StemCase{"/work/plant.v2.dvx", "/work/plant.v2", "/work/plant.v2_5__slv.wld"}));

// A master on node 1 gets the "_ms" suffix instead of "_slv".
TEST(BlockFileNames, MasterSuffix) { EXPECT_EQ(BlockFileName("/p/plant.dvx", 1, true), "/p/plant_1__ms.wld"); }

}  // namespace
