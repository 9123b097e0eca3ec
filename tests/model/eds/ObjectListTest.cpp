// The object lists: announced counts, compact sub-objects and sub-object
// sections.
#include <gtest/gtest.h>

#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

namespace {

// Builds an object section with fixed type, data type, access, default and mapping keys; extra is
// appended after PDOMapping so a caller can add keys such as CompactSubObj.
std::string Var(const std::string& section, const std::string& name, const std::string& extra = {})
{
    // Because PDOMapping=1 is fixed here, every entry built from this text carries the mapping
    // flag that the compact tests check on the copies.
    return "[" + section + "]\nParameterName=" + name +
           "\nObjectType=0x7\nDataType=0x0007\nAccessType=rw\nDefaultValue=0\nPDOMapping=1\n" + extra;
}

// MinimalEds with its optional list replaced.
std::string WithOptional(const std::string& list, const std::string& sections)
{
    // MinimalEds must contain the exact text searched for below, or find returns npos and replace
    // throws std::out_of_range.
    std::string t = MinimalEds(sections);
    // 37 is the length of "[OptionalObjects]\nSupportedObjects=0\n" (17 + 1 + 18 + 1); an empty
    // list removes the section entirely.
    t.replace(t.find("[OptionalObjects]\nSupportedObjects=0\n"), 37, list);
    return t;
}

}  // namespace

// An announced count below the number of keys does not limit the read, while a count above it, a
// missing count or a missing list each fail the import with the same message.
TEST(ObjectList, AnnouncedCountAgainstTheListedKeys)
{
    // code is the expected import result, problems the expected logged messages, entries the
    // expected device.size() after the import.
    struct Case {
        const char* name;
        std::string list;
        int code;
        std::vector<std::string> problems;
        size_t entries;
    };
    // Both objects always exist as sections; only the list text decides whether they are read.
    const std::string objects = Var("2000", "A") + Var("2001", "B");
    // With entries 3, the two listed objects plus one entry from the minimal file are present;
    // every failing case leaves the device with no entries at all.
    const Case cases[] = {
        {"count smaller than the keys: all are read", "[OptionalObjects]\nSupportedObjects=1\n1=0x2000\n2=0x2001\n", 0,
         {}, 3},
        {"count equal", "[OptionalObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n", 0, {}, 3},
        {"count larger", "[OptionalObjects]\nSupportedObjects=3\n1=0x2000\n2=0x2001\n", 502,
         {"Entry SUPPORTEDOBJECTS in section OptionalObjects not found."}, 0},
        {"count missing", "[OptionalObjects]\n1=0x2000\n", 502,
         {"Entry SUPPORTEDOBJECTS in section OptionalObjects not found."}, 0},
        {"list missing", "", 502, {"Entry SUPPORTEDOBJECTS in section OptionalObjects not found."}, 0},
    };
    // Each case gets its own LogCapture and device, so messages and entries of one case never
    // reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CCanDevice device;
        // The result must match whether or not any entry was built.
        EXPECT_EQ(ImportCode(device, WriteEds(WithOptional(c.list, objects))), c.code);
        EXPECT_EQ(Problems(log), c.problems);
        EXPECT_EQ(device.size(), c.entries);
    }
}

// A missing manufacturer list is only logged and the import returns 0, unlike a missing optional
// list.
TEST(ObjectList, MissingManufacturerListIsReportedAndTheImportGoesOn)
{
    std::string text = MinimalEds();
    // 41 is the length of "[ManufacturerObjects]\nSupportedObjects=0\n" (21 + 1 + 18 + 1).
    text.replace(text.find("[ManufacturerObjects]\nSupportedObjects=0\n"), 41, "");
    LogCapture log;
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    EXPECT_EQ(Problems(log),
              (std::vector<std::string>{"Entry SUPPORTEDOBJECTS in section ManufacturerObjects not found."}));

    // A count above the keys rejects the manufacturer list too.
    std::string over = MinimalEds();
    // The count 1 is announced with no key lines, so it exceeds the zero keys present.
    over.replace(over.find("[ManufacturerObjects]\nSupportedObjects=0\n"), 41,
                 "[ManufacturerObjects]\nSupportedObjects=1\n");
    // A second LogCapture keeps the first import's message out of this check.
    LogCapture log2;
    CCanDevice other;
    EXPECT_EQ(ImportCode(other, WriteEds(over)), 502);
    EXPECT_EQ(Problems(log2),
              (std::vector<std::string>{"Entry SUPPORTEDOBJECTS in section ManufacturerObjects not found."}));
}

