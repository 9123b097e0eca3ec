/*
 * TestModel inherits CModel's constructors, so it is built from a module description file path
 * like the real model. It opens up the model's protected tables and read state to the tests:
 * counts, entries by id, the file header and the last data copy. Modules() lists the modules in
 * index order. TempGsd writes a given text to a uniquely named file in the system temporary folder
 * and deletes it when it goes out of scope, so tests can build small description files inline, and
 * FixturePath gives paths into the fixtures folder.
 */
#pragma once
// Test access to a model's tables, and module description files written on
// the fly into the temporary folder.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Model.h"

class TestModel : public CModel {
public:
    using CModel::CModel;
    using CModel::AssignParamData;
    using CModel::GetModuleByName;

    int FileRead() const { return fileRead; }
    const ModuleFileHeader& Header() const { return header; }
    int KeywordCount() const { return keywordCount; }
    std::size_t TextListCount() const { return textTable.GetCount(); }
    std::size_t ParameterCount() const { return parameterTable.GetCount(); }
    std::size_t ModuleCount() const { return moduleTable.GetCount(); }

    CParamText* TextList(int id)
    {
        // The id is cast to the table's 16-bit key; an id not in the table gives null.
        auto* entry = textTable.Lookup(static_cast<std::uint16_t>(id));
        return entry ? entry->get() : nullptr;
    }
    CParameter* Param(int id)
    {
        auto* entry = parameterTable.Lookup(static_cast<std::uint16_t>(id));
        return entry ? entry->get() : nullptr;
    }
    CModule* Module(const std::string& name) { return GetModuleByName(name); }
    const std::vector<std::uint8_t>* DataCopy() const { return dataCopy.get(); }

    // Modules in file order.
    std::vector<CModule*> Modules()
    {
        // The modules are collected into a map keyed by table index, so the result is in index
        // order whatever order ForEach visits them.
        std::map<int, CModule*> byIndex;
        moduleTable.ForEach([&](std::uint16_t index, const std::unique_ptr<CModule>& module) {
            byIndex[index] = module.get();
            return true;
        });
        std::vector<CModule*> modules;
        for (const auto& entry : byIndex) modules.push_back(entry.second);
        return modules;
    }
};

// A file with the given bytes in the temporary folder, removed again when
// the object goes.
class TempGsd {
public:
    explicit TempGsd(const std::string& content)
    {
        // The process id plus an atomic counter give each file its own name, both within one test
        // process and across test processes running at the same time.
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::temp_directory_path() /
                 ("lintaro_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".gsd"))
                    .string();
        // Binary mode writes the content's bytes unchanged.
        std::ofstream(path_, std::ios::binary) << content;
    }
    // Copying is deleted, so each file is removed exactly once, by its one owner.
    ~TempGsd() { std::filesystem::remove(path_); }
    TempGsd(const TempGsd&) = delete;
    TempGsd& operator=(const TempGsd&) = delete;

    const char* Path() const { return path_.c_str(); }

private:
    std::string path_;
};

inline std::string FixturePath(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/gsd/" + name; }

using Bytes = std::vector<std::uint8_t>;
