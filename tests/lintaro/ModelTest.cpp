// What the model offers its caller: module bytes out and in, the dialog call
// and its messages.
#include <gtest/gtest.h>

#include <cstdlib>

#include "LintaroTestModel.h"
#include "ModuleDialogPort.h"
#include "ScriptedMessageBox.h"

namespace {

// GetModuleData returns the length and hands over a buffer that this helper copies and then frees.
// A zero length must come with a null pointer, and then no buffer is freed. The length is also
// passed out when asked for.
Bytes TakeModuleData(CModel& model, const char* name, int* length = nullptr)
{
    std::uint8_t* data = nullptr;
    const int n = model.GetModuleData(name, &data);
    if (length) *length = n;
    if (n == 0) {
        EXPECT_EQ(data, nullptr);
        return {};
    }
    Bytes bytes(data, data + n);
    std::free(data);
    return bytes;
}

// A dialog port that records the module it was asked for and answers as told.
class ScriptedDialog : public IModuleDialogPort {
public:
    // Installs itself as the module dialog port for its lifetime and uninstalls itself on
    // destruction, so one scope holds one scripted dialog.
    explicit ScriptedDialog(bool ok) : ok_(ok) { SetModuleDialogPort(this); }
    ~ScriptedDialog() override { SetModuleDialogPort(nullptr); }
    bool RunModuleDialog(CModel&, CModule& module) override
    {
        // Records the name of the module the dialog was asked for and gives the answer set at
        // construction.
        shown.push_back(module.GetName());
        return ok_;
    }
    std::vector<std::string> shown;

private:
    bool ok_;
};

TEST(ModelData, GetModuleDataCopiesTheBytes)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    EXPECT_EQ(TakeModuleData(model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));
    // Besides the caller's buffer, the model keeps its own copy of the last bytes it returned.
    ASSERT_NE(model.DataCopy(), nullptr);
    EXPECT_EQ(*model.DataCopy(), (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));
    // A second call replaces the copy.
    EXPECT_EQ(TakeModuleData(model, "AI 2"), (Bytes{0x07, 0x00, 0x41, 0x42, 0, 0, 0}));
    EXPECT_EQ(*model.DataCopy(), (Bytes{0x07, 0x00, 0x41, 0x42, 0, 0, 0}));
    // Releasing drops the kept copy, and a second release is harmless.
    model.ReleaseModuleData();
    EXPECT_EQ(model.DataCopy(), nullptr);
    model.ReleaseModuleData();
    EXPECT_EQ(model.DataCopy(), nullptr);
}

TEST(ModelData, NoBytesNoData)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    int length = -1;
    // A module without parameter bytes gives length 0, like an unknown name, and no copy is kept.
    EXPECT_TRUE(TakeModuleData(model, "DO 8", &length).empty());
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(TakeModuleData(model, "No such module", &length).empty());
    EXPECT_EQ(length, 0);
    EXPECT_EQ(model.DataCopy(), nullptr);
    // With a null output pointer the call returns 0.
    EXPECT_EQ(model.GetModuleData("DI 8", nullptr), 0);
}

// A module's own name picks that module; only a name that no module carries
// falls back to names that contain it, ignoring case, the later module first.
TEST(ModelData, NameMatching)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"DI 8", {1, 2, 0, 0}},
        {"DI 8 Diag", {0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}},
        {"di 8", {0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}},
        {" 8", {0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}},
        {"ai", {0x07, 0x00, 0x41, 0x42, 0, 0, 0}},
        {"", {0x07, 0x00, 0x41, 0x42, 0, 0, 0}},  // DO 8 has no bytes
        {"DI 9", {}},
    };
    // Example: "di 8" is no module's own name, but it is contained in both "DI 8" and "DI 8 Diag"
    // when case is ignored, so the later one, "DI 8 Diag", is returned.
    for (const auto& c : cases) EXPECT_EQ(TakeModuleData(model, c.name), c.bytes) << '"' << c.name << '"';
}

// The contained name is compared as given, blanks included: only the case is
// ignored.
TEST(ModelData, ContainedNamesKeepTheirBlanks)
{
    TempGsd file(
        "Module=\"B  C\" 1\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=0,0,2\nEndModule\n"
        "Module=\"A\" 2\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=0,0,1\nEndModule\n");
    TestModel model(file.Path());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a", {0, 0, 1}},
        {"", {0, 0, 1}},  // every module; "A" is met first
        {"  ", {0, 0, 2}},
        {"b  c", {0, 0, 2}},
        {" a", {}},
        {"c ", {}},
    };
    // " a" and "c " appear in no name, blanks included, so they give no bytes.
    for (const auto& c : cases) EXPECT_EQ(TakeModuleData(model, c.name), c.bytes) << '"' << c.name << '"';

    const char values[] = {'\x7F'};
    // Neither " b" nor "a " appears in any name, so these calls change nothing.
    model.SetActualValues(" b", values, 1);
    model.SetActualValues("a ", values, 1);
    EXPECT_EQ(TakeModuleData(model, "B  C"), (Bytes{0, 0, 2}));
    EXPECT_EQ(TakeModuleData(model, "A"), (Bytes{0, 0, 1}));
    // "  c" is contained in "B  C", whose 3 bytes take the one value from byte 2 on.
    model.SetActualValues("  c", values, 1);
    EXPECT_EQ(TakeModuleData(model, "B  C"), (Bytes{0, 0, 0x7F}));
}

