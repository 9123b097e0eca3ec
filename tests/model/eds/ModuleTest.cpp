// [SupportedModules] and the sections of each module.
#include <gtest/gtest.h>

#include <chrono>

#include "EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

// modular.eds must import while logging two problems, an unused COLOUR key in M1ModuleInfo and a
// missing LINE2 in M2Comments, neither of which stops the import.
TEST(Modules, ReadTheModuleSectionsAndTheHeader)
{
    LogCapture log;
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, FixtureEds("modular.eds")), 0);
    EXPECT_EQ(Problems(log), (std::vector<std::string>{"Unknown or not used entry COLOUR in section M1ModuleInfo .",
                                                       "Entry LINE2 in section M2Comments not found."}));

    const GsdInfo gsd = device.GetGsdInfo();
    EXPECT_EQ(gsd.GSDFileName, "modular");
    EXPECT_EQ(gsd.PrmEntry, 0x3000);
    EXPECT_EQ(gsd.PrmOffset, 2);
    // PrmEntry 0x3000 shifted into the upper 16 bits gives the key 0x30000000, the same layout as
    // the module object keys 0x21000000 and 0x60000000 used below.
    EXPECT_EQ(gsd.GetPrmEntryKey(), 0x30000000u);

    ASSERT_EQ(device.GetModules().size(), 2u);
    // Modules are looked up by module number starting at 1, and module 1 sits in slot 0.
    const CCanModule& m1 = *device.GetModules().at(1);
    EXPECT_EQ(m1.GetModuleNo(), 1);
    EXPECT_EQ(m1.GetSlot(), 0);
    EXPECT_EQ(m1.GetProductName(), "DI8");
    EXPECT_EQ(m1.GetProductVersion(), 2);  // low 8 bits of 0x102
    EXPECT_EQ(m1.GetProductRevision(), 3);
    EXPECT_EQ(m1.GetOrderCode(), "DI-8");
    EXPECT_EQ(m1.GetComments(), (std::map<WORD, std::string>{{1, "Eight inputs."}, {2, "Filter 3 ms."}}));

    const CCanModule& m2 = *device.GetModules().at(2);
    EXPECT_EQ(m2.GetComments(), (std::map<WORD, std::string>{{1, "Eight outputs."}}));
    EXPECT_TRUE(m2.GetFixedObjects().empty());
    EXPECT_TRUE(m2.GetSubExtends().empty());
}

// Fixed objects are keyed with the index in the upper 16 bits. Their owner is the device, yet
// FindNode cannot reach them, so they stay outside the device's own dictionary.
TEST(Modules, ObjectsOfAModuleAndTheObjectsTheyExtend)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, FixtureEds("modular.eds")), 0);
    const CCanModule& m1 = *device.GetModules().at(1);

    ASSERT_EQ(m1.GetFixedObjects().size(), 1u);
    const CObjDictNode& fixed = *m1.GetFixedObjects().at(0x21000000);
    EXPECT_EQ(fixed.GetParameterName(), "Filter time");
    EXPECT_EQ(fixed.GetValue(), "3");
    EXPECT_EQ(fixed.GetOwner(), static_cast<ObjectDictionary*>(&device));
    EXPECT_EQ(device.FindNode(0x2100, 0), nullptr);  // module objects are not in the dictionary

    ASSERT_EQ(m1.GetSubExtends().size(), 1u);
    const CObjDictNode& ext = *m1.GetSubExtends().at(0x60000000);
    EXPECT_EQ(ext.GetParameterName(), "Input");
    // The extending object replaces the device's sub-objects of 0x6000, and it has a count of 1.
    EXPECT_EQ(ext.GetCount(), 1u);

    // The device's own sub-objects of 0x6000 are gone, sub-index 0 is
    // flagged, and the mapping entry that mapped 0x6000 went with them.
    const CObjDictNode* object = device.FindNode(0x6000, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsSubExtended());
    EXPECT_EQ(object->GetSubNumber(), 1);
    EXPECT_EQ(object->GetSub0Default(), 0);
    EXPECT_EQ(device.FindNode(0x6000, 1), nullptr);
    EXPECT_EQ(device.FindNode(0x6000, 2), nullptr);
    EXPECT_EQ(device.FindNode(0x1600, 1), nullptr);
    ASSERT_NE(device.FindNode(0x1600, 2), nullptr);
    // Only the mapping entry that referred to 0x6000 is removed; entry 2 keeps its value.
    EXPECT_EQ(device.FindNode(0x1600, 2)->GetValue(), "0x10000020");
}

// ClearSubExtended on an array built from CompactSubObj=4 must also remove the four generated
// sub-objects, leaving sub-index 0 with SubNumber 1 and the extended flag.
TEST(Modules, ClearSubExtendedAlsoEmptiesACompactArray)
{
    std::string text = MinimalEds();
    // 37 is the length of the searched text (17 + 1 + 18 + 1), so exactly the empty optional list
    // is swapped for one naming 0x6200.
    text.replace(text.find("[OptionalObjects]\nSupportedObjects=0\n"), 37,
                 "[OptionalObjects]\nSupportedObjects=1\n1=0x6200\n[6200]\nParameterName=Outputs\nObjectType=0x8\n"
                 "DataType=0x0005\nAccessType=rw\nDefaultValue=0\nPDOMapping=1\nCompactSubObj=4\n");
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, WriteEds(text)), 0);
    ASSERT_NE(device.FindNode(0x6200, 4), nullptr);
    device.ClearSubExtended(0x6200);
    for (WORD sub = 1; sub <= 4; ++sub) EXPECT_EQ(device.FindNode(0x6200, sub), nullptr) << sub;
    EXPECT_EQ(device.FindNode(0x6200, 0)->GetSubNumber(), 1);
    EXPECT_TRUE(device.FindNode(0x6200, 0)->IsSubExtended());
}

