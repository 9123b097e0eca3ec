// The readers of [DeviceInfo], [FileInfo], [DynamicChannels], the compact PDO
// description, the PDO list, ObjectLinks and [DUMMYUSAGE].
#include <gtest/gtest.h>

#include <map>

#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

TEST(DeviceInfoReader, ReadsEveryKeyAndReportsUnknownOnesWithoutStopping)
{
    // Numbers are given in decimal, hex and with a leading zero, and Foo is not a known key.
    const std::string info =
        "VendorNumber=0x000003A7\nProductNumber=4660\nRevisionNumber=010\nOrderCode=OC-1\n"
        "BaudRate_10=1\nBaudRate_1000=1\nSimpleBootUpMaster=1\nGranularity=0x108\nDynamicChannelsSupported=1\n"
        "GroupMessaging=1\nNrOfRXPDO=0x104\nNrOfTXPDO=3\nLSS_Supported=1\nProductVersion=V2\n"
        "LMT_ProductName=LMT\nExtendedBootUpSlave=1\nFoo=1\n";
    LogCapture log;
    CCanDevice device;
    // The unknown key is logged, but the import still returns 0.
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds({}, info))), 0);
    // The message is compared exactly as logged, odd spacing included.
    EXPECT_EQ(Problems(log), (std::vector<std::string>{"Unknown entry FOO insection DeviceInfo ."}));

    const DeviceInfo& d = device.GetDeviceInfo();
    // Neither name is among the test's lines, so both come from the minimal file.
    EXPECT_EQ(d.VendorName, "Test vendor");
    EXPECT_EQ(d.ProductName, "Test device");
    EXPECT_EQ(d.VendorNumber, 0x3A7);
    EXPECT_EQ(d.ProductNumber, 4660);
    EXPECT_EQ(d.RevisionNumber, 8);  // a leading 0 means octal
    EXPECT_EQ(d.OrderCode, "OC-1");
    EXPECT_EQ(d.BaudRate_10, 1);
    EXPECT_EQ(d.BaudRate_20, 0);
    EXPECT_EQ(d.BaudRate_1000, 1);
    EXPECT_EQ(d.SimpleBootUpMaster, 1);
    // 0x108 keeps only its low byte, 8; NrOfRXPDO=0x104 below gives 4 the same way.
    EXPECT_EQ(d.Granularity, 8);  // low 8 bits
    EXPECT_EQ(d.NrOfRXPDO, 4);
    EXPECT_EQ(d.NrOfTXPDO, 3);
    EXPECT_EQ(d.ProductVersion, "V2");
    EXPECT_EQ(d.LMT_ProductName, "LMT");
    EXPECT_EQ(d.ExtendedBootUpSlave, 1);
    // The section is consumed by its reader and is not kept among the section names.
    EXPECT_EQ(device.GetSectionNames().count("DEVICEINFO"), 0u);
}

TEST(FileInfoReader, DefaultsAndLengthLimits)
{
    struct Case {
        std::string lines;
        std::string edsVersion;
        std::string creationDate;
        std::string fileVersion;
    };
    // With no keys EDSVersion defaults to "3.0"; FileVersion "12345678901" is cut to ten
    // characters, "4.0.1" to "4.0", and the date "2005-01-31T10" to its first ten characters.
    const Case cases[] = {
        {"", "3.0", "", ""},
        {"EDSVersion=4.0\nCreationDate=01-31-2005\nFileVersion=12345678901\n", "4.0", "01-31-2005", "1234567890"},
        {"EDSVersion=4.0.1\nCreationDate=2005-01-31T10\n", "4.0", "2005-01-31", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text = MinimalEds();
        // The lines go at the end of the section before [DeviceInfo], where the expectations read
        // them as file info.
        text.insert(text.find("\n[DeviceInfo]"), c.lines);
        CCanDevice device;
        ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
        EXPECT_EQ(device.GetFileInfo().EDSVersion, c.edsVersion);
        EXPECT_EQ(device.GetFileInfo().CreationDate, c.creationDate);
        EXPECT_EQ(device.GetFileInfo().FileVersion, c.fileVersion);
        // FileName is taken from the written file's name, not from a key.
        EXPECT_EQ(device.GetFileInfo().FileName, "test.eds");
    }
}

TEST(CompactPdos, CountsOfZeroAreReportedAndCreateNothing)
{
    LogCapture log;
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds({}, "CompactPDO=0x1F\nNrOfRXPDO=0\nNrOfTXPDO=0\n"))), 0);
    EXPECT_EQ(Problems(log), (std::vector<std::string>{
                                 "Number of RxPDOsand TxPDOs in section[DeviceInfo] is 0 but compact PDOsare defined."}));
    EXPECT_TRUE(device.GetPdoList().empty());
    // Apart from the PDO records it would have made, nothing is added: the only entry is the one
    // the minimal file already has.
    EXPECT_EQ(device.size(), 1u);
}

