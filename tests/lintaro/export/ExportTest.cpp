// A caller of liblintaro.so that knows only the classes the library exports,
// as Dorvane does: construct, take the bytes, give values back, ask for the
// dialog, destroy. Also checks that nothing else crosses the boundary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "Model.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A copy would share the model's tables and free them twice.
static_assert(!std::is_copy_constructible_v<CModel> && !std::is_copy_assignable_v<CModel>);

const std::string kFixture = std::string(DORVANE_FIXTURES_DIR) + "/gsd/io_block.gsd";

Bytes TakeModuleData(CModel& model, const char* name)
{
    std::uint8_t* data = nullptr;
    const int n = model.GetModuleData(name, &data);
    if (n <= 0) return {};
    Bytes bytes(data, data + n);
    std::free(data);  // the buffer belongs to the caller
    return bytes;
}

TEST(LintaroLibrary, CallSequenceOfTheDeviceModulesDialog)
{
    auto model = std::make_unique<CModel>(kFixture.c_str());
    const Bytes defaults = TakeModuleData(*model, "DI 8 Diag");
    ASSERT_EQ(defaults, (Bytes{0x05, 0x00, 0xA5, 0x00, 0x64, 0, 0, 0}));

    // The device's stored values, four bytes per entry, least significant first.
    std::vector<char> values(defaults.size() - 2, 0);
    values[0] = 0x5A;
    values[1] = 0x01;
    model->SetActualValues("DI 8 Diag", values.data(), static_cast<int>(defaults.size()));
    EXPECT_EQ(TakeModuleData(*model, "DI 8 Diag"), (Bytes{0x05, 0x00, 0x5A, 0x01, 0, 0, 0, 0}));

    // No module by that exact name, and (in this program) no window to show.
    EXPECT_EQ(model->OpenConfigDlg("DI 8 DIAG"), 0);
    EXPECT_EQ(model->OpenConfigDlg("DI 8 Diag"), 0);
    model->ReleaseModuleData();
    model.reset();
}

TEST(LintaroLibrary, UnreadableFileGivesNoModules)
{
    CModel model("/nonexistent/folder/module.gse");
    std::uint8_t* data = nullptr;
    EXPECT_EQ(model.GetModuleData("", &data), 0);
    EXPECT_EQ(data, nullptr);
}

TEST(LintaroLibrary, ExportedPartsWorkOnTheirOwn)
{
    CParameter parameter;
    parameter.SetName("Mode");
    parameter.SetDefValue(3, 0, 15, 4, -1);
    EXPECT_EQ(parameter.GetName(), "Mode");
    EXPECT_EQ(parameter.GetValue(), 3);
    EXPECT_EQ(parameter.GetBitTo(), 5);

    CParamText texts;
    texts.id(7);
    texts.SetText(1, "on");
    EXPECT_EQ(texts.id(), 7);
    ASSERT_NE(texts.GetText(1), nullptr);
    EXPECT_EQ(*texts.GetText(1), "on");
}

// Every symbol the library exports belongs to one of its three classes; the
// modules stay inside the library.
TEST(LintaroLibrary, ExportsOnlyItsClasses)
{
    const std::string command = std::string("nm -D --defined-only -C '") + LINTARO_LIBRARY_FILE + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) GTEST_SKIP() << "nm is not available";
    const std::regex allowed(R"(^[0-9a-f]+ [A-Za-z] ((CModel|CParameter|CParamText)::.*|(vtable|typeinfo|typeinfo name) for (CModel|CParameter|CParamText))$)");
    std::vector<std::string> others;
    int classSymbols = 0;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        if (std::regex_match(line, allowed)) ++classSymbols;
        else others.push_back(line);
    }
    const int status = pclose(pipe);
    if (status != 0 && classSymbols == 0) GTEST_SKIP() << "nm could not read the library";
    EXPECT_TRUE(others.empty()) << "first foreign symbol: " << others.front();
    EXPECT_GT(classSymbols, 30);
}

}  // namespace
