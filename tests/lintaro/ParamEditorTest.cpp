// The rows of the module parameter dialog and the check and write of its OK,
// without a window.
#include <gtest/gtest.h>

#include "LintaroTestModel.h"
#include "ModuleParamEditor.h"

namespace {

// The fixture's AI 2 module gives one row for each reference from 2 upward and none for reference
// 1, so five rows are held. GetRowCount still answers 6, one more than that.
TEST(ParamEditor, RowsOfAModule)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    ModuleParamEditor editor(*model.Module("AI 2"));
    EXPECT_EQ(editor.GetRowCount(), 6);
    const auto& rows = editor.GetRows();
    ASSERT_EQ(rows.size(), 5u);

    EXPECT_EQ(rows[0].ref, 2);
    EXPECT_EQ(rows[0].name, "Range");
    EXPECT_TRUE(rows[0].hasList);
    EXPECT_EQ(rows[0].choices, (std::vector<std::string>{"Range 0..10 V; unipolar", "Range 4..20 mA",
                                                         "EndPrmText is only a word here", "Range -10..10 V"}));
    // The selection is the index of the text whose number matches the field. 0x41 masked to bits
    // 0-1 gives 1, so "Range 4..20 mA" is chosen.
    EXPECT_EQ(rows[0].selected, 1);  // byte 0x41, bits 0-1
    EXPECT_EQ(rows[1].name, "Range");
    // Both rows are named Range because one definition is read at two offsets. Here 0x42 & 3 gives
    // 2.
    EXPECT_EQ(rows[1].selected, 2);  // byte 0x42
    EXPECT_EQ(rows[2].name, "Offset");
    EXPECT_FALSE(rows[2].hasList);
    // The text comes from the module bytes, which are zero at offsets 4 and 5, and not from the
    // definition's default, which for Gain is 10.
    EXPECT_EQ(rows[2].text, "0");
    EXPECT_EQ(rows[3].name, "Gain");
    EXPECT_EQ(rows[3].text, "0");
    // Reference 6 names a definition the file lacks. It still gets a row, marked not defined, and
    // the cell given for it in Apply below is empty.
    EXPECT_EQ(rows[4].ref, 6);
    EXPECT_FALSE(rows[4].defined);
}

// Each case expects the value cut to its type's width and then read signed or unsigned. 0x12345 as
// Unsigned16 keeps 0x2345, which is 9029, and 0xFF as Signed8 reads as -1. A bit area is cut to 8
// bits, so 0x1FF shows 255.
TEST(ParamEditor, ValuesFormattedByType)
{
    const struct {
        MOD_DATA_TYPE type;
        int value;
        const char* text;
    } cases[] = {
        {MOD_BIT, 1, "1"},
        {MOD_BITAREA, 0x1FF, "255"},
        {MOD_UNSIGNED8, 0xFF, "255"},
        {MOD_SIGNED8, 0xFF, "-1"},
        {MOD_SIGNED8, 0x7F, "127"},
        {MOD_UNSIGNED16, 0x12345, "9029"},
        {MOD_SIGNED16, 0xFFFE, "-2"},
        {MOD_UNSIGNED32, -1, "4294967295"},
        {MOD_SIGNED32, -5, "-5"},
    };
    // The type and the value are streamed into any failure message, so a failing case can be told
    // from the others.
    for (const auto& c : cases) EXPECT_EQ(ModuleParamEditor::FormatValue(c.type, c.value), c.text) << c.type << " " << c.value;
}

TEST(ParamEditor, ApplyWritesEachRowAtItsOwnPlace)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    CModule* module = model.Module("AI 2");
    ModuleParamEditor editor(*module);
    std::string message;
    // Cells go in row order: Range, Range, Offset, Gain, and the empty cell of the undefined
    // reference 6. Byte 2 goes from 0x41 to 0x43, since "Range -10..10 V" is index 3 and bits 2-7
    // keep their 0x40. Byte 3 becomes 0x40 for index 0. Offset -1 is 0xFF as a signed byte, Gain
    // "0x20" is read as hexadecimal, and byte 6 stays 0.
    ASSERT_TRUE(editor.Apply({"Range -10..10 V", "Range 0..10 V; unipolar", "-1", "0x20", ""}, message));
    // A successful Apply leaves the message empty.
    EXPECT_EQ(message, "");
    // The two channels share one definition but keep their own values.
    EXPECT_EQ(module->GetBytes(), (Bytes{0x07, 0x00, 0x43, 0x40, 0xFF, 0x20, 0x00}));
}

