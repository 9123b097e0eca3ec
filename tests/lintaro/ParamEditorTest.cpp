// The rows of the module parameter dialog and the check and write of its OK,
// without a window.
#include <gtest/gtest.h>

#include "LintaroTestModel.h"
#include "ModuleParamEditor.h"

namespace {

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
    EXPECT_EQ(rows[0].selected, 1);  // byte 0x41, bits 0-1
    EXPECT_EQ(rows[1].name, "Range");
    EXPECT_EQ(rows[1].selected, 2);  // byte 0x42
    EXPECT_EQ(rows[2].name, "Offset");
    EXPECT_FALSE(rows[2].hasList);
    EXPECT_EQ(rows[2].text, "0");
    EXPECT_EQ(rows[3].name, "Gain");
    EXPECT_EQ(rows[3].text, "0");
    EXPECT_EQ(rows[4].ref, 6);
    EXPECT_FALSE(rows[4].defined);
}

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
    for (const auto& c : cases) EXPECT_EQ(ModuleParamEditor::FormatValue(c.type, c.value), c.text) << c.type << " " << c.value;
}

TEST(ParamEditor, ApplyWritesEachRowAtItsOwnPlace)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    CModule* module = model.Module("AI 2");
    ModuleParamEditor editor(*module);
    std::string message;
    ASSERT_TRUE(editor.Apply({"Range -10..10 V", "Range 0..10 V; unipolar", "-1", "0x20", ""}, message));
    EXPECT_EQ(message, "");
    // The two channels share one definition but keep their own values.
    EXPECT_EQ(module->GetBytes(), (Bytes{0x07, 0x00, 0x43, 0x40, 0xFF, 0x20, 0x00}));
}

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
        TestModel model(FixturePath("io_block.gsd").c_str());
        CModule* module = model.Module(c.module);
        const Bytes before = module->GetBytes();
        ModuleParamEditor editor(*module);
        std::string message;
        EXPECT_FALSE(editor.Apply(c.cells, message));
        EXPECT_EQ(message, std::string("Value for pafameter \"") + c.name + "\" excided parameter limits");
        EXPECT_EQ(module->GetBytes(), before);
        // The definitions keep their values too.
        EXPECT_EQ(model.Param(4)->GetValue(), 0);
        EXPECT_EQ(model.Param(2)->GetValue(), 0);
    }
}

TEST(ParamEditor, LimitsFollowTheType)
{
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
        ASSERT_TRUE(editor.Apply({"4000000000", "200", "one"}, message)) << message;
        EXPECT_EQ(module->GetBytes(), (Bytes{0xEE, 0x6B, 0x28, 0x00, 200, 0, 0, 1}));
    }
    {
        ModuleParamEditor editor(*module);
        EXPECT_FALSE(editor.Apply({"0xFFFFFFFF", "0", "one"}, message));
        EXPECT_EQ(message, "Value for pafameter \"Wide\" excided parameter limits");
        EXPECT_FALSE(editor.Apply({"0", "0", "one"}, message));
    }
    {
        // Of two equal texts the one met last when the list is walked wins.
        ModuleParamEditor editor(*module);
        ASSERT_TRUE(editor.Apply({"5", "7", "same"}, message));
        EXPECT_EQ(module->GetBytes()[7], 17);
    }
}

TEST(ParamEditor, ListValueWithoutItsTextShowsTheLowestIndex)
{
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
    EXPECT_EQ(row.choices, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(row.selected, 0);
    std::string message;
    ASSERT_TRUE(editor.Apply({row.choices[static_cast<std::size_t>(row.selected)]}, message));
    EXPECT_EQ(module->GetBytes(), (Bytes{0, 0, 1}));
}

}  // namespace
