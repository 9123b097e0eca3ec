// One dictionary entry: reading an EDS object section, compact copies,
// created entries, the queries the export and the views rely on, the
// description text and the property lists.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CanException.h"
#include "LogCapture.h"
#include "ProfileFile.h"
#include "TestDictionary.h"
#include "TestTemp.h"

namespace {

// Builds an entry from an EDS section of dict's file; the entry is not added to dict, and the
// caller owns it. A prefix selects a prefixed section, so "0x6000" with "M1FIXED" reads the
// section the logged message below calls M1FIXED6000.
std::unique_ptr<CObjDictNode> Read(TestDictionary& dict, const std::string& section, const std::string& prefix = "")
{
    return std::make_unique<CObjDictNode>(&dict, section, prefix);
}

TEST(SectionReader, PdoCobIdDefaultStartsInvalid)
{
    const struct {
        const char* section;
        const char* expected;
    } cases[] = {
        {"1400SUB1", "$NODEID+0x80000200"},  // node-relative, bit 31 set in the same form
        {"1801SUB1", "$NODEID+0x80000280"},  // "$nodeid+" is recognised in any case
        {"1401SUB1", "0x80000300"},          // already invalid: kept as written
        {"1800SUB1", "0x80000180"},          // absolute
        {"1400SUB2", "$NODEID+0x200"},       // not a COB-ID
    };
    // The dictionary carries node-ID 5, yet node-relative defaults come back still in the $NODEID
    // form.
    TestDictionary dict(DictFixture("objects.eds"), 5);
    for (const auto& c : cases) {
        // For sub-index 1 of these PDO parameters, the default and the value that are read both
        // carry bit 31 (0x80000000), as the table shows. Sub-index 2 is left as written.
        auto entry = Read(dict, c.section);
        EXPECT_EQ(entry->GetDefaultValue(), c.expected) << c.section;
        EXPECT_EQ(entry->GetValue(), c.expected) << c.section;
    }
}

TEST(SectionReader, ObjectSection)
{
    TestDictionary dict(DictFixture("objects.eds"));
    // The key puts 0x1000 in the high 16 bits. A plain object reads SubNumber 0 and Count 1, and
    // Sub0AccessType stays -1 until ReadSubZero is called.
    auto entry = Read(dict, "0x1000");
    EXPECT_EQ(entry->GetKey(), 0x10000000u);
    EXPECT_EQ(entry->GetOwner(), &dict);
    EXPECT_EQ(entry->GetParameterName(), "Device Type");
    EXPECT_EQ(entry->GetObjectType(), OBJ_VAR);
    EXPECT_EQ(entry->GetDataType(), DT_UNSIGNED32);
    EXPECT_EQ(entry->GetAccessType(), ACCESS_RO);
    EXPECT_EQ(entry->GetDefaultValue(), "0x00000191");
    EXPECT_EQ(entry->GetValue(), "0x00000191");
    EXPECT_EQ(entry->GetSubNumber(), 0);
    EXPECT_EQ(entry->GetCount(), 1u);
    EXPECT_EQ(entry->GetFlags(), 1);
    EXPECT_EQ(entry->GetSub0AccessType(), -1);
}

TEST(SectionReader, SubObjectSectionInProgramForm)
{
    TestDictionary dict(DictFixture("objects.eds"));
    // The section name is split at "SUB" into index 0x1018 and sub-index 1; the table above shows
    // the same split without "0x".
    auto entry = Read(dict, "0x1018SUB1");
    EXPECT_EQ(entry->GetIndex(), 0x1018);
    EXPECT_EQ(entry->GetSubIndex(), 1);
    EXPECT_EQ(entry->GetParameterName(), "Vendor-ID");
    EXPECT_EQ(entry->GetAccessType(), ACCESS_RO);
    EXPECT_EQ(entry->GetDefaultValue(), "0x0000029C");
}

TEST(SectionReader, AccessTypeDefaultsToReadWrite)
{
    TestDictionary dict(DictFixture("objects.eds"));
    EXPECT_EQ(Read(dict, "0x2001")->GetAccessType(), ACCESS_RW);
    EXPECT_EQ(Read(dict, "0x2002")->GetAccessType(), ACCESS_RWR);
}

TEST(SectionReader, WithoutEdsFileEveryKeyTakesItsDefault)
{
    TestDictionary dict;
    // With no file behind the dictionary, the name is empty, both types are -1, access falls back
    // to ACCESS_RW and Count falls back to 1.
    auto entry = Read(dict, "0x1000");
    EXPECT_EQ(entry->GetIndex(), 0x1000);
    EXPECT_EQ(entry->GetParameterName(), "");
    EXPECT_EQ(entry->GetObjectType(), -1);
    EXPECT_EQ(entry->GetDataType(), -1);
    EXPECT_EQ(entry->GetAccessType(), ACCESS_RW);
    EXPECT_EQ(entry->GetCount(), 1u);
}

TEST(SectionReader, CompactDescriptionAndItsSubObjects)
{
    TestDictionary dict(DictFixture("objects.eds"));
    auto array = Read(dict, "0x2000");
    // A compact count of 3 gives SubNumber 4 and a sub-0 default of 4: sub-index 0 plus the three
    // copies. The object's mapping and flags pass on to each copy.
    EXPECT_EQ(array->GetCompactSubObj(), 3);
    EXPECT_EQ(array->GetSubNumber(), 4);
    EXPECT_EQ(array->GetSub0Default(), 4);
    EXPECT_EQ(array->GetPDOMapping(), 1u);
    EXPECT_EQ(array->GetObjFlags(), 2u);
    EXPECT_EQ(array->GetCount(), 4u);
    // The link is set on the object before the copies are made, yet the copies below still report
    // no links and Count 0.
    array->AddLink(0x2100);

    for (int n = 1; n <= 3; ++n) {
        CObjDictNode sub(*array, n);
        EXPECT_EQ(sub.GetParameterName(), "Out_" + std::to_string(n));
        EXPECT_EQ(sub.GetKey(), MakeObjDictKey(0x2000, static_cast<WORD>(n)));
        EXPECT_EQ(sub.GetObjectType(), OBJ_VAR);
        EXPECT_EQ(sub.GetDataType(), DT_UNSIGNED8);
        EXPECT_EQ(sub.GetAccessType(), ACCESS_RW);
        EXPECT_EQ(sub.GetLowLimit(), "NONE");
        EXPECT_EQ(sub.GetHighLimit(), "NONE");
        EXPECT_EQ(sub.GetDefaultValue(), "0x12");
        EXPECT_EQ(sub.GetValue(), "0x12");
        EXPECT_EQ(sub.GetPDOMapping(), 1u);
        EXPECT_EQ(sub.GetObjFlags(), 2u);
        EXPECT_EQ(sub.GetSub0Default(), 4);
        EXPECT_EQ(sub.IsCompactSub(), 1u);
        EXPECT_EQ(sub.GetOwner(), &dict);
        EXPECT_FALSE(sub.HasLinks());
        EXPECT_EQ(sub.GetCount(), 0u);
    }
    // Beyond the described count the sub-0 default follows the copy.
    EXPECT_EQ(CObjDictNode(*array, 6).GetSub0Default(), 6);

    // Copy 0 stays the object itself: an ARRAY named "Out" with its own limits, not marked
    // compact.
    CObjDictNode plain(*array, 0);
    EXPECT_EQ(plain.GetParameterName(), "Out");
    EXPECT_EQ(plain.GetSubIndex(), 0);
    EXPECT_EQ(plain.GetObjectType(), OBJ_ARRAY);
    EXPECT_EQ(plain.GetLowLimit(), "0x00");
    EXPECT_EQ(plain.GetHighLimit(), "0x7F");
    EXPECT_EQ(plain.IsCompactSub(), 0u);
}

TEST(SectionReader, SubZeroDescription)
{
    TestDictionary dict(DictFixture("objects.eds"));
    // The EDS file describes 0x1018 as a RECORD with SubNumber 5.
    auto identity = Read(dict, "0x1018");
    EXPECT_EQ(identity->GetObjectType(), OBJ_RECORD);
    EXPECT_EQ(identity->GetSubNumber(), 5);
    // ReadSubZero fills the sub-0 description from the object's sub-index 0 section: name, RO
    // access, default 4 and limits 1 to 4. HighestSub reads 4 as well.
    identity->ReadSubZero();
    EXPECT_EQ(identity->GetSub0Name(), "Number of entries");
    EXPECT_EQ(identity->GetSub0ObjectType(), OBJ_VAR);
    EXPECT_EQ(identity->GetSub0DataType(), DT_UNSIGNED8);
    EXPECT_EQ(identity->GetSub0AccessType(), ACCESS_RO);
    EXPECT_EQ(identity->GetSub0Default(), 4);
    EXPECT_EQ(identity->GetMaxSubIndex(), 4);
    EXPECT_EQ(identity->GetSub0LowLimit(), 1);
    EXPECT_EQ(identity->GetSub0HighLimit(), 4);

    // An object without sub-0 section gets the defaults.
    auto device = Read(dict, "0x1000");
    // Without a sub-0 section the defaults are "NrOfObjects", VAR, UNSIGNED8, read-write and high
    // limit 255.
    device->ReadSubZero();
    EXPECT_EQ(device->GetSub0Name(), "NrOfObjects");
    EXPECT_EQ(device->GetSub0ObjectType(), OBJ_VAR);
    EXPECT_EQ(device->GetSub0DataType(), DT_UNSIGNED8);
    EXPECT_EQ(device->GetSub0AccessType(), ACCESS_RW);
    EXPECT_EQ(device->GetSub0HighLimit(), 255);

    // Without an EDS file nothing is read.
    TestDictionary bare;
    auto entry = Read(bare, "0x1018");
    entry->ReadSubZero();
    EXPECT_EQ(entry->GetSub0Name(), "");
    EXPECT_EQ(entry->GetSub0AccessType(), -1);
}

TEST(SectionReader, PrefixedSection)
{
    TestDictionary dict(DictFixture("objects.eds"));
    // The prefix picks the section while the key stays 0x62000000, free of the prefix.
    auto entry = Read(dict, "0x6200", "M1FIXED");
    EXPECT_EQ(entry->GetKey(), 0x62000000u);
    EXPECT_EQ(entry->GetParameterName(), "Module output");
    EXPECT_EQ(entry->GetPDOMapping(), 1u);
}

TEST(SectionReader, DuplicateKeyInPrefixedSectionIsRejected)
{
    TestDictionary dict(DictFixture("objects.eds"));
    LogCapture log;
    try {
        // The prefixed 0x6000 section holds ParameterName more than once. The read throws
        // CCanException 502 after logging one message that names the key in capitals and then the
        // section.
        Read(dict, "0x6000", "M1FIXED");
        FAIL() << "accepted";
    } catch (const CCanException& e) {
        EXPECT_EQ(e.GetCode(), 502);
    }
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Duplicate entry PARAMETERNAME insection M1FIXED6000 ."});
}

TEST(SectionReader, RepeatedKeyIsFoundAsTheKeyListShowsIt)
{
    std::string many;
    // Forty distinct keys, K0 to K39, put the repeated k7 far down a long section.
    for (int i = 0; i < 40; ++i) many += "K" + std::to_string(i) + "=1\n";
    // Each case writes [2000sub1] with its body and reads the section the list names. Keys compare
    // without case and without surrounding blanks, and the message names the first key found a
    // second time, in capitals. In "B=1, A=1, a=2, b=2" that key is A, because a repeats before b
    // does.
    const struct {
        const char* what;
        std::string section;  // as the object list names it
        std::string body;     // the lines of [2000sub1]
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"a read key in another case", "2000SUB1", "ParameterName=a\nDataType=7\ndatatype=5\n",
         "Duplicate entry DATATYPE insection 2000SUB1 ."},
        {"a key no reader asks for", "2000SUB1", "ParameterName=a\nDenotation=x\nDENOTATION=y\n",
         "Duplicate entry DENOTATION insection 2000SUB1 ."},
        {"blanks around the name", "2000SUB1", " Count =1\nParameterName=a\ncount=2\n",
         "Duplicate entry COUNT insection 2000SUB1 ."},
        {"the first name seen twice is named", "2000SUB1", "B=1\nA=1\na=2\nb=2\n",
         "Duplicate entry A insection 2000SUB1 ."},
        {"a line without value counts", "2000SUB1", "ParameterName=a\nLowLimit\nLowLimit=3\n",
         "Duplicate entry LOWLIMIT insection 2000SUB1 ."},
        {"a long section", "2000SUB1", many + "ParameterName=a\nk7=2\n", "Duplicate entry K7 insection 2000SUB1 ."},
        // A name beyond ASCII sends the section to the full comparison of
        // every name; keys that differ only in case are still one key there.
        {"another case after a name beyond ASCII", "2000SUB1",
         "ParameterName=a\nGr\xC3\xB6\xC3\x9F" "e=1\nDataType=7\ndatatype=5\n",
         "Duplicate entry DATATYPE insection 2000SUB1 ."},
        // The key list ends at an empty name: what follows is not compared.
        {"names after an empty one", "2000SUB1", "ParameterName=a\n=x\nDataType=7\nDataType=5\n", nullptr},
        // The check reads the section as the list names it, [0x2000sub1]
        // here, while the values come from [2000sub1].
        {"list form with 0x", "0x2000sub1", "ParameterName=a\nDataType=7\nDataType=5\n", nullptr},
        {"no repeated key", "2000SUB1", "ParameterName=a\nDataType=7\nObjFlags=1\nObjectType=7\n", nullptr},
    };
    // One file path is rewritten for every case; ios::trunc drops the previous body.
    const std::string path = (ProcessTempDir() / "repeated_keys.eds").string();
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "[2000sub1]\n" << c.body;
        // The profile cache is cleared before each read so the rewritten file is parsed again. It
        // is cleared once more after the loop so later tests do not see this file.
        ProfileFile::ClearCache();
        TestDictionary dict(path);
        LogCapture log;
        // code stays 0 when the read throws nothing, which tells accepted sections from refused
        // ones below.
        int code = 0;
        try {
            Read(dict, c.section);
        } catch (const CCanException& e) {
            code = e.GetCode();
        }
        if (c.message == nullptr) {
            EXPECT_EQ(code, 0) << c.what;
            EXPECT_TRUE(log.Messages().empty()) << c.what;
        } else {
            EXPECT_EQ(code, 502) << c.what;
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.what;
        }
    }
    ProfileFile::ClearCache();
}