// Each case holds one cell outside its definition's range and valid cells elsewhere. Going by the
// fixture's definitions, Gain allows 0-100, Offset -128 to 127, Mode 0-15 and Filter time 10-1000.
TEST(ParamEditor, ValueOutsideItsLimitsChangesNothing)
{
    const struct {
        const char* module;
        std::vector<std::string> cells;
        const char* name;
    } cases[] = {
        {"AI 2", {"Range 4..20 mA", "Range 4..20 mA", "0", "101"}, "Gain"},
        {"AI 2", {"Range 4..20 mA", "Range 4..20 mA", "0", "-1"}, "Gain"},
        {"AI 2", {"Range 4..20 mA", "Range 4..20 mA", "128", "0"}, "Offset"},
        {"AI 2", {"Range 4..20 mA", "Range 4..20 mA", "-129", "0"}, "Offset"},
        {"DI 8 Diag", {"16", "on", "100", "0"}, "Mode"},
        {"DI 8 Diag", {"1", "on", "9", "0"}, "Filter time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads the fixture anew, so bytes left by one case cannot hide a write in the
        // next.
        TestModel model(FixturePath("io_block.gsd").c_str());
        CModule* module = model.Module(c.module);
        const Bytes before = module->GetBytes();
        ModuleParamEditor editor(*module);
        std::string message;
        // Apply returns false and fills the message, which names the refused parameter in quotes.
        EXPECT_FALSE(editor.Apply(c.cells, message));
        EXPECT_EQ(message, std::string("Value for pafameter \"") + c.name + "\" excided parameter limits");
        // Earlier rows carry valid texts, such as index 1 for Range. Unchanged bytes and unchanged
        // definition values therefore show that every cell is checked before anything is set or
        // written.
        EXPECT_EQ(module->GetBytes(), before);
        // The definitions keep their values too.
        EXPECT_EQ(model.Param(4)->GetValue(), 0);
        // Definition 2 is Mode, the first row of DI 8 Diag. Like Range, which is definition 4, it
        // keeps the default 0 the reader gave it.
        EXPECT_EQ(model.Param(2)->GetValue(), 0);
    }
}

TEST(ParamEditor, LimitsFollowTheType)
{
    // Reference 1 at offset 0 names Free and is never written. The rows are therefore Wide at
    // offset 0, Free at 4 and Listed at 7, and the constant 9 in byte 7 is what Listed replaces.
    TempGsd file(
        "PrmText=1\nText(1)=\"one\"\nText(2)=\"two\"\nText(0)=\"same\"\nText(17)=\"same\"\nEndPrmText\n"
        "ExtUserPrmData=2 \"Wide\"\nUnsigned32 0 1-0xFFFFFFFE\nEndExtUserPrmData\n"
        "ExtUserPrmData=3 \"Free\"\nUnsigned8 4 1,2,4,8\nEndExtUserPrmData\n"
        "ExtUserPrmData=4 \"Listed\"\nUnsigned8 1 0-17\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=8\nExt_User_Prm_Data_Const(0)=0,0,0,0,0,0,0,9\n"
        "Ext_User_Prm_Data_Ref(0)=3\nExt_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(4)=3\n"
        "Ext_User_Prm_Data_Ref(7)=4\nEndModule\n");
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    std::string message;
    {
        ModuleParamEditor editor(*module);
        // Unsigned limits compare unsigned: 4000000000 lies within 1-0xFFFFFFFE.
        ASSERT_TRUE(editor.Apply({"4000000000", "8", "one"}, message)) << message;
        // 4000000000 is 0xEE6B2800, written most significant byte first. Free puts 8 in byte 4,
        // and "one" is text index 1, which replaces the 9 in byte 7.
        EXPECT_EQ(module->GetBytes(), (Bytes{0xEE, 0x6B, 0x28, 0x00, 8, 0, 0, 1}));
    }
    {
        ModuleParamEditor editor(*module);
        // 0xFFFFFFFF lies one above the maximum 0xFFFFFFFE, so the hexadecimal cell is refused.
        // The same editor is then used again after the refusal.
        EXPECT_FALSE(editor.Apply({"0xFFFFFFFF", "2", "one"}, message));
        EXPECT_EQ(message, "Value for pafameter \"Wide\" excided parameter limits");
        // 0 lies below the minimum 1.
        EXPECT_FALSE(editor.Apply({"0", "2", "one"}, message));
    }
    // The allowed values of the list and nothing else, each as any number
    // syntax of the file gives it.
    for (const char* refused : {"200", "3", "0", "-1", "300", "0x100"}) {
        // Wide's "5" and Listed's "one" are valid, so only Free's cell is refused. "3" and "0" fit
        // the type but are not among 1, 2, 4 and 8, while "300" and "0x100" are also beyond 8
        // bits.
        ModuleParamEditor editor(*module);
        const Bytes before = module->GetBytes();
        EXPECT_FALSE(editor.Apply({"5", refused, "one"}, message)) << refused;
        EXPECT_EQ(message, "Value for pafameter \"Free\" excided parameter limits") << refused;
        EXPECT_EQ(module->GetBytes(), before) << refused;
    }
    {
        ModuleParamEditor editor(*module);
        // "0x4", read as hexadecimal, equals the allowed 4, so it is taken and byte 4 holds 4.
        ASSERT_TRUE(editor.Apply({"5", "0x4", "one"}, message)) << message;
        EXPECT_EQ(module->GetBytes()[4], 4);
    }
    {
        // Of two equal texts the one met last when the list is walked wins.
        ModuleParamEditor editor(*module);
        ASSERT_TRUE(editor.Apply({"5", "1", "same"}, message));
        // Text(17) comes after Text(0) in the file, so "same" writes 17, which Listed's range 0-17
        // still allows.
        EXPECT_EQ(module->GetBytes()[7], 17);
    }
}

TEST(ParamEditor, ValuesBeyondTheTypeOrFieldAreRefusedWithoutARange)
{
    // No "min-max" in any type line: only the type and the bit field bound
    // what a value may be, since the bytes would cut anything more.
    TempGsd file(
        "ExtUserPrmData=2 \"U8\"\nUnsigned8 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=3 \"S8\"\nSigned8 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=4 \"U16\"\nUnsigned16 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=5 \"S16\"\nSigned16 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=6 \"Flag\"\nBit(2) 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=7 \"Area\"\nBitArea(4-6) 0\nEndExtUserPrmData\n"
        "ExtUserPrmData=8 \"S32\"\nSigned32 0\nEndExtUserPrmData\n"
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=12\n"
        "Ext_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(1)=3\n"
        "Ext_User_Prm_Data_Ref(2)=4\nExt_User_Prm_Data_Ref(4)=5\nExt_User_Prm_Data_Ref(6)=6\n"
        "Ext_User_Prm_Data_Ref(6)=7\nExt_User_Prm_Data_Ref(7)=8\nEndModule\n");
    // There is no constant line, so all 12 bytes start at zero. Reference 1 again names U8 at
    // offset 0 and is not written, so the rows run U8, S8, U16, S16, Flag, Area, S32.
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    // Each value is the extreme its type or field can hold: 255, -128, 65535, -32768, one bit at
    // 1, three bits at 7, and the Signed32 minimum.
    const std::vector<std::string> fit = {"255", "-128", "65535", "-32768", "1", "7", "-2147483648"};
    {
        ModuleParamEditor editor(*module);
        std::string message;
        ASSERT_TRUE(editor.Apply(fit, message)) << message;
        // Flag sets bit 2 (0x04) and Area bits 4-6 (0x70) in the same byte at offset 6, giving
        // 0x74. S32 fills offsets 7-10 with 0x80000000, most significant byte first, and byte 11
        // stays 0.
        EXPECT_EQ(module->GetBytes(),
                  (Bytes{0xFF, 0x80, 0xFF, 0xFF, 0x80, 0x00, 0x74, 0x80, 0x00, 0x00, 0x00, 0x00}));
    }
    const struct {
        std::size_t row;
        const char* text;
        const char* name;
    } cases[] = {
        {0, "256", "U8"},      {0, "300", "U8"},      {0, "-1", "U8"},       {1, "128", "S8"},
        {1, "-129", "S8"},     {1, "0xFF", "S8"},     {2, "65536", "U16"},   {3, "32768", "S16"},
        {3, "-32769", "S16"},  {4, "2", "Flag"},      {5, "8", "Area"},      {5, "0x10", "Area"},
    };
    // For S8, "0xFF" is read as 255 and not as the byte pattern of -1, so it is refused. A one-bit
    // field takes 0-1 and bits 4-6 take 0-7, so 2, 8 and 0x10 are refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ModuleParamEditor editor(*module);
        const Bytes before = module->GetBytes();
        // Only one cell differs from the values that fit, so the refusal can come from no other
        // row.
        std::vector<std::string> cells = fit;
        cells[c.row] = c.text;
        std::string message;
        EXPECT_FALSE(editor.Apply(cells, message));
        EXPECT_EQ(message, std::string("Value for pafameter \"") + c.name + "\" excided parameter limits");
        EXPECT_EQ(module->GetBytes(), before);
    }
}

