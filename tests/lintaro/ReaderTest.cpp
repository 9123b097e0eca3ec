// The module description reader: header keywords, text lists, parameter
// definitions and modules, on the fixture and on small files written here.
#include <gtest/gtest.h>

#include <filesystem>

#include "LintaroTestModel.h"

namespace {

std::string Text(CParamText* list, std::uint32_t index)
{
    const std::string* text = list ? list->GetText(index) : nullptr;
    return text ? *text : std::string("<none>");
}

// A missing module yields the single byte 0xEE. That differs from the empty bytes a module without
// bytes gives, so a wrong name fails the comparison.
Bytes ModuleBytes(TestModel& model, const std::string& name)
{
    CModule* module = model.Module(name);
    return module ? module->GetBytes() : Bytes{0xEE};
}

TEST(GsdReader, FixtureHeader)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    // FileRead is 1 once the file was read; the refused and unreadable cases below expect 0.
    ASSERT_EQ(model.FileRead(), 1);
    const ModuleFileHeader& h = model.Header();
    EXPECT_EQ(h.gsdRevision, 2);
    EXPECT_EQ(h.vendorName, "Tarn; Test Devices");
    EXPECT_EQ(h.modelName, "IO Block 8");
    EXPECT_EQ(h.revision, "V1.2");
    EXPECT_EQ(h.identNumber, 171);
    EXPECT_EQ(h.hardwareRelease, "HW 3");
    EXPECT_EQ(h.softwareRelease, "SW 4");
    EXPECT_EQ(h.orderNumber, "TT-100");
    EXPECT_EQ(h.supp9_6, 1);
    EXPECT_EQ(h.maxTsdr9_6, 60);
    EXPECT_EQ(h.maxModule, 8);  // "010" is octal
    EXPECT_EQ(h.modularStation, 1);
    EXPECT_EQ(h.slaveFamily, "3@IO");
    EXPECT_EQ(h.maxUserPrmDataLen, 32);
    EXPECT_EQ(h.implementationType, "SPC3");  // after leading blanks
    EXPECT_EQ(h.maxTsdr12M, 0);
    EXPECT_EQ(h.bitmapDevice, "");
    // 17 header lines, each counted once, from 52.
    EXPECT_EQ(model.KeywordCount(), 35);
}

TEST(GsdReader, FixtureTextLists)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    EXPECT_EQ(model.TextListCount(), 2u);
    CParamText* onOff = model.TextList(3);
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->id(), 3);
    // List 3 holds two texts, at indices 0 and 1.
    EXPECT_EQ(onOff->GetTexts().GetCount(), 2u);
    EXPECT_EQ(Text(onOff, 0), "off");
    EXPECT_EQ(Text(onOff, 1), "on");

    CParamText* ranges = model.TextList(4);
    ASSERT_NE(ranges, nullptr);
    EXPECT_EQ(ranges->GetTexts().GetCount(), 4u);
    EXPECT_EQ(Text(ranges, 0), "Range 0..10 V; unipolar");
    // The word EndPrmText inside quotes at index 2 leaves list 4 open, since index 3 still follows
    // it.
    EXPECT_EQ(Text(ranges, 2), "EndPrmText is only a word here");
    EXPECT_EQ(Text(ranges, 3), "Range -10..10 V");
}