TEST(SectionReader, FirstLineOfEachKeyIsRead)
{
    const std::string path = (ProcessTempDir() / "first_lines.eds").string();
    // Key names are matched in any case and values lose surrounding blanks: "parametername = Speed
    // [rpm]" gives "Speed [rpm]", "  0x10  " gives "0x10", and DATATYPE=0x0007 gives
    // DT_UNSIGNED32.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "[2000]\nparametername = Speed [rpm]\nObjectType=7\nDATATYPE=0x0007\nAccessType=RWW\n"
           "DefaultValue\nLowLimit=___\nHighLimit=  0x10  \nPDOMapping=1\n"
           "[2001]\nParameterName=Other\nAccessType=\nDataType=abc\nPDOMapping=\n";
    ProfileFile::ClearCache();
    TestDictionary file(path);
    auto entry = Read(file, "2000");
    EXPECT_EQ(entry->GetParameterName(), "Speed [rpm]");
    EXPECT_EQ(entry->GetDataType(), DT_UNSIGNED32);
    EXPECT_EQ(entry->GetAccessType(), ACCESS_RWW);
    EXPECT_EQ(entry->GetDefaultValue(), "");  // a line without "=" has no value
    EXPECT_EQ(entry->GetLowLimit(), "");      // the absent marker
    EXPECT_EQ(entry->GetHighLimit(), "0x10");
    EXPECT_EQ(entry->GetPDOMapping(), 1u);
    auto other = Read(file, "2001");
    // An empty AccessType gives -1, not the ACCESS_RW used when the key is absent altogether.
    EXPECT_EQ(other->GetAccessType(), -1);  // empty is no access name
    EXPECT_EQ(other->GetDataType(), 0);     // a value that is no number reads as 0
    EXPECT_EQ(other->GetPDOMapping(), 0u);
    ProfileFile::ClearCache();
}