TEST(CompactPdos, CreateTheEntriesOfTheGivenBitsAndThePdos)
{
    CCanDevice device;
    device.SetNodeId(5);
    // Bits 0x03 with two transmit PDOs and node id 5.
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds({}, "CompactPDO=0x03\nNrOfTXPDO=2\n"))), 0);
    for (WORD comm : {0x1800, 0x1801}) {
        SCOPED_TRACE(comm);
        const CObjDictNode* record = device.FindNode(comm, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetParameterName(), "PDO Communication parameter");
        EXPECT_EQ(record->GetObjectType(), OBJ_RECORD);
        EXPECT_EQ(record->GetDataType(), DT_PDO_COMMUNICATION_PARAMETER);
        const CObjDictNode* cobId = device.FindNode(comm, 1);
        ASSERT_NE(cobId, nullptr);
        EXPECT_EQ(cobId->GetParameterName(), "COB_ID");
        // Created as 0x80000000: not valid, no identifier; the PDO then gives
        // it its predefined identifier.
        EXPECT_EQ(ParseNumber(cobId->GetValue()), 0x80000000u | (0x180u + 0x100u * (comm - 0x1800u) + 5u));
        const CObjDictNode* type = device.FindNode(comm, 2);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetParameterName(), "Transmission type");
        EXPECT_EQ(ParseNumber(type->GetValue()), 255u);
        // Only bits 0 and 1 are set, so only subs 1 and 2 are made.
        EXPECT_EQ(device.FindNode(comm, 3), nullptr);
        const CObjDictNode* mapping = device.FindNode(comm + 0x200, 0);
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(mapping->GetDataType(), DT_PDO_MAPPING);
        // The mapping record is created with no mapped entries.
        EXPECT_EQ(device.FindNode(comm + 0x200, 1), nullptr);
    }
    EXPECT_EQ(device.CountPdos(1), 2);
    EXPECT_EQ(device.CountPdos(0), 0);
    // Transmit PDO keys have bit 16 set over the communication index, as the PdoList test shows
    // for 0x11800 to 0x11803.
    EXPECT_EQ(device.GetPdoList().count(0x11801u), 1u);
}

TEST(PdoList, EveryCommunicationRecordInTheDictionaryIsAPdo)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_SD200.eds")), 0);
    std::vector<DWORD> keys;
    for (const auto& [key, pdo] : device.GetPdoList()) keys.push_back(key);
    // The list is ordered by key, so the receive PDOs at 0x1400 come before the transmit ones.
    EXPECT_EQ(keys, (std::vector<DWORD>{0x1400, 0x1401, 0x1402, 0x1403, 0x11800, 0x11801, 0x11802, 0x11803}));
    EXPECT_EQ(device.GetPdoList().at(0x11802).number, 2);
    EXPECT_EQ(device.GetPdoList().at(0x11802).direction, 1);
}