TEST(GsdReader, FixtureParameterDefinitions)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    // Six definitions, ids 2 to 7.
    EXPECT_EQ(model.ParameterCount(), 6u);

    struct Expected {
        int id;
        const char* name;
        MOD_DATA_TYPE type;
        int def, min, max, bitFrom, bitTo, textRef;
    };
    // For a Bit, bitTo is one above bitFrom (Diagnosis: 3 and 4). A BitArea keeps both ends as
    // written (Mode: 4 and 7). Whole-byte types hold -1 in both, and a textRef of -1 means no text
    // list.
    const Expected table[] = {
        {2, "Mode", MOD_BITAREA, 0, 0, 15, 4, 7, -1},
        {3, "Diagnosis", MOD_BIT, 1, 0, 1, 3, 4, 3},
        {4, "Range", MOD_BITAREA, 0, 0, 3, 0, 1, 4},
        {5, "Filter time", MOD_UNSIGNED16, 100, 10, 1000, -1, -1, -1},
        {6, "Offset", MOD_SIGNED8, 0, -128, 127, -1, -1, -1},
        {7, "Gain", MOD_UNSIGNED8, 10, 0, 100, -1, -1, -1},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        CParameter* p = model.Param(e.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetId(), e.id);
        EXPECT_EQ(p->GetName(), e.name);
        EXPECT_EQ(p->GetType(), e.type);
        EXPECT_EQ(p->GetDefValue(), e.def);
        // A definition's value starts at its default.
        EXPECT_EQ(p->GetValue(), e.def);
        EXPECT_EQ(p->GetMin(), e.min);
        EXPECT_EQ(p->GetMax(), e.max);
        EXPECT_EQ(p->GetBitFrom(), e.bitFrom);
        EXPECT_EQ(p->GetBitTo(), e.bitTo);
        EXPECT_EQ(p->GetTextRef(), e.textRef);
        // Each of these has a min-max range in its type line, so HasLimits holds.
        EXPECT_TRUE(p->HasLimits());
    }
}

TEST(GsdReader, FixtureModules)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    ASSERT_EQ(model.ModuleCount(), 4u);
    std::vector<std::string> names;
    for (CModule* m : model.Modules()) names.push_back(m->GetName());
    // Modules keep file order.
    EXPECT_EQ(names, (std::vector<std::string>{"DI 8", "DI 8 Diag", "AI 2", "DO 8"}));

    EXPECT_EQ(ModuleBytes(model, "DI 8"), (Bytes{1, 2, 0, 0}));
    // The constant line goes on over a backslash.
    EXPECT_EQ(ModuleBytes(model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));
    // A constant line may come before the length line and names its offset.
    EXPECT_EQ(ModuleBytes(model, "AI 2"), (Bytes{0x07, 0x00, 0x41, 0x42, 0, 0, 0}));
    // DO 8 yields an empty byte list rather than the 0xEE marker, so the module exists but holds
    // no bytes.
    EXPECT_TRUE(ModuleBytes(model, "DO 8").empty());

    CModule* diag = model.Module("DI 8 Diag");
    ASSERT_NE(diag, nullptr);
    // GetIndex counts modules from 0 in file order, so the second module is 1.
    EXPECT_EQ(diag->GetIndex(), 1);
    EXPECT_EQ(diag->GetDataLen(), 8);
    EXPECT_EQ(diag->GetRefCount(), 5);
    // Each reference is keyed from 1 in the order of its lines and stores offset * 65536 +
    // definition id. Reference 4, for one, names definition 5 at offset 3.
    const std::pair<int, std::uint32_t> refs[] = {
        {1, 0u * 65536 + 2}, {2, 2u * 65536 + 2}, {3, 2u * 65536 + 3}, {4, 3u * 65536 + 5}, {5, 5u * 65536 + 6}};
    for (const auto& [k, value] : refs) {
        const std::uint32_t* stored = diag->GetRefTable().Lookup(static_cast<std::uint16_t>(k));
        ASSERT_NE(stored, nullptr) << k;
        EXPECT_EQ(*stored, value) << k;
    }
    EXPECT_EQ(diag->GetParamName(3), "Diagnosis");
    // Diagnosis refers to text list 3, and the module returns that very list object.
    EXPECT_EQ(diag->GetParamText(3), model.TextList(3));
    // Reference 4 names Filter time, which has no text list.
    EXPECT_EQ(diag->GetParamText(4), nullptr);
}

// One small file per case: what the reader makes of a line or a block.
struct ModuleCase {
    // "what" names the case in the trace, "file" is the whole file text, "module" is the name to
    // look up and "bytes" is the expected result.
    const char* what;
    const char* file;
    const char* module;
    Bytes bytes;
};