TEST(ParamEditor, ATextWhoseIndexTheFieldCannotHoldIsRefused)
{
    // Reference 1 at offset 0 is not written. The single row is reference 2 at offset 1, whose
    // bits 0-1 hold 0-3, so text index 4 cannot be stored.
    TempGsd file(
        "PrmText=1\nText(0)=\"low\"\nText(3)=\"high\"\nText(4)=\"beyond\"\nEndPrmText\n"
        "ExtUserPrmData=2 \"Range\"\nBitArea(0-1) 0 0-3\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=2\nExt_User_Prm_Data_Const(0)=0,0xF0\n"
        "Ext_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(1)=2\nEndModule\n");
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    std::string message;
    {
        ModuleParamEditor editor(*module);
        EXPECT_FALSE(editor.Apply({"beyond"}, message));
        EXPECT_EQ(message, "Value for pafameter \"Range\" excided parameter limits");
        // The upper bits 0xF0 stay as they were after the refusal.
        EXPECT_EQ(module->GetBytes(), (Bytes{0, 0xF0}));
    }
    ModuleParamEditor editor(*module);
    ASSERT_TRUE(editor.Apply({"high"}, message));
    // "high" is index 3, which fills bits 0-1 of 0xF0 to give 0xF3.
    EXPECT_EQ(module->GetBytes(), (Bytes{0, 0xF3}));
}