TEST(CreatedEntry, ValueInHexadecimalAndSubZeroDescription)
{
    TestDictionary dict;
    // The int value 255 is stored as the hexadecimal text "0xff", and the default stays empty
    // until it is set.
    CObjDictNode entry(0x1017, 0, "Producer heartbeat time", 255, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0, &dict);
    EXPECT_EQ(entry.GetValue(), "0xff");
    EXPECT_EQ(entry.GetDefaultValue(), "");
    EXPECT_EQ(entry.GetOwner(), &dict);
    // A created entry has a sub-0 description of its own: "NrOfObjects", VAR, INTEGER8,
    // read-write, high limit 127.
    EXPECT_EQ(entry.GetSub0Name(), "NrOfObjects");
    EXPECT_EQ(entry.GetSub0ObjectType(), OBJ_VAR);
    EXPECT_EQ(entry.GetSub0DataType(), DT_INTEGER8);
    EXPECT_EQ(entry.GetSub0AccessType(), ACCESS_RW);
    EXPECT_EQ(entry.GetSub0HighLimit(), 127);
    // -1 given as UNSIGNED32 prints with all 32 bits set, as "0xffffffff".
    EXPECT_EQ(CObjDictNode(0x1F81, 1, "Slave", -1, OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0, nullptr).GetValue(),
              "0xffffffff");

    // SetIntValue writes decimal text, unlike the constructor's hexadecimal: 0x80000000 becomes
    // "2147483648".
    entry.SetIntValue(0x80000000u);
    EXPECT_EQ(entry.GetValue(), "2147483648");
    entry.SetDefaultValue("500");
    // ResetToDefault copies the default text into the value.
    entry.ResetToDefault();
    EXPECT_EQ(entry.GetValue(), "500");
}

