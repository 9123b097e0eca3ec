// gsdload: reads module description files and prints one line per file:
//   path <TAB> ok|unreadable <TAB> modules <TAB> parameter definitions <TAB> text lists
// With -v, each module follows on a line of its own:
//   <TAB> name <TAB> byte count <TAB> bytes in hex
// Exit status: 0 when every file was read, 1 when one was unreadable, 2 on
// wrong use.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Model.h"

namespace {

class ModelSummary : public CModel {
public:
    using CModel::CModel;

    bool Readable() const { return fileRead != 0; }
    std::size_t ModuleCount() const { return moduleTable.GetCount(); }
    std::size_t ParameterCount() const { return parameterTable.GetCount(); }
    std::size_t TextListCount() const { return textTable.GetCount(); }

    // Modules in the order of the file.
    std::vector<const CModule*> Modules() const
    {
        std::map<int, const CModule*> byIndex;
        moduleTable.ForEach([&](std::uint16_t index, const std::unique_ptr<CModule>& module) {
            byIndex[index] = module.get();
            return true;
        });
        std::vector<const CModule*> modules;
        for (const auto& [index, module] : byIndex) modules.push_back(module);
        return modules;
    }
};

void PrintModule(const CModule& module)
{
    const auto& bytes = module.GetBytes();
    std::string hex;
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i) hex += ' ';
        hex += pair;
    }
    std::printf("\t%s\t%zu\t%s\n", module.GetName().c_str(), bytes.size(), hex.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v") verbose = true;
        else paths.push_back(arg);
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: gsdload [-v] FILE...\n");
        return 2;
    }

    int status = 0;
    for (const std::string& path : paths) {
        const ModelSummary model(path.c_str());
        if (!model.Readable()) status = 1;
        std::printf("%s\t%s\t%zu\t%zu\t%zu\n", path.c_str(), model.Readable() ? "ok" : "unreadable",
                    model.ModuleCount(), model.ParameterCount(), model.TextListCount());
        if (verbose)
            for (const CModule* module : model.Modules()) PrintModule(*module);
    }
    return status;
}
