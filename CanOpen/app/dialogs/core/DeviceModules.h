#pragma once
// The working state of the device modules dialog and its apply step: which
// modules sit in which slot of a modular device, the objects they bring into
// the device's dictionary, and the parameter bytes they exchange with the
// module library.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CanModule.h"

class CCanDevice;

// One row of the linked-modules list.
struct LinkedModule {
    // A working copy of the device's module; null when the device's EDS no
    // longer offers the module a stored entry names.
    std::unique_ptr<CCanModule> module;
    WORD number = 0;
    // The row stands for an entry of the device's module list (applied);
    // otherwise it was added since the last apply.
    bool applied = false;
    ModuleParamList::iterator entry;
    // Some object of the module is mapped into a connected PDO.
    bool linked = false;
};

class ModuleListEditor {
public:
    explicit ModuleListEditor(CCanDevice& device);

    CCanDevice& GetDevice() const { return m_device; }
    // The modules the EDS offers, by ascending number.
    std::vector<const CCanModule*> AvailableModules() const;
    const std::vector<LinkedModule>& Linked() const { return m_linked; }

    // Inserts a copy of the offered module before position (at the end when
    // position is out of range).
    void Add(WORD number, int position);
    enum class RemoveResult { Removed, Refused };
    // Takes the row out of the list; refused for an applied module whose
    // objects a connected PDO maps. The device changes only on Apply.
    RemoveResult Remove(int position);

    // Writes the list to the device: removed modules leave the dictionary,
    // added ones enter it, every module's key follows its slot and the
    // objects modules add to an object are numbered and named again. The
    // device's pins are rebuilt. Every row is applied afterwards.
    void Apply();

    // The module of a row is configurable when its objects include the
    // device's module parameter object.
    bool IsConfigurable(int position) const;
    // The comment lines of a module, each followed by "\r\n", in line order.
    std::string Description(WORD number) const;

    static bool IsLinked(const CCanDevice& device, const ModuleParamEntry& entry);

private:
    const CCanModule* DeviceModule(WORD number) const;
    void Detach(ModuleParamEntry& entry);
    void Renumber();
    void RemoveMappingsOf(const std::vector<ObjDictKey>& keys);
    static void DeleteDetached(ModuleParamEntry& entry);

    CCanDevice& m_device;
    std::vector<LinkedModule> m_linked;
    std::vector<ModuleParamList::iterator> m_removed;
};

// ---- module parameter bytes -------------------------------------------------

// The module description file of a device: the EDS file's folder, the base
// name GSDFileName and "gsd" for the language "German", else "gse".
std::string ModuleDescriptionPath(const std::string& edsPath, const std::string& gsdFileName,
                                  const std::string& language);
// The bytes handed to the library: four bytes per value, least significant
// first, length - 2 bytes in all; bytes no value covers keep defaults (the
// module's bytes from byte 2 on, zero where there are none).
std::vector<std::uint8_t> PackParams(const std::vector<DWORD>& values, int length,
                                     const std::vector<std::uint8_t>& defaults);
// The values in the library's bytes d from byte 2: four bytes each, least
// significant first, a shorter rest as one more value. Empty when offset is
// outside 2..d.size().
std::vector<DWORD> UnpackParams(const std::vector<std::uint8_t>& d, int offset);

// The module library, as the dialog uses it.
class IModuleLibraryModel {
public:
    virtual ~IModuleLibraryModel() = default;
    // The module's bytes; empty when the file does not describe it.
    virtual std::vector<std::uint8_t> GetModuleData(const std::string& name) = 0;
    virtual void SetActualValues(const std::string& name, const std::vector<std::uint8_t>& values) = 0;
    // 1 when the user confirmed the module's parameter dialog.
    virtual int OpenConfigDlg(const std::string& name) = 0;
};
class IModuleLibrary {
public:
    virtual ~IModuleLibrary() = default;
    virtual std::unique_ptr<IModuleLibraryModel> Open(const std::string& path) = 0;
};

struct ConfigurePorts {
    IModuleLibrary* library = nullptr;
    // Whether a file can be read.
    std::function<bool(const std::string& path)> canOpen;
    // Asks for the description file when the built path cannot be read:
    // the chosen path, or empty when cancelled.
    std::function<std::string(const std::string& builtPath, const std::string& extension)> askFile;
    // Shows a message box.
    std::function<void(const std::string& text)> message;
};

// Applies the list, then lets the user edit the parameters of the module in
// row position through the library and writes the edited values back into
// the module's parameter entries (marked modified). The apply step alone
// changes the device, so the caller counts every call as a change.
void ConfigureModule(ModuleListEditor& editor, int position, const ConfigurePorts& ports);