TEST(EntryQueries, ConfigObjectSelection)
{
    // Module marks an entry as a module parameter, and Mappable gives it PDO mapping 1.
    enum : unsigned { Module = 1, Mappable = 2 };
    const struct {
        WORD index;
        WORD sub;
        unsigned flags;
        BOOL master;
        BOOL networkMaster;
        BOOL includeMappable;
        BOOL expected;
    } cases[] = {
        {0x1F81, 5, 0, TRUE, TRUE, FALSE, TRUE},
        {0x1F81, 5, 0, FALSE, TRUE, FALSE, FALSE},
        {0x1F80, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x1017, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x1005, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x1014, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x100C, 0, 0, FALSE, TRUE, FALSE, TRUE},   // slave guarded by a master
        {0x100C, 0, 0, FALSE, FALSE, FALSE, FALSE}, // no master in the network
        {0x100D, 0, 0, TRUE, TRUE, FALSE, FALSE},   // the master itself
        {0x1400, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x19FF, 0, 0, FALSE, FALSE, FALSE, TRUE},
        {0x1400, 1, 0, FALSE, FALSE, FALSE, FALSE},
        {0x1600, 0, 0, FALSE, FALSE, FALSE, FALSE},
        {0x1000, 0, 0, TRUE, TRUE, TRUE, FALSE},
        {0x2000, 3, 0, FALSE, FALSE, FALSE, TRUE},
        {0x6200, 1, Mappable, FALSE, FALSE, FALSE, FALSE},
        {0x6200, 1, Mappable, FALSE, FALSE, TRUE, TRUE},
        {0x1000, 0, Module, FALSE, FALSE, FALSE, TRUE},  // module parameters always go
        {0x6200, 1, Module | Mappable, FALSE, FALSE, FALSE, TRUE},
        {0x1F81, 5, Module, FALSE, FALSE, FALSE, TRUE},
    };
    // 0x1F81 is chosen only when the entry's device is the master. 0x100C is chosen only when the
    // network has a master, and 0x100D is not chosen for the master itself. Sub-index 0 of 0x1400
    // and 0x19FF is chosen, but 0x1400 sub-index 1 and 0x1600 are not. A mappable 0x6200 needs
    // includeMappable, and a module parameter is chosen in every listed case.
    for (const auto& c : cases) {
        CObjDictNode entry(c.index, c.sub, "E", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, (c.flags & Mappable) ? 1 : 0,
                           nullptr);
        if (c.flags & Module) entry.SetModuleParamFlag();
        EXPECT_EQ(entry.IsConfigObject(c.master, c.networkMaster, c.includeMappable), c.expected)
            << std::hex << c.index << " sub " << c.sub << " flags " << c.flags << " master " << c.master
            << " network " << c.networkMaster << " mappable " << c.includeMappable;
    }
}