TEST(GsdReader, ModuleBlocks)
{
    // Constants land at their offset in any order and are cut at the length, and an offset past
    // the end adds nothing. Each item keeps its low 8 bits (0x1FF gives 0xFF), and a leading 0
    // means octal (010 gives 8). A missing, negative or 0x7FFFFFFF length leaves no bytes, and a
    // backslash inside the quoted name M\N is not a continuation.
    const ModuleCase cases[] = {
        {"length then constants", "Module=\"M\" 1\nExt_Module_Prm_Data_Len=4\nExt_User_Prm_Data_Const(0)=1,2\nEndModule\n",
         "M", {1, 2, 0, 0}},
        {"constants at their offset, any order",
         "Module=\"M\" 1\nExt_Module_Prm_Data_Len=6\nExt_User_Prm_Data_Const(3)=7,8\nExt_User_Prm_Data_Const(0)=1\n"
         "EndModule\n",
         "M", {1, 0, 0, 7, 8, 0}},
        {"constants before the length",
         "Module=\"M\" 1\nExt_User_Prm_Data_Const(1)=0x11,0x12,0x13,0x14\nExt_Module_Prm_Data_Len=3\nEndModule\n", "M",
         {0, 0x11, 0x12}},
        {"constants cut at the length", "Module=\"M\" 1\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Const(0)=1,2,3,4\n"
         "EndModule\n",
         "M", {1, 2}},
        {"constant offset beyond the bytes",
         "Module=\"M\" 1\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Const(9)=1,2\nEndModule\n", "M", {0, 0}},
        {"values cut to 8 bits, blanks and a trailing comma",
         "Module=\"M\" 1\nExt_Module_Prm_Data_Len=4\nExt_User_Prm_Data_Const(0) = 0x1FF , 010,\nEndModule\n", "M",
         {0xFF, 8, 0, 0}},
        // An empty item between commas is a zero byte that keeps the later
        // values at their places.
        {"empty items keep their place",
         "Module=\"M\" 1\nExt_Module_Prm_Data_Len=5\nExt_User_Prm_Data_Const(0)=,1,,2\nEndModule\n", "M",
         {0, 1, 0, 2, 0}},
        {"continuation over three lines", "Module=\"M\" 1\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=0x01,\\\n"
         "   0x02, \\\n\t0x03\nEndModule\n",
         "M", {1, 2, 3}},
        {"continuation of a line holding another backslash",
         "Module=\"M\\N\" 1\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Const(0)=0x01,\\\n0x02\nEndModule\n", "M\\N",
         {1, 2}},
        {"keywords after leading blanks and in any case",
         "  module = \"M\" 1\n\text_module_prm_data_len = 2\n   EXT_USER_PRM_DATA_CONST(0)=5,6\n  endmodule\n", "M",
         {5, 6}},
        {"CR LF line ends", "Module=\"M\" 1\r\nExt_Module_Prm_Data_Len=2\r\nExt_User_Prm_Data_Const(0)=3,4\r\nEndModule\r\n",
         "M", {3, 4}},
        {"no length line", "Module=\"M\" 1\nExt_User_Prm_Data_Const(0)=3,4\nEndModule\n", "M", {}},
        {"negative length", "Module=\"M\" 1\nExt_Module_Prm_Data_Len=-4\nEndModule\n", "M", {}},
        {"length too large for the reference offsets", "Module=\"M\" 1\nExt_Module_Prm_Data_Len=0x7FFFFFFF\nEndModule\n",
         "M", {}},
        {"a second Module line drops the first",
         "Module=\"A\" 1\nExt_Module_Prm_Data_Len=1\nModule=\"B\" 2\nExt_Module_Prm_Data_Len=2\nEndModule\n", "B", {0, 0}},
    };
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempGsd file(c.file);
        TestModel model(file.Path());
        // Every case must still make one module, even without a length line, so an empty byte list
        // means a module with no bytes rather than no module.
        ASSERT_EQ(model.ModuleCount(), 1u);
        EXPECT_EQ(ModuleBytes(model, c.module), c.bytes);
    }
}

TEST(GsdReader, UnfinishedModuleIsDropped)
{
    // B has no EndModule before the file ends.
    TempGsd file("Module=\"A\" 1\nExt_Module_Prm_Data_Len=1\nEndModule\nModule=\"B\" 2\nExt_Module_Prm_Data_Len=2\n");
    TestModel model(file.Path());
    EXPECT_EQ(model.ModuleCount(), 1u);
    EXPECT_NE(model.Module("A"), nullptr);
    EXPECT_EQ(model.Module("B"), nullptr);
}

