// Every third-party module description file of the corpus: read without
// crash, its modules' values read and written back without changing a byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "LintaroTestModel.h"
#include "ModuleParamEditor.h"

namespace {

namespace fs = std::filesystem;

// Every regular file under the corpus folder's "gsd" subfolder, searched recursively and sorted so
// the run order is stable. A missing folder gives an empty list, and the test then skips. The
// error_code overloads keep an unreadable folder from throwing.
std::vector<fs::path> CorpusFiles()
{
    std::vector<fs::path> files;
    const fs::path root = fs::path(DORVANE_CORPUS_DIR) / "gsd";
    std::error_code error;
    if (!fs::is_directory(root, error)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// True when the dialog would show every list row with the text of its own
// value, so an unchanged OK must write the same bytes.
bool ListsShowTheirValues(const ModuleParamEditor& editor)
{
    for (const ModuleParamRow& row : editor.GetRows()) {
        if (!row.hasList) continue;
        // A list row with no selection cannot show the text of its value.
        if (row.selected < 0) return false;
        const auto chosen = static_cast<std::size_t>(row.selected);
        // The chosen entry must stand for exactly the stored value.
        if (row.choiceIndices[chosen] != static_cast<std::uint32_t>(row.value)) return false;
        // A choice text that appears twice would not say which value it stands for, so the round
        // trip could not be checked.
        if (std::count(row.choices.begin(), row.choices.end(), row.choices[chosen]) != 1) return false;
    }
    return true;
}

TEST(GsdCorpus, EveryFileReads)
{
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << DORVANE_CORPUS_DIR;

    std::size_t modules = 0, withBytes = 0, parameters = 0, textLists = 0, references = 0, checkedOks = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        TestModel model(path.string().c_str());
        // Each file must read completely, with FileRead reporting 1.
        EXPECT_EQ(model.FileRead(), 1);
        modules += model.ModuleCount();
        parameters += model.ParameterCount();
        textLists += model.TextListCount();
        for (CModule* module : model.Modules()) {
            SCOPED_TRACE(module->GetName());
            const Bytes original = module->GetBytes();
            // The module's bytes are exactly as long as its declared data length.
            EXPECT_EQ(original.size(), static_cast<std::size_t>(module->GetDataLen()));
            if (!original.empty()) ++withBytes;
            references += module->GetRefTable().GetCount();

            // Each value written back at its own place.
            for (int k = 2; k <= module->GetRefCount(); ++k) {
                CParameter* p = module->GetParameter(k);
                if (!p) continue;
                p->SetValue(module->GetParamValue(k));
                module->WriteValue(k);
            }
            EXPECT_EQ(module->GetBytes(), original);

            // The dialog's rows, and its OK with nothing edited.
            ModuleParamEditor editor(*module);
            std::vector<std::string> cells;
            for (const ModuleParamRow& row : editor.GetRows())
                cells.push_back(row.hasList ? (row.selected >= 0 ? row.choices[static_cast<std::size_t>(row.selected)]
                                                                 : std::string())
                                            : row.text);
            std::string message;
            const bool applied = editor.Apply(cells, message);
            const bool hasRows = std::any_of(editor.GetRows().begin(), editor.GetRows().end(),
                                             [](const ModuleParamRow& row) { return row.defined; });
            // The unchanged-bytes check is counted only when Apply succeeded, at least one row is
            // defined and every list shows its own value.
            if (applied && hasRows && ListsShowTheirValues(editor)) {
                ++checkedOks;
                EXPECT_EQ(module->GetBytes(), original);
            }
            // An Apply that is refused must leave the bytes untouched.
            if (!applied) {
                EXPECT_EQ(module->GetBytes(), original);
            }
        }
    }
    std::printf("corpus: %zu files, %zu modules (%zu with parameter bytes), %zu parameter definitions, "
                "%zu text lists, %zu references, %zu unchanged dialog OKs checked\n",
                files.size(), modules, withBytes, parameters, textLists, references, checkedOks);
    EXPECT_GT(modules, 0u);
    EXPECT_GT(parameters, 0u);
    // At least one dialog OK must have been checked, so the test is never passed with nothing
    // checked.
    EXPECT_GT(checkedOks, 0u);
}

}  // namespace