// Each case leaves out one required entry of the module sections. The import fails with 502, logs
// only that entry, and keeps no module.
TEST(Modules, MissingRequiredEntriesRejectTheFile)
{
    struct Case {
        const char* name;
        std::string sections;
        std::string message;
    };
    // head announces one module, so M1ModuleInfo and M1Comments are then read for it.
    const std::string head = "[SupportedModules]\nNrOfEntries=1\n";
    const Case cases[] = {
        {"no NrOfEntries", "[SupportedModules]\nGSDFileName=x\n",
         "Entry NROFENTRIES in section SupportedModules not found."},
        {"no product name", head + "[M1ModuleInfo]\nOrderCode=1\n[M1Comments]\nLines=0\n",
         "Entry PRODUCTNAME in section M1ModuleInfo not found."},
        {"no comment lines", head + "[M1ModuleInfo]\nProductName=A\n",
         "Entry LINES in section M1Comments not found."},
        {"objects without count", head + "[M1ModuleInfo]\nProductName=A\n[M1Comments]\nLines=0\n"
                                         "[M1FixedObjects]\n1=0x2000\n",
         "Entry NROFENTRIES in section M1FixedObjects not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CCanDevice device;
        EXPECT_EQ(ImportCode(device, WriteEds(MinimalEds(c.sections))), 502);
        EXPECT_EQ(Problems(log), (std::vector<std::string>{c.message}));
        EXPECT_TRUE(device.GetModules().empty());
    }
}

TEST(Modules, ALineCountBeyondTheSectionIsReportedOnceForTheFirstMissingLine)
{
    struct Case {
        const char* name;
        std::string comments;
        std::map<WORD, std::string> read;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"huge count, one line", "Lines=2000000000\nLine1=x\n", {{1, "x"}},
         {"Entry LINE2 in section M1Comments not found."}},
        {"gap", "Lines=4\nLine1=a\nLine3=c\nLine4=d\n", {{1, "a"}, {3, "c"}, {4, "d"}},
         {"Entry LINE2 in section M1Comments not found."}},
        {"lines past the count are left over", "Lines=1\nLine1=a\nLine2=b\n", {{1, "a"}},
         {"Unknown or not used entry LINE2 in section M1Comments ."}},
        {"a leading zero is not the line", "Lines=1\nLine01=a\n", {},
         {"Entry LINE1 in section M1Comments not found.", "Unknown or not used entry LINE01 in section M1Comments ."}},
        {"all there", "Lines=2\nLine2=b\nLine1=a\n", {{1, "a"}, {2, "b"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sections =
            "[SupportedModules]\nNrOfEntries=1\n[M1ModuleInfo]\nProductName=A\n[M1Comments]\n" + c.comments;
        LogCapture log;
        CCanDevice device;
        ASSERT_EQ(ImportCode(device, WriteEds(MinimalEds(sections))), 0);
        EXPECT_EQ(Problems(log), c.problems);
        ASSERT_EQ(device.GetModules().size(), 1u);
        EXPECT_EQ(device.GetModules().begin()->second->GetComments(), c.read);
    }
}

// comment_lines.eds must give exactly one LINE1-not-found row for each of its ten modules, and the
// import must finish within the one-second bound.
TEST(Modules, TenModulesAnnouncingEveryCommentLineImportQuickly)
{
    LogCapture log;
    CCanDevice device;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ImportCode(device, FixtureEds("comment_lines.eds")), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::vector<std::string> expected;
    for (int m = 1; m <= 10; ++m) expected.push_back("Entry LINE1 in section M" + std::to_string(m) + "Comments not found.");
    EXPECT_EQ(Problems(log), expected);
    EXPECT_EQ(device.GetModules().size(), 10u);
    // Reading every announced line took seconds; what the file holds takes
    // milliseconds, even in an instrumented build.
    EXPECT_LT(elapsed, std::chrono::seconds(1));
}

// A copy shares its source's fixed and sub-extend entries by pointer and copies the product name,
// but starts without comments; SetSlot on the copy leaves its previous slot at 0.
TEST(Modules, CopiesShareTheEntriesOfTheirSource)
{
    CCanDevice device;
    ASSERT_EQ(ImportCode(device, FixtureEds("modular.eds")), 0);
    const CCanModule& source = *device.GetModules().at(1);
    const CObjDictNode* fixed = source.GetFixedObjects().at(0x21000000).get();
    {
        CCanModule copy(source);
        EXPECT_EQ(copy.GetFixedObjects().at(0x21000000).get(), fixed);
        EXPECT_EQ(copy.GetProductName(), "DI8");
        EXPECT_TRUE(copy.GetComments().empty());
        copy.SetSlot(3);
        EXPECT_EQ(copy.GetSlot(), 3);
        EXPECT_EQ(copy.GetPreviousSlot(), 0);
    }
    // The copy is gone; the source's entries are still whole (ASan checks).
    EXPECT_EQ(source.GetFixedObjects().at(0x21000000)->GetParameterName(), "Filter time");
    {
        auto outlives = std::make_unique<CCanModule>(source);
        // The copy holds shared entries, so they must stay valid after ReloadEds discards the
        // device's modules in favour of another file's.
        device.ReloadEds(SampleEds("TARN_DIO16.eds"));  // the source module is deleted
        EXPECT_EQ(outlives->GetSubExtends().at(0x60000000)->GetParameterName(), "Input");
    }
}