TEST(GsdReader, ReferenceLines)
{
    TempGsd file(
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=4\n"
        "Ext_User_Prm_Data_Ref(2)=5\n"
        "Ext_User_Prm_Data_Ref=6\n"  // no offset: not a reference
        "Ext_User_Prm_Data_Ref( 0x3 ) = 0x10007\n"
        "Ext_User_Prm_Data_Ref(65536)=8\n"  // beyond a 16-bit offset: not a reference
        "Ext_User_Prm_Data_Ref(-1)=9\n"     // likewise
        "EndModule\n");
    TestModel model(file.Path());
    CModule* m = model.Module("M");
    ASSERT_NE(m, nullptr);
    // Only the lines with an offset from 0 to 65535 become references, numbered 1 and 2 in line
    // order.
    EXPECT_EQ(m->GetRefCount(), 2);
    EXPECT_EQ(m->GetRefTable().GetCount(), 2u);
    // Offset 2, definition 5.
    EXPECT_EQ(*m->GetRefTable().Lookup(1), 2u * 65536 + 5);
    // An id above 65535 carries into the offset.
    EXPECT_EQ(*m->GetRefTable().Lookup(2), 3u * 65536 + 0x10007);
}

TEST(GsdReader, BitNumbersOutsideTheByteRefuseTheDefinition)
{
    const struct {
        const char* typeLine;
        bool kept;
        int bitFrom;
        int bitTo;
    } cases[] = {
        {"Bit(7) 0 0-1", true, 7, 8},
        {"BitArea(0-7) 0 0-255", true, 0, 7},
        {"Bit(8) 0 0-1", false, 0, 0},
        {"Bit(2147483647) 0 0-1", false, 0, 0},
        {"t(2147483647)", false, 0, 0},
        {"BitArea(4-9) 0 0-3", false, 0, 0},
        {"BitArea(4294967295-5) 0 0-3", false, 0, 0},
        {"Bit(-1) 0 0-1", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeLine);
        // Definition 1 stands alone in a file and goes through the whole reader.
        TempGsd file(std::string("ExtUserPrmData=1 \"P\"\n") + c.typeLine + "\nEndExtUserPrmData\n");
        TestModel model(file.Path());
        // Refusing the definition does not refuse the file.
        EXPECT_EQ(model.FileRead(), 1);
        CParameter* p = model.Param(1);
        // Bit(7) is kept with bitTo 8, one past the bit. The definition is dropped for any bit
        // above 7, for a negative bit, or for a BitArea with 9 as its end or 4294967295 as its
        // start. So is "t(2147483647)", whose word is no type name.
        ASSERT_EQ(p != nullptr, c.kept);
        if (!p) continue;
        EXPECT_EQ(p->GetBitFrom(), c.bitFrom);
        EXPECT_EQ(p->GetBitTo(), c.bitTo);
    }

    // A later type line decides, as always: a good one after a refused one
    // keeps the definition.
    TempGsd later("ExtUserPrmData=2 \"P\"\nBit(99) 0 0-1\nBit(1) 0 0-1\nEndExtUserPrmData\n");
    TestModel model(later.Path());
    ASSERT_NE(model.Param(2), nullptr);
    EXPECT_EQ(model.Param(2)->GetBitFrom(), 1);
}

TEST(GsdReader, HugeBitNumberInATinyFileIsReadWithoutOverflow)
{
    // 28 bytes: an unfinished definition whose type word names bit 2^31 - 1.
    TestModel model(FixturePath("bit_overflow.gsd").c_str());
    // The file still counts as read, but the definition, never closed, is not kept.
    EXPECT_EQ(model.FileRead(), 1);
    EXPECT_EQ(model.ParameterCount(), 0u);
}