TEST(EntryQueries, WritableAndMappableByAccess)
{
    const struct {
        int access;
        BOOL holderWritable;
        BOOL entryWritable;
        BOOL tx;
        BOOL rx;
    } cases[] = {
        {ACCESS_RW, TRUE, TRUE, TRUE, TRUE},     {ACCESS_WO, TRUE, TRUE, FALSE, TRUE},
        {ACCESS_RO, FALSE, FALSE, TRUE, FALSE},  {ACCESS_CONST, FALSE, FALSE, TRUE, FALSE},
        {ACCESS_RWR, TRUE, FALSE, TRUE, FALSE},  {ACCESS_RWW, TRUE, TRUE, FALSE, TRUE},
        {ACCESS_UNSET, FALSE, FALSE, FALSE, FALSE},
    };
    // With mapping 1, Tx mapping holds for RW, RO, CONST and RWR, and Rx mapping holds for RW, WO
    // and RWW. IsWritable() and IsWritable(FALSE) differ only for RWR, which is writable under the
    // first and not the second. UNSET gives no on all four.
    for (const auto& c : cases) {
        CObjDictNode entry(0x6000, 1, "E", 0, OBJ_VAR, DT_UNSIGNED8, c.access, 1, nullptr);
        EXPECT_EQ(entry.IsWritable(), c.holderWritable) << c.access;
        EXPECT_EQ(entry.IsWritable(FALSE), c.entryWritable) << c.access;
        EXPECT_EQ(entry.IsTxMappable(), c.tx) << c.access;
        EXPECT_EQ(entry.IsRxMappable(), c.rx) << c.access;
        // Mapping 0 turns both mapping answers off, whatever the access.
        entry.SetPDOMapping(0);
        EXPECT_FALSE(entry.IsTxMappable());
        EXPECT_FALSE(entry.IsRxMappable());
    }
    // The sub-0 description of a created entry is read-write.
    CObjDictNode ro(0x6000, 0, "E", 0, OBJ_ARRAY, DT_UNSIGNED8, ACCESS_RO, 0, nullptr);
    // FALSE judges the entry's own RO access, while TRUE judges its sub-0 description.
    EXPECT_FALSE(ro.IsWritable(FALSE));
    EXPECT_TRUE(ro.IsWritable(TRUE));
}