TEST(ParamEditor, ListValueWithoutItsTextShowsTheLowestIndex)
{
    // Texts 2 and 1 are listed in that order, and byte 2 holds 9, which no text names.
    TempGsd file(
        "PrmText=1\nText(2)=\"two\"\nText(1)=\"one\"\nEndPrmText\n"
        "ExtUserPrmData=4 \"Listed\"\nUnsigned8 1 0-17\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=0,0,9\n"
        "Ext_User_Prm_Data_Ref(0)=4\nExt_User_Prm_Data_Ref(2)=4\nEndModule\n");
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    ModuleParamEditor editor(*module);
    ASSERT_EQ(editor.GetRows().size(), 1u);
    const ModuleParamRow& row = editor.GetRows()[0];
    // The choices come out by rising index, not in file order.
    EXPECT_EQ(row.choices, (std::vector<std::string>{"one", "two"}));
    // No text names 9, so the first choice, the lowest index, is selected.
    EXPECT_EQ(row.selected, 0);
    std::string message;
    // Applying the shown selection writes index 1 over the 9, so merely confirming the dialog
    // changes the byte.
    ASSERT_TRUE(editor.Apply({row.choices[static_cast<std::size_t>(row.selected)]}, message));
    EXPECT_EQ(module->GetBytes(), (Bytes{0, 0, 1}));
}

}  // namespace