TEST(GsdReader, MoreModulesThanTheirNumberingHoldsRefuseTheFile)
{
    // Builds a file with a header line, one definition, and the given count of empty modules named
    // M0, M1 and so on.
    auto modules = [](int count) {
        std::string text = "Vendor_Name=\"V\"\nExtUserPrmData=1 \"P\"\nUnsigned8 0 0-1\nEndExtUserPrmData\n";
        for (int i = 0; i < count; ++i) text += "Module=\"M" + std::to_string(i) + "\" 1\nEndModule\n";
        return text;
    };
    TempGsd full(modules(0x10000));
    TestModel all(full.Path());
    EXPECT_EQ(all.FileRead(), 1);
    // 0x10000 modules, numbered 0 to 0xFFFF, all fit.
    EXPECT_EQ(all.ModuleCount(), 0x10000u);
    ASSERT_NE(all.Module("M0"), nullptr);  // not replaced by a later module
    EXPECT_EQ(all.Module("M0")->GetIndex(), 0);

    // One more would take the number of the first.
    TempGsd over(modules(0x10001));
    TestModel refused(over.Path());
    // The extra module refuses the whole file. The modules, the definition and the header read
    // before it are gone, and the keyword count is back at 52, as for a model that read nothing.
    EXPECT_EQ(refused.FileRead(), 0);
    EXPECT_EQ(refused.ModuleCount(), 0u);
    EXPECT_EQ(refused.ParameterCount(), 0u);
    EXPECT_EQ(refused.Header().vendorName, "");
    EXPECT_EQ(refused.KeywordCount(), 52);
}

TEST(GsdReader, TextListLines)
{
    TempGsd file(
        "PrmText=3\n"
        "Text(0)=\"zero\"\n"
        "TEXT(1)=\"capitals read no index\"\n"
        "Text ( 2 ) = \"two; with a semicolon\"\n"
        "Text(0x10)=\"sixteen\"\n"
        "Text(3)=\"three\" ; EndPrmText in a comment\n"
        "EndPrmText\n"
        "PrmText=0x0A\n"
        "Text(0)=\"ends with EndPrmText\"\n"
        "Text(1)=\"one\"\n"
        "EndPrmText\n"
        "PrmText=5\n"
        "Text(0)=\"a\"\n"
        "Text(1)=\"b\" EndPrmText\n"
        "Text(2)=\"after the end\"\n");
    TestModel model(file.Path());
    // Lists 3, 0x0A and 5 make three lists.
    ASSERT_EQ(model.TextListCount(), 3u);

    CParamText* three = model.TextList(3);
    ASSERT_NE(three, nullptr);
    // Four texts are kept: zero, two, sixteen and three. The TEXT(1) line, with its keyword in
    // capitals, adds none, while spaces around the index and a hexadecimal index are read.
    EXPECT_EQ(three->GetTexts().GetCount(), 4u);
    EXPECT_EQ(Text(three, 0), "zero");
    EXPECT_EQ(Text(three, 1), "<none>");
    // The semicolon inside the quotes stays in the text.
    EXPECT_EQ(Text(three, 2), "two; with a semicolon");
    EXPECT_EQ(Text(three, 16), "sixteen");
    // A semicolon after the closing quote starts a comment, so the EndPrmText there does not end
    // the list.
    EXPECT_EQ(Text(three, 3), "three");

    // A quoted EndPrmText is a text like any other.
    CParamText* ten = model.TextList(10);
    // PrmText=0x0A gives list 10.
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->GetTexts().GetCount(), 2u);
    EXPECT_EQ(Text(ten, 0), "ends with EndPrmText");

    // An unquoted EndPrmText anywhere on a line ends the list; that line's
    // text is not added.
    CParamText* five = model.TextList(5);
    ASSERT_NE(five, nullptr);
    // The Text(2) line after the end belongs to no list.
    EXPECT_EQ(five->GetTexts().GetCount(), 1u);
    EXPECT_EQ(Text(five, 0), "a");
}