TEST(EntryQueries, CompoundAndBitSize)
{
    const struct {
        int objectType;
        WORD sub;
        BOOL compound;
        BOOL main;
    } cases[] = {
        {OBJ_VAR, 0, FALSE, FALSE},   {OBJ_ARRAY, 0, TRUE, TRUE},   {OBJ_RECORD, 0, TRUE, TRUE},
        {OBJ_DEFSTRUCT, 0, TRUE, TRUE}, {OBJ_RECORD, 1, TRUE, FALSE}, {OBJ_DOMAIN, 0, FALSE, FALSE},
    };
    // ARRAY, RECORD and DEFSTRUCT are compound at any sub-index, but only sub-index 0 is the
    // compound main. VAR and DOMAIN are neither.
    for (const auto& c : cases) {
        CObjDictNode entry(0x2000, c.sub, "E", 0, c.objectType, DT_UNSIGNED8, ACCESS_RW, 0, nullptr);
        EXPECT_EQ(entry.IsCompound(), c.compound) << c.objectType;
        EXPECT_EQ(entry.IsCompoundMain(), c.main) << c.objectType;
    }
    // UNSIGNED32 gives 32 bits, while a string type and a default-built entry both give
    // NO_BIT_SIZE.
    EXPECT_EQ(CObjDictNode(0x2000, 0, "E", 0, OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0, nullptr).GetBitSize(), 32);
    EXPECT_EQ(CObjDictNode(0x2000, 0, "E", 0, OBJ_VAR, DT_VISIBLE_STRING, ACCESS_RW, 0, nullptr).GetBitSize(),
              NO_BIT_SIZE);
    EXPECT_EQ(CObjDictNode().GetBitSize(), NO_BIT_SIZE);
}