TEST(DynamicChannels, SegmentsByTypeAndDirection)
{
    struct Case {
        std::string range;
        std::string offset;
        WORD from;
        WORD to;
        WORD pp;
        BYTE pp2;
    };
    // A single number "0x20" is read as the upper bound with lower bound 0, and an empty range
    // gives 0 for both; "16,3" fills both offsets, while ",7" leaves both at 0.
    const Case cases[] = {
        {"0xA080-0xA0BF", "0", 0xA080, 0xA0BF, 0, 0},
        {"1-100", "16,3", 1, 100, 16, 3},
        {"0x20", ",7", 0, 0x20, 0, 0},
        {"", "0x10", 0, 0, 0x10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const std::string section = "[DynamicChannels]\nNrOfSeg=1\nType1=0x0007\nDir1=rww\nRange1=" + c.range +
                                    "\nPPOffset1=" + c.offset + "\nMaxCnt1=12\nMSpecific1=abc\n";
        CCanDevice device;
        ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds(section, "DynamicChannelsSupported=1\n"))), 0);
        ASSERT_EQ(device.GetNetVars().size(), 1u);
        const auto& [key, var] = *device.GetNetVars().begin();
        // The key is the type in the high byte and the access in the low byte.
        EXPECT_EQ(key, (7 << 8) | ACCESS_RWW);
        EXPECT_EQ(var->Type, 7u);
        EXPECT_EQ(var->Dir, static_cast<DWORD>(ACCESS_RWW));
        EXPECT_EQ(var->RangeFrom, c.from);
        EXPECT_EQ(var->RangeTo, c.to);
        EXPECT_EQ(var->PPOffset, c.pp);
        EXPECT_EQ(var->PPOffset2, c.pp2);
        EXPECT_EQ(var->MaxCnt, 12u);
        EXPECT_EQ(var->MSpecific, "abc");
    }
}

TEST(DynamicChannels, LaterSegmentWithTheSameKeyWinsAndUnsupportedSectionIsIgnored)
{
    // Segments 1 and 2 share the key (5 << 8) | ACCESS_RO; segment 3 has a direction that is not
    // recognised.
    const std::string section =
        "[DynamicChannels]\nNrOfSeg=3\nType1=0x0005\nDir1=ro\nRange1=0xA040-0xA07F\n"
        "Type2=0x0005\nDir2=ro\nRange2=0xA0C0-0xA0FF\nType3=0x0006\nDir3=bad\nRange3=1-2\n";
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds(section, "DynamicChannelsSupported=1\n"))), 0);
    ASSERT_EQ(device.GetNetVars().size(), 2u);
    // Segment 2 was read later and replaced segment 1 under the same key.
    EXPECT_EQ(device.GetNetVars().at((5 << 8) | ACCESS_RO)->RangeFrom, 0xA0C0);
    EXPECT_EQ(device.GetNetVars().at(0xFFFF)->Dir, 0xFFFFFFFFu);  // unknown direction

    LogCapture log;
    CCanDevice off;
    // Without DynamicChannelsSupported the section is skipped whole, so even its unknown key Foo
    // goes unreported.
    ASSERT_EQ(ImportCode(off, WriteEds(MinimalEds(section + "Foo=1\n"))), 0);
    EXPECT_TRUE(off.GetNetVars().empty());
    EXPECT_TRUE(Problems(log).empty());
}

TEST(DynamicChannels, AHugeSegmentCountEndsAfterTheDescribedSegments)
{
    // Every segment above the described ones is the same default segment, so
    // the count cannot keep the import busy.
    const std::string section = "[DynamicChannels]\nNrOfSeg=2000000000\nType1=0x0005\nDir1=ro\nRange1=1-2\n";
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds(section, "DynamicChannelsSupported=1\n"))), 0);
    // Segment 1 plus the default segment, which holds every key above it under 0xFFFF with type 0.
    ASSERT_EQ(device.GetNetVars().size(), 2u);
    EXPECT_EQ(device.GetNetVars().at(0xFFFF)->Type, 0u);
}

