#pragma once
// A module that a modular device (a bus coupler with plug-in modules)
// supports, as its EDS describes it in the sections M<n>ModuleInfo,
// M<n>Comments, M<n>FixedObjects and M<n>SubExtends; and the list of the
// modules linked to a device with the parameters the modules dialog made.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Archive.h"
#include "EdsIni.h"
#include "EdsSectionNames.h"
#include "ObjDictNode.h"
#include "WinTypes.h"

class CCanDevice;
class ObjectDictionary;

// Section names still to be read, upper case, key and value alike.
using SectionNameMap = std::map<std::string, std::string>;

// ---- parameters of the linked modules (kept by the device) -------------

struct FixedParamInfo {
    // The dictionary entry made for the fixed object; only set while the
    // modules dialog applies its list, never stored.
    CObjDictNode* entry = nullptr;
    // The name the device's entry had before the module renamed it; empty
    // for an object the module created.
    std::string savedName;
};
using FixedParam = std::pair<DWORD, FixedParamInfo>;  // ObjDictKey, info
using FixedParamList = std::list<FixedParam>;

using SubExtEntry = std::pair<DWORD, CObjDictNode*>;  // ObjDictKey, entry (not stored)
using SubExtEntryList = std::list<SubExtEntry>;
using SubExtParam = std::pair<DWORD, SubExtEntryList>;  // key of the extended object
using SubExtParamList = std::list<SubExtParam>;

struct ModuleParamSet {
    FixedParamList fixedParams;
    SubExtParamList subExtParams;
};
// Module key: (slot - 1) << 16 | module number.
using ModuleParamEntry = std::pair<DWORD, ModuleParamSet>;
using ModuleParamList = std::list<ModuleParamEntry>;

// ---- the module ---------------------------------------------------------

// Entries a module brings, by ObjDictKey (index << 16). A module and its
// copies share them; the last one that lets go deletes them.
using ModuleObjectMap = std::map<DWORD, std::shared_ptr<CObjDictNode>>;

class CCanModule : public CObject {
    DECLARE_SERIAL(CCanModule)

public:
    // An empty module (no device, number 0), as a project being read makes it.
    CCanModule();
    // Module moduleNo of device's EDS file: reads its sections (slot 0).
    // Throws CCanException 502 after a logged message when a required entry
    // is missing. With a null device the module stays empty.
    CCanModule(CCanDevice* device, int moduleNo, const std::string& edsPath, const EdsSectionNames& sectionNames);
    // A working copy: number, slots, versions, names and the same entries
    // (shared, not duplicated); comments start empty.
    CCanModule(const CCanModule& other);
    CCanModule& operator=(const CCanModule&) = delete;
    ~CCanModule() override;

    void LoadModuleSections(CCanDevice* device, int moduleNo, const std::string& edsPath,
                            const EdsSectionNames& sectionNames);
    void LoadModuleObjects(CCanDevice* device, ModuleObjectMap& target, const std::string& section);

    // The entries were read while owned by another dictionary (an import in
    // progress); they now belong to owner's device.
    void SetEntryOwner(ObjectDictionary* owner);

    int GetModuleNo() const { return m_moduleNo; }
    WORD GetSlot() const { return m_slot; }
    WORD GetPreviousSlot() const { return m_previousSlot; }
    // The slot moves to previousSlot; slot takes the new one.
    void SetSlot(WORD slot)
    {
        m_previousSlot = m_slot;
        m_slot = slot;
    }
    const std::string& GetProductName() const { return m_productName; }
    const std::string& GetOrderCode() const { return m_orderCode; }
    BYTE GetProductVersion() const { return m_productVersion; }
    BYTE GetProductRevision() const { return m_productRevision; }
    const std::map<WORD, std::string>& GetComments() const { return m_comments; }
    const ModuleObjectMap& GetFixedObjects() const { return m_fixedObjects; }
    const ModuleObjectMap& GetSubExtends() const { return m_subExtends; }

    // The module record of the project.
    void Serialize(CArchive& ar) override;

private:
    int m_moduleNo = 0;
    WORD m_slot = 0;
    WORD m_previousSlot = 0;
    std::string m_productName;
    std::string m_spareText;
    BYTE m_productVersion = 0;
    BYTE m_productRevision = 0;
    std::string m_orderCode;
    std::map<WORD, std::string> m_comments;
    std::map<DWORD, DWORD> m_spareMap1;
    std::map<DWORD, DWORD> m_spareMap2;
    ModuleObjectMap m_fixedObjects;
    ModuleObjectMap m_subExtends;
    std::map<DWORD, std::string> m_spareMap3;
};
