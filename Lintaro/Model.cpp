/*
 * Gives the services of a model read from a module description file. The constructor reads the
 * file through ParseFile, which fills the module, text and parameter tables that the other methods
 * share. GetModuleData and SetActualValues find modules through MatchingModules, which uses the
 * exact-then-contained name rule. OpenConfigDlg accepts only an exact name and hands the module to
 * the dialog port.
 */
#include "Model.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "CanTypes.h"
#include "GsdText.h"
#include "MessageBox.h"
#include "ModuleDialogPort.h"

namespace {

std::string UpperCased(std::string text)
{
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CModel::CModel(const char* path) : path(path ? path : "")
{
    fileRead = ParseFile();
}

void CModel::Clear()
{
    moduleTable.RemoveAll();
    textTable.RemoveAll();
    parameterTable.RemoveAll();
    header = ModuleFileHeader{};
    // ParseFile tests header keywords only while this is non-zero, and each keyword match takes
    // one off it, including a repeated keyword.
    keywordCount = 52;
}

CModel::~CModel()
{
    moduleTable.RemoveAll();
    textTable.RemoveAll();
    parameterTable.RemoveAll();
    dataCopy.reset();
}

std::vector<CModule*> CModel::MatchingModules(const std::string& name) const
{
    std::vector<CModule*> exact;
    moduleTable.ForEach([&](std::uint16_t, const std::unique_ptr<CModule>& module) {
        if (module->name == name) exact.push_back(module.get());
        return true;
    });
    // Exact matches win outright, so a name that is also part of longer names picks only its own
    // module.
    if (!exact.empty()) return exact;

    // No module carries the name itself: fall back to names that contain it,
    // ignoring case (blanks count), as device files often shorten a module's
    // name.
    const std::string wanted = UpperCased(name);
    std::vector<CModule*> containing;
    moduleTable.ForEach([&](std::uint16_t, const std::unique_ptr<CModule>& module) {
        if (UpperCased(module->name).find(wanted) != std::string::npos) containing.push_back(module.get());
        return true;
    });
    return containing;
}

int CModel::GetModuleData(const char* name, std::uint8_t** data)
{
    if (!data) return 0;
    // Modules without bytes are skipped, so the first match that has bytes supplies the data.
    for (CModule* module : MatchingModules(name ? name : "")) {
        if (module->bytes.empty()) continue;
        // The model keeps its own copy until ReleaseModuleData or the destructor; the caller's
        // buffer is separate.
        dataCopy = std::make_unique<std::vector<std::uint8_t>>(module->bytes);
        const std::size_t length = module->bytes.size();
        void* buffer = std::malloc(length);
        if (!buffer) {
            AfxMessageBox("Not enough memory", MB_OK);
            return 0;
        }
        std::memcpy(buffer, module->bytes.data(), length);
        *data = static_cast<std::uint8_t*>(buffer);
        return static_cast<int>(length);
    }
    return 0;
}

void CModel::SetActualValues(const char* name, const char* values, int length)
{
    if (!values) return;
    for (CModule* module : MatchingModules(name ? name : "")) {
        const long long n = static_cast<long long>(module->bytes.size());
        // Bytes 0 and 1 belong to the module's own header and never change.
        if (n < 3 || static_cast<long long>(length) + 2 < n) continue;
        std::memcpy(module->bytes.data() + 2, values, static_cast<std::size_t>(n - 2));
    }
}

int CModel::OpenConfigDlg(const char* name)
{
    const std::string wanted = name ? name : "";
    CModule* module = GetModuleByName(wanted);
    if (!module) {
        AfxMessageBox(lintaro::FormatText("Module %s not found in configuration file", wanted), MB_OK);
        return 0;
    }
    if (module->refTable.IsEmpty()) {
        AfxMessageBox(lintaro::FormatText("No parameters defined for module %s", wanted), MB_OK);
        return 0;
    }
    IModuleDialogPort* port = GetModuleDialogPort();
    if (!port) return 0;
    return port->RunModuleDialog(*this, *module) ? 1 : 0;
}

void CModel::ReleaseModuleData() { dataCopy.reset(); }

CModule* CModel::GetModuleByName(const std::string& name)
{
    CModule* found = nullptr;
    moduleTable.ForEach([&](std::uint16_t, const std::unique_ptr<CModule>& module) {
        if (module->name != name) return true;
        found = module.get();
        // Returning false stops the walk, so the first exact match in walking order is used.
        return false;
    });
    return found;
}
