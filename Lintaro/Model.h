#pragma once
// The module library's one service: for a module description file (GSD
// syntax) it gives a module's parameter bytes, takes values for them and lets
// the user edit them in a dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KeyedTable.h"
#include "LintaroApi.h"
#include "Module.h"
#include "ModuleFileHeader.h"
#include "ParamText.h"
#include "Parameter.h"

class LINTARO_API CModel {
public:
    // Reads the file; an unreadable file leaves an empty model.
    explicit CModel(const char* path);
    // The tables are owned; a copy would free them twice.
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;
    virtual ~CModel();

    // Bytes of the first module whose name matches (see MatchingModules) and
    // that has bytes: *data gets a malloc'ed buffer that belongs to the
    // caller; returns its length, 0 when there is none (*data unchanged).
    int GetModuleData(const char* name, std::uint8_t** data);
    // Bytes 2 ... n-1 of every matching module of n bytes take values[0 ...
    // n-3] when length + 2 >= n.
    void SetActualValues(const char* name, const char* values, int length);
    // Shows the parameter dialog of the module named exactly name; 1 when the
    // user pressed OK, else 0.
    int OpenConfigDlg(const char* name);
    // Frees the model's own copy of the bytes last handed out.
    void ReleaseModuleData();

protected:
    int ParseFile();
    int AssignMandatoryData(std::string line);
    int AssignParam(std::string line, const char* keyword, int& field, int def);
    int AssignParam(std::string line, const char* keyword, std::string& field, const std::string& def);
    int AssignText(std::string& line);
    // 1; 0 when the line's bit numbers lie outside 0 to 7 (the definition is
    // then not to be kept).
    int AssignParamData(std::string line, CParameter* param);
    int AssignModulePrmData(std::string line, CModule* module);
    int AssignModulePrmConst(std::string line, CModule* module);
    int AssignModulePrmExt(std::string line, CModule* module, int ref);
    CModule* GetModuleByName(const std::string& name);
    // Empties the model, as a file that cannot be read leaves it.
    void Clear();

    // The modules that GetModuleData and SetActualValues act on, in walking
    // order: those named exactly name when there are any, otherwise those
    // whose name contains name, ignoring case.
    std::vector<CModule*> MatchingModules(const std::string& name) const;

    std::string path;
    ModuleFileHeader header;
    int keywordCount = 52;
    KeyedTable<std::uint16_t, std::unique_ptr<CParamText>> textTable;
    KeyedTable<std::uint16_t, std::unique_ptr<CParameter>> parameterTable;
    KeyedTable<std::uint16_t, std::unique_ptr<CModule>> moduleTable;
    std::unique_ptr<std::vector<std::uint8_t>> dataCopy;
    // ParseFile's result: 1 when the file was read, 0 when it could not be.
    int fileRead = 0;

private:
    friend class CModule;
};