TEST(DynamicChannels, FarSegmentNumbersAreReadWithoutWalkingTheGaps)
{
    // Numbered keys far apart: the described segments are read in their
    // order, and the default segments of the gaps between them still take
    // their turn under the unknown-direction key.
    struct Case {
        const char* name;
        std::string segments;
        std::map<WORD, DWORD> typeByKey;
    };
    const WORD ro = (5 << 8) | ACCESS_RO;
    const WORD rww = (7 << 8) | ACCESS_RWW;
    // A segment number above NrOfSeg is not read. Whichever segment is read last under 0xFFFF
    // wins: the described segment 3 when it is last, a default segment when gaps follow it.
    const Case cases[] = {
        {"ten-digit number", "NrOfSeg=2000000000\nType1=7\nDir1=rww\nType1999999999=5\nDir1999999999=ro\n",
         {{rww, 7}, {ro, 5}, {0xFFFF, 0}}},
        {"nine-digit number", "NrOfSeg=999999999\nType999999999=5\nDir999999999=ro\n", {{ro, 5}, {0xFFFF, 0}}},
        {"number above the count", "NrOfSeg=3\nType1=5\nDir1=ro\nType900000000=7\nDir900000000=rww\n",
         {{ro, 5}, {0xFFFF, 0}}},
        {"unknown direction last", "NrOfSeg=3\nType3=9\nDir3=bad\n", {{0xFFFF, 9}}},
        {"unknown direction before a gap", "NrOfSeg=5\nType3=9\nDir3=bad\n", {{0xFFFF, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCanDevice device;
        ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds("[DynamicChannels]\n" + c.segments,
                                                         "DynamicChannelsSupported=1\n"))),
                  0);
        std::map<WORD, DWORD> types;
        for (const auto& [key, var] : device.GetNetVars()) types[key] = var->Type;
        EXPECT_EQ(types, c.typeByKey);
    }
}

TEST(ObjectLinks, LinksTheObjectAndRejectsACountAboveTheKeys)
{
    const std::string objects =
        "[OptionalObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n"
        "[2000]\nParameterName=A\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=0\n"
        "[2001]\nParameterName=B\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\nDefaultValue=0\n";
    auto text = [&](const std::string& links) {
        std::string t = MinimalEds(objects + links);
        // 37 is the length of the minimal file's empty object list, which is removed so the test's
        // own list takes its place.
        t.replace(t.find("[OptionalObjects]\nSupportedObjects=0\n"), 37, "");
        return t;
    };
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text("[1000ObjectLinks]\nObjectLinks=2\n1=0x2000\n2=0x2001\n"))), 0);
    EXPECT_EQ(device.FindNode(0x1000, 0)->GetLinks(), (std::set<WORD>{0x2000, 0x2001}));

    // A count above the listed keys and a missing count both fail the import with 502 and log the
    // same message.
    for (const std::string& bad : {std::string("[1000ObjectLinks]\nObjectLinks=3\n1=0x2000\n2=0x2001\n"),
                                   std::string("[1000ObjectLinks]\n1=0x2000\n")}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        CCanDevice other;
        EXPECT_EQ(ImportCode(other, WriteEds(text(bad))), 502);
        EXPECT_EQ(Problems(log), (std::vector<std::string>{"Entry ObjectLinks in section 1000OBJECTLINKS not found."}));
    }
}

TEST(DummyUsage, NineValuesZeroWithoutTheSection)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds())), 0);
    // Without the section there are still nine values, all 0.
    ASSERT_EQ(device.GetDummyUsage().size(), 9u);
    for (const auto& [k, v] : device.GetDummyUsage()) EXPECT_EQ(v, 0) << k;

    CCanDevice other;
    ASSERT_EQ(ImportCode(other, WriteEds(MinimalEds("[DummyUsage]\nDummy0002=1\nDummy0007=0x10007\n"))), 0);
    EXPECT_EQ(other.GetDummyUsage().at(2), 1);
    // 0x10007 keeps only its low 16 bits, 7.
    EXPECT_EQ(other.GetDummyUsage().at(7), 7);  // low 16 bits
    // Like [DeviceInfo], the section is consumed and not kept among the section names.
    EXPECT_EQ(other.GetSectionNames().count("DUMMYUSAGE"), 0u);
}