TEST(ModelData, SetActualValues)
{
    const char values[] = {'\x11', '\x22', '\x33', '\x44', '\x55', '\x66'};
    {
        // The exact name changes that module only; bytes 0 and 1 stay.
        TestModel model(FixturePath("io_block.gsd").c_str());
        model.SetActualValues("DI 8", values, 2);
        // The values replace the bytes from byte 2 on, so a module of n bytes needs n-2 values:
        // the 4-byte DI 8 takes 2 values.
        EXPECT_EQ(TakeModuleData(model, "DI 8"), (Bytes{1, 2, 0x11, 0x22}));
        EXPECT_EQ(TakeModuleData(model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));
    }
    {
        // A contained name changes every module that contains it, when the
        // values are long enough for it.
        TestModel model(FixturePath("io_block.gsd").c_str());
        model.SetActualValues("di 8", values, 2);
        EXPECT_EQ(TakeModuleData(model, "DI 8"), (Bytes{1, 2, 0x11, 0x22}));
        EXPECT_EQ(TakeModuleData(model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));
        // DI 8 Diag has 8 bytes and needs 6 values, so it is skipped with 2 values and rewritten
        // from byte 2 on with 6.
        model.SetActualValues("di 8", values, 6);
        EXPECT_EQ(TakeModuleData(model, "DI 8"), (Bytes{1, 2, 0x11, 0x22}));
        EXPECT_EQ(TakeModuleData(model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    }
    {
        TestModel model(FixturePath("io_block.gsd").c_str());
        // An unknown name, null values and too few values each leave every module unchanged.
        model.SetActualValues("DI 9", values, 6);
        model.SetActualValues("DI 8", nullptr, 6);
        model.SetActualValues("AI 2", values, 4);  // 7 bytes need 5 values
        EXPECT_EQ(TakeModuleData(model, "DI 8"), (Bytes{1, 2, 0, 0}));
        EXPECT_EQ(TakeModuleData(model, "AI 2"), (Bytes{0x07, 0x00, 0x41, 0x42, 0, 0, 0}));
    }
}

TEST(ModelDialog, OpenConfigDlgMessagesAndResults)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    ScriptedMessageBox boxes;
    {
        ScriptedDialog dialog(true);
        // The dialog call uses exact names only; an unknown name and a module without parameters
        // each show a box and return 0 without running the dialog.
        EXPECT_EQ(model.OpenConfigDlg("di 8 diag"), 0);  // exact names only
        EXPECT_EQ(model.OpenConfigDlg("DI 8"), 0);
        EXPECT_EQ(model.OpenConfigDlg("DI 8 Diag"), 1);
        EXPECT_EQ(dialog.shown, (std::vector<std::string>{"DI 8 Diag"}));
    }
    {
        ScriptedDialog dialog(false);
        // When the dialog is cancelled the call returns 0, though the dialog was shown.
        EXPECT_EQ(model.OpenConfigDlg("AI 2"), 0);
        EXPECT_EQ(dialog.shown, (std::vector<std::string>{"AI 2"}));
    }
    // Without a dialog nothing can be confirmed.
    EXPECT_EQ(model.OpenConfigDlg("AI 2"), 0);

    // Only two boxes were shown: having no dialog port returns 0 with no box.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Module di 8 diag not found in configuration file");
    EXPECT_EQ(boxes.shown[0].style, MB_OK);
    EXPECT_EQ(boxes.shown[1].text, "No parameters defined for module DI 8");
    EXPECT_EQ(boxes.shown[1].style, MB_OK);
}

TEST(ModelDialog, UnreadableFile)
{
    TestModel model("/nonexistent/folder/io.gsd");
    ScriptedMessageBox boxes;
    ScriptedDialog dialog(true);
    // A file that cannot be read gives a model with no modules, so every name is unknown and no
    // dialog runs.
    EXPECT_TRUE(TakeModuleData(model, "").empty());
    EXPECT_EQ(model.OpenConfigDlg("DI 8"), 0);
    EXPECT_EQ(boxes.LastText(), "Module DI 8 not found in configuration file");
    EXPECT_TRUE(dialog.shown.empty());
}

TEST(ModelParts, SetDefValue)
{
    CParameter p;
    // A fresh parameter has no id, no text reference and no bit range, is of type MOD_UNSIGNED8
    // and has no limits.
    EXPECT_EQ(p.GetId(), -1);
    EXPECT_EQ(p.GetTextRef(), -1);
    EXPECT_EQ(p.GetType(), MOD_UNSIGNED8);
    EXPECT_EQ(p.GetBitFrom(), -1);
    EXPECT_FALSE(p.HasLimits());
    p.SetDefValue(5, 1, 9, 3, -1);
    EXPECT_EQ(p.GetValue(), 5);
    EXPECT_EQ(p.GetDefValue(), 5);
    // With the fifth argument -1, the end bit becomes one past the fourth (3 gives 4). A given end
    // (6) is kept, and with both -1 it stays -1.
    EXPECT_EQ(p.GetBitTo(), 4);
    p.SetDefValue(0, 0, 0, 2, 6);
    EXPECT_EQ(p.GetBitTo(), 6);
    p.SetDefValue(0, 0, 0, -1, -1);
    EXPECT_EQ(p.GetBitTo(), -1);
}

}  // namespace
