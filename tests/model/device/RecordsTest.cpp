// The device's record structures, network variables and modules in the
// project archive.
#include <gtest/gtest.h>

#include "../eds/EdsTestFile.h"

using namespace edstest;

namespace {

// Writes the object through its own Serialize into a storing archive and hands back every byte
// produced, so the checks see the exact record layout.
template <class T>
std::vector<BYTE> Store(T& object)
{
    CArchive ar(CArchive::store);
    object.Serialize(ar);
    return ar.Bytes();
}

// Reads the object back from the bytes. The check that nothing remains catches a Serialize that
// reads fewer fields than it wrote, which the value checks alone would miss.
template <class T>
void Load(T& object, const std::vector<BYTE>& bytes)
{
    CArchive ar(CArchive::load, bytes);
    object.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
}

// Appends v low byte first, four bytes in all: 0x3000 gives 00 30 00 00, the order the archive
// uses for DWORD fields.
void Dword(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

}  // namespace

TEST(Records, GsdInfoAndNetworkVariableBytes)
{
    GsdInfo gsd;
    gsd.GSDFileName = "io";
    gsd.PrmEntry = 0x3000;
    gsd.PrmOffset = 2;
    // The name goes first as one count byte (2) and its characters, then PrmEntry and PrmOffset as
    // four bytes each, eleven bytes in all.
    std::vector<BYTE> expected = {2, 'i', 'o'};
    Dword(expected, 0x3000);
    Dword(expected, 2);
    EXPECT_EQ(Store(gsd), expected);

    NetVarSegment seg;
    seg.Type = 7;
    seg.Dir = 5;
    seg.RangeFrom = 0xA680;
    seg.RangeTo = 0xA6BF;
    seg.PPOffset = 0x0102;
    seg.PPOffset2 = 9;
    seg.MaxCnt = 3;
    seg.MSpecific = "m";
    CCanNetworkVar var(seg);
    expected.clear();
    // The network variable record opens with a four-byte zero ahead of Type, then holds Type 7 and
    // Dir 5 as four bytes each.
    Dword(expected, 0);
    Dword(expected, 7);
    Dword(expected, 5);
    // RangeFrom, RangeTo and PPOffset take two bytes each, low byte first (0xA680 becomes 80 A6),
    // while PPOffset2 takes a single byte.
    expected.insert(expected.end(), {0x80, 0xA6, 0xBF, 0xA6, 0x02, 0x01, 9});
    Dword(expected, 3);
    expected.insert(expected.end(), {1, 'm'});
    EXPECT_EQ(Store(var), expected);
    // With these values the key holds Type in the high byte and Dir in the low byte: 7 and 5 give
    // 0x0705.
    EXPECT_EQ(var.GetKey(), 0x0705);

    CCanNetworkVar back;
    Load(back, expected);
    EXPECT_EQ(back.RangeTo, 0xA6BF);
    EXPECT_EQ(back.PPOffset2, 9);
    EXPECT_EQ(back.MSpecific, "m");
}

TEST(Records, PlcParamsKeepsTheRecordOrder)
{
    PlcParams p;
    p.Default_SlotNumber = 4;
    p.configuredNodeId = 7;
    p.VectorPath = "v";
    p.Max_OutBlocksA000 = 80;
    p.Generate_WLD = 1;
    p.MessageWindow = 0x8001;  // not part of this record
    const std::vector<BYTE> bytes = Store(p);
    // 8 + 32 bytes of numbers, then the vector path.
    ASSERT_GE(bytes.size(), 44u);
    // Default_SlotNumber opens the record and configuredNodeId follows four bytes later. Byte 40
    // is the count byte of the one-character path and byte 41 is its character.
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(bytes[41], 'v');
    // Generate_WLD is last, after the limit pairs that end with Max_OutBlocksA000.
    EXPECT_EQ(bytes[bytes.size() - 4], 1);
    EXPECT_EQ(bytes[bytes.size() - 8], 80);
    // The sum works out as 8 + 32 + 2 + 36 + 1 + 4 + 1 + 72 + 4 = 160 bytes, so adding a field to
    // the record or dropping one changes this count.
    EXPECT_EQ(bytes.size(), 4u * 2 + 4 * 8 + 2 + 4 * 9 + 1 + 4 + 1 + 4 * 18 + 4);

    PlcParams back;
    Load(back, bytes);
    EXPECT_EQ(back.Default_SlotNumber, 4);
    EXPECT_EQ(back.configuredNodeId, 7);
    EXPECT_EQ(back.Max_OutBlocksA000, 80);
    EXPECT_EQ(back.Generate_WLD, 1);
    // MessageWindow comes back 0, not 0x8001, because the record never stores it.
    EXPECT_EQ(back.MessageWindow, 0);
}

TEST(Records, DescriptionsOfARealFileRoundTrip)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_PLC_M1.eds")), 0);
    DeviceInfo info = device.GetDeviceInfo();
    FileInfo file = device.GetFileInfo();
    DeviceInfo infoBack;
    FileInfo fileBack;
    // Each record goes through a store and a load. Storing the loaded copy again and comparing
    // bytes shows that every stored field survived, not only the ones checked by name.
    Load(infoBack, Store(info));
    Load(fileBack, Store(file));
    EXPECT_EQ(Store(infoBack), Store(info));
    EXPECT_EQ(infoBack.ProductName, "TARN PLC M1");
    EXPECT_EQ(infoBack.SimpleBootUpMaster, 1);
    EXPECT_EQ(fileBack.ModifiedBy, file.ModifiedBy);
    EXPECT_EQ(Store(fileBack), Store(file));
    // Truncated input is refused, never read past its end.
    std::vector<BYTE> shortBytes = Store(info);
    // One byte short is enough to leave the last field incomplete.
    shortBytes.resize(shortBytes.size() - 1);
    DeviceInfo broken;
    CArchive ar(CArchive::load, shortBytes);
    EXPECT_THROW(broken.Serialize(ar), ArchiveError);
}

TEST(Records, ModuleRoundTripKeepsItsEntries)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, FixtureEds("modular.eds")), 0);
    // at(1) picks the module numbered 1 and throws if the import made none, so a failed import
    // stops the test here.
    CCanModule& source = *device.GetModules().at(1);
    const std::vector<BYTE> bytes = Store(source);

    CCanModule back;
    Load(back, bytes);
    EXPECT_EQ(back.GetModuleNo(), 1);
    EXPECT_EQ(back.GetProductName(), "DI8");
    EXPECT_EQ(back.GetOrderCode(), "DI-8");
    EXPECT_EQ(back.GetProductVersion(), 2);
    EXPECT_EQ(back.GetComments(), source.GetComments());
    ASSERT_EQ(back.GetFixedObjects().size(), 1u);
    // Keys put the index in the high 16 bits and the sub-index in the low ones, so 0x21000000 is
    // object 0x2100, sub-index 0.
    EXPECT_EQ(back.GetFixedObjects().at(0x21000000)->GetParameterName(), "Filter time");
    ASSERT_EQ(back.GetSubExtends().size(), 1u);
    EXPECT_EQ(Store(back), bytes);

    // A record cut short is refused, never read past its end.
    std::vector<BYTE> bad = bytes;
    // Half the record cuts it inside some field or list, and the load must stop with ArchiveError
    // however far it got.
    bad.resize(bytes.size() / 2);
    CCanModule broken;
    CArchive ar(CArchive::load, bad);
    EXPECT_THROW(broken.Serialize(ar), ArchiveError);
}