// CompactSubObj=4 builds sub-indices 1 to 4 named after the object with a suffix; the object
// itself is left without the mapping flag.
TEST(ObjectList, CompactSubObjectsAreBuiltAndTakeTheMappingFlag)
{
    const std::string text = WithOptional("[OptionalObjects]\nSupportedObjects=1\n1=0x6000\n",
                                          "[6000]\nParameterName=Inputs\nObjectType=0x8\nDataType=0x0005\n"
                                          "AccessType=ro\nDefaultValue=0\nPDOMapping=1\nCompactSubObj=4\n"
                                          "LowLimit=0\nHighLimit=255\n");
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    const CObjDictNode* object = device.FindNode(0x6000, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPDOMapping(), 0u);
    // 5 is the four compact entries plus sub-index 0.
    EXPECT_EQ(object->GetSubNumber(), 5);
    for (WORD sub = 1; sub <= 4; ++sub) {
        const CObjDictNode* e = device.FindNode(0x6000, sub);
        ASSERT_NE(e, nullptr) << sub;
        EXPECT_EQ(e->GetParameterName(), "Inputs_" + std::to_string(sub));
        EXPECT_EQ(e->GetPDOMapping(), 1u);
        // The written LowLimit=0 is not copied onto the compact entries, which report "NONE".
        EXPECT_EQ(e->GetLowLimit(), "NONE");
    }
    // No entry exists beyond the compact count.
    EXPECT_EQ(device.FindNode(0x6000, 5), nullptr);
}

// Sections named index plus "sub" plus number fill sub-index 0 and the sub-entries of an object,
// and each one is consumed once read.
TEST(ObjectList, SubObjectSectionsDescribeSubIndexZeroAndTheSubEntries)
{
    std::string sections = "[1018]\nParameterName=Identity\nObjectType=0x9\nSubNumber=5\n"
                           "[1018sub0]\nParameterName=Number of entries\nObjectType=0x7\nDataType=0x0005\n"
                           "AccessType=ro\nDefaultValue=4\n";
    // Adds the sections 1018sub1 to 1018sub4, each with its own name.
    for (int i = 1; i <= 4; ++i) sections += Var("1018sub" + std::to_string(i), "Id " + std::to_string(i));
    // Written with the prefix, this one is not a sub-object section of 0x1018.
    sections += Var("0x1018sub5", "Prefixed");
    const std::string text = WithOptional("[OptionalObjects]\nSupportedObjects=1\n1=0x1018\n", sections);

    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    const CObjDictNode* object = device.FindNode(0x1018, 0);
    ASSERT_NE(object, nullptr);
    // Name and access of sub-index 0 come from [1018sub0]; MaxSubIndex 4 comes from its
    // DefaultValue, while SubNumber 5 comes from the parent section.
    EXPECT_EQ(object->GetSub0Name(), "Number of entries");
    EXPECT_EQ(object->GetSub0AccessType(), ACCESS_RO);
    EXPECT_EQ(object->GetMaxSubIndex(), 4);
    EXPECT_EQ(object->GetSubNumber(), 5);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(device.FindNode(0x1018, static_cast<WORD>(i)), nullptr) << i;
        EXPECT_EQ(device.FindNode(0x1018, static_cast<WORD>(i))->GetParameterName(), "Id " + std::to_string(i));
    }
    EXPECT_EQ(device.FindNode(0x1018, 5), nullptr);
    // Section names are kept in upper case; the read sections are removed from the list, while the
    // prefixed one stays as an unread name.
    for (const char* name : {"1018", "1018SUB0", "1018SUB1", "1018SUB4"}) {
        EXPECT_EQ(device.GetSectionNames().count(name), 0u) << name;
    }
    EXPECT_EQ(device.GetSectionNames().count("0X1018SUB5"), 1u);
}

// The import still returns 0, the refused entry is absent, and the next listed object 0x2001 is
// still read.
TEST(ObjectList, ARefusedEntryIsNotUsedAfterwards)
{
    // Sub-index 0x1FF cannot be added; the dictionary deletes the entry and
    // the list reader must leave it alone (a use after free under ASan).
    const std::string text = WithOptional("[OptionalObjects]\nSupportedObjects=2\n1=2000SUB1FF\n2=0x2001\n",
                                          Var("2000sub1FF", "Too far", "CompactSubObj=3\n") + Var("2001", "B"));
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    EXPECT_EQ(device.FindNode(0x2000, 0x1FF), nullptr);
    EXPECT_NE(device.FindNode(0x2001, 0), nullptr);
}

// All three copies must exist with suffixed names, even though making copy 1 removes the listed
// entry they are copied from.
TEST(ObjectList, ACompactSubObjectThatReplacesTheListedEntryEndsItsUse)
{
    // A listed sub-object with a compact description: its own sub-index is
    // among the compact ones, so building that copy deletes the listed entry
    // while the remaining copies are still to be made from it.
    const std::string text = WithOptional("[OptionalObjects]\nSupportedObjects=1\n1=2000SUB1\n",
                                          Var("2000sub1", "Channel", "CompactSubObj=3\n"));
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    for (WORD sub = 1; sub <= 3; ++sub) {
        const CObjDictNode* e = device.FindNode(0x2000, sub);
        ASSERT_NE(e, nullptr) << sub;
        EXPECT_EQ(e->GetParameterName(), "Channel_" + std::to_string(sub));
        // The copies carry the mapping flag of the description.
        EXPECT_EQ(e->GetPDOMapping(), 1u) << sub;
    }
}