TEST(GsdReader, ParameterBlocks)
{
    TempGsd file(
        "ExtUserPrmData=2 \"Mode\"\nBitArea(4-7) 0 0-15\nEndExtUserPrmData\n"
        "ExtUserPrmData=3 \"Flag\"\nBit(3) 1 0-1\nPrm_Text_Ref=9\nEndExtUserPrmData\n"
        "ExtUserPrmData=4 \"Choice\"\nUNSIGNED8 4 1,2,4,8\nEndExtUserPrmData\n"
        "ExtUserPrmData=5 \"Reset\"\nUnsigned16 7 0-9\nChangeable=1\nEndExtUserPrmData\n"
        "ExtUserPrmData=0x0B \"Hex id\"\nSigned32 -5 -100--1\nEndExtUserPrmData\n"
        "ExtUserPrmData=12 \"Wide\"\nUnsigned32 0 0-0xFFFFFFFF\nEndExtUserPrmData\n"
        "ExtUserPrmData=\"No number\"\nUnsigned8 0 0-1\nEndExtUserPrmData\n"
        "ExtUserPrmData=13 \"Open\"\nUnsigned8 0 0-1\n");
    TestModel model(file.Path());
    // Six definitions are kept: 2, 3, 4, 5, 0x0B and 12. The one without a number is dropped, and
    // 13 never reaches EndExtUserPrmData.
    EXPECT_EQ(model.ParameterCount(), 6u);

    CParameter* mode = model.Param(2);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetType(), MOD_BITAREA);
    EXPECT_EQ(mode->GetBitFrom(), 4);
    EXPECT_EQ(mode->GetBitTo(), 7);

    CParameter* flag = model.Param(3);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetType(), MOD_BIT);
    EXPECT_EQ(flag->GetBitFrom(), 3);
    EXPECT_EQ(flag->GetBitTo(), 4);
    // Prm_Text_Ref sets the text list number even though no list 9 is in the file.
    EXPECT_EQ(flag->GetTextRef(), 9);

    // A list of allowed values gives only the minimum, and no range.
    CParameter* choice = model.Param(4);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetType(), MOD_UNSIGNED8);
    EXPECT_EQ(choice->GetDefValue(), 4);
    EXPECT_EQ(choice->GetMin(), 1);
    // The maximum stays -1, and with it HasLimits is false.
    EXPECT_EQ(choice->GetMax(), -1);
    EXPECT_FALSE(choice->HasLimits());
    EXPECT_EQ(choice->GetAllowedValues(), (std::vector<int>{1, 2, 4, 8}));
    EXPECT_TRUE(mode->GetAllowedValues().empty());

    // Any other line after the type line is read as a type line.
    CParameter* reset = model.Param(5);
    ASSERT_NE(reset, nullptr);
    // Changeable=1 replaces the Unsigned16 type line: its word gives MOD_BIT, and its default,
    // minimum and maximum read as -1.
    EXPECT_EQ(reset->GetType(), MOD_BIT);
    EXPECT_EQ(reset->GetDefValue(), -1);
    EXPECT_EQ(reset->GetMin(), -1);
    EXPECT_EQ(reset->GetMax(), -1);
    EXPECT_FALSE(reset->HasLimits());

    CParameter* hex = model.Param(11);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->GetName(), "Hex id");
    EXPECT_EQ(hex->GetType(), MOD_SIGNED32);
    EXPECT_EQ(hex->GetDefValue(), -5);
    // "-100--1" reads as the range -100 to -1.
    EXPECT_EQ(hex->GetMin(), -100);
    EXPECT_EQ(hex->GetMax(), -1);
    EXPECT_TRUE(hex->HasLimits());

    CParameter* wide = model.Param(12);
    ASSERT_NE(wide, nullptr);
    // 0xFFFFFFFF is held in the int maximum as its bit pattern, so it reads back through a cast to
    // unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(wide->GetMax()), 0xFFFFFFFFu);

    EXPECT_EQ(model.Param(13), nullptr);  // never closed
}

TEST(GsdReader, TypeWords)
{
    const std::pair<const char*, MOD_DATA_TYPE> cases[] = {
        {"Bit(0) 0 0-1", MOD_BIT},          {"BitArea(1-2) 0 0-3", MOD_BITAREA},
        {"Signed8 0 0-1", MOD_SIGNED8},     {"Signed16 0 0-1", MOD_SIGNED16},
        {"Signed32 0 0-1", MOD_SIGNED32},   {"Unsigned8 0 0-1", MOD_UNSIGNED8},
        {"unsigned16 0 0-1", MOD_UNSIGNED16}, {"Unsigned32 0 0-1", MOD_UNSIGNED32},
        {"Octet 0 0-1", MOD_BIT},
    };
    // An empty path reads no file; AssignParamData is then called directly on a fresh parameter
    // for each type line.
    TestModel model("");
    for (const auto& [line, type] : cases) {
        CParameter p;
        model.AssignParamData(line, &p);
        // Type words match in any case ("unsigned16"), and a word that is no known type, such as
        // "Octet", gives MOD_BIT.
        EXPECT_EQ(p.GetType(), type) << line;
    }
}