TEST(EntryDescription, Texts)
{
    std::string text;
    CObjDictNode plain(0x2000, 1, "Speed", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, nullptr);
    // Each call replaces the text: the name, a blank line, then object type, data type and access
    // on tab-aligned lines.
    plain.GetDescription(text, FALSE);
    EXPECT_EQ(text, "Speed\n\nObject type:\tVar\nData type:\tUInt8\nAccess:\t\tReadWrite\n\n");

    CObjDictNode full(0x2000, 2, "Level", 0, OBJ_VAR, DT_INTEGER16, ACCESS_RO, 1, nullptr);
    full.SetDefaultValue("5");
    full.SetLowLimit("-10");
    full.SetHighLimit("10");
    full.GetDescription(text, FALSE);
    // The ",PDOMapping: TRUE" line appears here because mapping is 1, and the default and limit
    // lines appear because they were set.
    EXPECT_EQ(text,
              "Level\n\nObject type:\tVar\nData type:\tInt16\nAccess:\t\tReadOnly\n,PDOMapping: TRUE\n"
              "Default:\t\t5\nLow limit:\t-10\nHigh limit:\t10\n");

    // TRUE describes the sub-0 entry instead, as "NrOfObjects" with type Uint8 and access
    // ReadOnly.
    full.GetDescription(text, TRUE);
    EXPECT_EQ(text, "NrOfObjects\n\nObject type:\tVar\nDataType:\tUint8\nAccess:\tReadOnly\n");
}

TEST(EntryProperties, ListsByWritability)
{
    auto ids = [](const std::vector<CPropertyBase*>& list) {
        std::vector<int> result;
        for (const CPropertyBase* p : list) result.push_back(p->GetId());
        return result;
    };
    const std::vector<int> types{PROP_OBJECT_TYPE, PROP_DATA_TYPE, PROP_ACCESS_TYPE};
    const std::vector<int> values{PROP_LOW_LIMIT, PROP_HIGH_LIMIT, PROP_DEFAULT_VALUE, PROP_VALUE};
    std::vector<int> all = types;
    all.insert(all.end(), values.begin(), values.end());

    // RW and RWR count as writable here: FALSE lists only the three type properties and TRUE lists
    // the four value properties. RO and CONST list all seven under FALSE and none under TRUE.
    for (const int access : {ACCESS_RW, ACCESS_RWR, ACCESS_RO, ACCESS_CONST}) {
        const bool writable = access == ACCESS_RW || access == ACCESS_RWR;
        CObjDictNode entry(0x2000, 1, "E", 0, OBJ_VAR, DT_UNSIGNED8, access, 0, nullptr);
        std::vector<CPropertyBase*> shown, editable;
        entry.GetPropertyList(shown, FALSE);
        entry.GetPropertyList(editable, TRUE);
        EXPECT_EQ(ids(shown), writable ? types : all) << access;
        EXPECT_EQ(ids(editable), writable ? values : std::vector<int>{}) << access;
    }
}

TEST(EntryProperties, CaptionsTextsAndClones)
{
    CObjDictNode entry(0x2000, 1, "Speed", 16, OBJ_VAR, DT_UNSIGNED16, ACCESS_RWW, 0, nullptr);
    std::vector<CPropertyBase*> list;
    // Both calls append to one list. RWW counts as writable, so the list gets three type
    // properties, then four value properties, seven in all.
    entry.GetPropertyList(list, FALSE);
    entry.GetPropertyList(list, TRUE);
    ASSERT_EQ(list.size(), 7u);
    const char* names[] = {"Object type", "Data type", "Access", "Low limit", "High limit", "Default", "Value"};
    // Limits and default are empty for a created entry, the value 16 shows as "0x10", and RWW is
    // captioned "RW Process output".
    const char* texts[] = {"Var", "UInt16", "RW Process output", "", "", "", "0x10"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->GetName(), names[i]) << i;
        EXPECT_EQ(list[i]->GetText(), texts[i]) << i;
        EXPECT_STREQ(list[i]->GetValueText(), texts[i]) << i;
        // Each clone comes back non-null and keeps the id and text of its source.
        std::unique_ptr<CPropertyBase> clone = list[i]->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetId(), list[i]->GetId());
        EXPECT_EQ(clone->GetText(), texts[i]);
    }
    // The name has no caption: it is shown by its value.
    const CTextProperty name(PROP_PARAMETER_NAME, "Speed");
    EXPECT_EQ(name.GetName(), "Speed");
    // A bare CPropertyBase has empty text, and its Clone gives nullptr.
    const CPropertyBase base(PROP_VALUE);
    EXPECT_EQ(base.GetText(), "");
    EXPECT_EQ(base.Clone(), nullptr);
}

}  // namespace