TEST(GsdReader, AllowedValueLists)
{
    // A comma makes a list, with blanks and hexadecimal items allowed. A single value or a min-max
    // range gives no list, and a trailing comma leaves one item.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"Unsigned8 4 1,2,4,8", {1, 2, 4, 8}},
        {"BitArea(0-6) 6 0, 6 ,0x0A,12", {0, 6, 10, 12}},
        {"Signed8 0 -5,5", {-5, 5}},
        {"Unsigned8 0 7", {}},
        {"Unsigned8 0 1-8", {}},
        {"Unsigned8 0 1,", {1}},
    };
    TestModel model("");
    for (const auto& [line, values] : cases) {
        CParameter p;
        model.AssignParamData(line, &p);
        EXPECT_EQ(p.GetAllowedValues(), values) << line;
    }
    // A later type line in the block replaces the list.
    CParameter p;
    model.AssignParamData("Unsigned8 4 1,2", &p);
    // Changeable=1 is read as a type line and clears the list set by the line before it.
    model.AssignParamData("Changeable=1", &p);
    EXPECT_TRUE(p.GetAllowedValues().empty());
}

TEST(GsdReader, LongLinesAreReadWhole)
{
    std::string values;
    // Builds 120 items "0x0", "0x1" and on, cycling through the 16 hex digits, so byte i should
    // hold i % 16.
    for (int i = 0; i < 120; ++i) values += std::string(i ? ",0x" : "0x") + "0123456789ABCDEF"[i % 16];
    // A vendor name 400 characters long.
    std::string vendor(400, 'V');
    const std::string content = "Vendor_Name=\"" + vendor + "\"\nModule=\"M\" 1\nExt_Module_Prm_Data_Len=120\n" +
                                "Ext_User_Prm_Data_Const(0)=" + values + "\nEndModule\n";
    TempGsd file(content);
    TestModel model(file.Path());
    EXPECT_EQ(model.Header().vendorName, vendor);
    const Bytes bytes = ModuleBytes(model, "M");
    // The whole long line is read, so all 120 items arrive.
    ASSERT_EQ(bytes.size(), 120u);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(bytes[i], i % 16) << i;
}

TEST(GsdReader, UnreadableFilesLeaveAnEmptyModel)
{
    // A missing file, a folder and an empty path are each tried in turn.
    const std::string missing = (std::filesystem::temp_directory_path() / "lintaro_no_such_file.gsd").string();
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& path : {missing, folder, std::string()}) {
        SCOPED_TRACE(path);
        TestModel model(path.c_str());
        EXPECT_EQ(model.FileRead(), 0);
        EXPECT_EQ(model.ModuleCount(), 0u);
        EXPECT_EQ(model.ParameterCount(), 0u);
        EXPECT_EQ(model.Header().identNumber, 0);
        // Each leaves the model as first made: nothing read, a zero header, and the keyword count
        // at its starting 52.
        EXPECT_EQ(model.KeywordCount(), 52);
    }
}

TEST(GsdReader, BinaryGarbageDoesNotCrash)
{
    std::string content;
    // 5000 bytes computed from their position, with no line structure.
    for (int i = 0; i < 5000; ++i) content += static_cast<char>((i * 7919) % 256);
    // A plain line ends any continuation the garbage may have left open.
    content += "\nend of garbage\nModule=\"M\" 1\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Ref(70000)=1\nEndModule\n";
    TempGsd file(content);
    TestModel model(file.Path());
    // The file still reads, and the module after the garbage is found with its 2 bytes.
    // Ext_User_Prm_Data_Ref(70000) lies beyond a 16-bit offset and makes no reference.
    EXPECT_EQ(model.FileRead(), 1);
    CModule* m = model.Module("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetBytes().size(), 2u);
}

}  // namespace
