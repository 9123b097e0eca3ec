// The device's project record.
#include <memory>
#include <string>

#include "CanDevice.h"

namespace {

// The version written; every older one is read.
constexpr DWORD kDeviceRecordVersion = 4;
// Written between the modules and the network variables; read and not checked.
const std::string kEndMarker = "end of object";

// Smallest records, for checking counts against the bytes left.
constexpr size_t kMinModuleRecord = 4 + 4 + 2 + 2 + 1 + 1 + 1 + 1 + 4 * 2 + 4 + 4;
constexpr size_t kMinNetVarRecord = 4 + 4 + 4 + 2 + 2 + 2 + 1 + 4 + 1;

bool HasFile(const CArchive& ar) { return !ar.GetFilePath().empty(); }

DWORD ReadCheckedCount(CArchive& ar, size_t minElementSize)
{
    DWORD count = 0;
    ar >> count;
    ar.CheckCount(count, minElementSize);
    return count;
}

// The module parameter list: DWORD entry count; per entry DWORD module key,
// DWORD fixed count, per fixed parameter DWORD key and CString saved name,
// DWORD sub-extend count, per sub-extend DWORD key, DWORD inner count and
// per inner element DWORD ObjDictKey. Entry pointers are not stored.
void WriteModuleParams(CArchive& ar, const ModuleParamList& list)
{
    ar << static_cast<DWORD>(list.size());
    for (const auto& [moduleKey, set] : list) {
        ar << moduleKey << static_cast<DWORD>(set.fixedParams.size());
        for (const auto& [key, info] : set.fixedParams) ar << key << info.savedName;
        ar << static_cast<DWORD>(set.subExtParams.size());
        for (const auto& [key, entries] : set.subExtParams) {
            ar << key << static_cast<DWORD>(entries.size());
            for (const auto& [entryKey, entry] : entries) ar << entryKey;
        }
    }
}

// Appends what it reads to list.
void ReadModuleParams(CArchive& ar, ModuleParamList& list)
{
    ModuleParamList read;
    const DWORD count = ReadCheckedCount(ar, 12);
    for (DWORD i = 0; i < count; ++i) {
        ModuleParamEntry entry;
        ar >> entry.first;
        const DWORD fixedCount = ReadCheckedCount(ar, 5);
        for (DWORD f = 0; f < fixedCount; ++f) {
            FixedParam param;
            ar >> param.first >> param.second.savedName;
            entry.second.fixedParams.push_back(std::move(param));
        }
        const DWORD subCount = ReadCheckedCount(ar, 8);
        for (DWORD s = 0; s < subCount; ++s) {
            SubExtParam param;
            ar >> param.first;
            const DWORD innerCount = ReadCheckedCount(ar, 4);
            for (DWORD k = 0; k < innerCount; ++k) {
                DWORD key = 0;
                ar >> key;
                param.second.emplace_back(key, nullptr);
            }
            entry.second.subExtParams.push_back(std::move(param));
        }
        read.push_back(std::move(entry));
    }
    list.splice(list.end(), read);
}

}  // namespace

void CCanDevice::Serialize(CArchive& ar)
{
    CCanComponent::Serialize(ar);
    if (!HasFile(ar)) return;

    DWORD version = kDeviceRecordVersion;
    ar.Transfer(version);
    // A later program's layout cannot be known; reading it as ours would
    // turn its fields into garbage.
    if (version > kDeviceRecordVersion) {
        throw ArchiveError(ArchiveError::Kind::BadSchema,
                           "device record version " + std::to_string(version) + " is not known");
    }
    ar.Transfer(m_edsPath);
    ar.Transfer(m_nodeId);
    ar.Transfer(m_pictureFile);
    ar.Transfer(m_dialogText1);
    ar.Transfer(m_dialogText2);
    ar.Transfer(m_dictChanged);
    for (int* range : {&m_rangeLo1, &m_rangeHi1, &m_rangeLo2, &m_rangeHi2, &m_rangeSpare}) ar.Transfer(*range);
    m_fileInfo.Serialize(ar);
    m_deviceInfo.Serialize(ar);
    m_plc.Serialize(ar);
    m_gsd.Serialize(ar);
    ar.Transfer(m_groupId);
    ar.Transfer(m_reserved);
    if (ar.IsLoading()) {
        m_plc.MessageWindow = 0;
        m_plc.owner = this;
    }
    if (version > 3) ar.Transfer(m_plc.MessageWindow);
    ObjectDictionary::Serialize(ar);

    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_modules.size());
        for (const auto& [number, module] : m_modules) {
            ar << number;
            module->Serialize(ar);
        }
        WriteModuleParams(ar, m_moduleParams);
        ar << kEndMarker;

        ar << static_cast<DWORD>(m_netVars.size());
        for (const auto& [key, var] : m_netVars) {
            ar << key;
            var->Serialize(ar);
        }
        ar.WriteCount(static_cast<DWORD>(m_dummyUsage.size()));
        for (const auto& [key, value] : m_dummyUsage) ar << key << value;
        ar.WriteCount(static_cast<DWORD>(m_tools.size()));
        for (const auto& [key, value] : m_tools) ar << key << value;
        return;
    }

    if (version > 0) {
        m_modules.clear();
        const DWORD count = ReadCheckedCount(ar, sizeof(WORD) + kMinModuleRecord);
        for (DWORD i = 0; i < count; ++i) {
            WORD number = 0;
            ar >> number;
            auto module = std::make_unique<CCanModule>();
            module->Serialize(ar);
            // The entries a module brings evaluate their values on this device.
            module->SetEntryOwner(this);
            m_modules[number] = std::move(module);
        }
    }
    if (version > 1) ReadModuleParams(ar, m_moduleParams);

    std::string endMarker;
    ar >> endMarker;

    m_netVars.clear();
    const DWORD varCount = ReadCheckedCount(ar, sizeof(WORD) + kMinNetVarRecord);
    for (DWORD i = 0; i < varCount; ++i) {
        WORD key = 0;
        ar >> key;
        auto var = std::make_unique<CCanNetworkVar>();
        var->Serialize(ar);
        m_netVars[key] = std::move(var);
    }

    m_dummyUsage.clear();
    const DWORD dummyCount = ar.ReadCount(2 * sizeof(WORD));
    for (DWORD i = 0; i < dummyCount; ++i) {
        WORD key = 0;
        WORD value = 0;
        ar >> key >> value;
        m_dummyUsage[key] = value;
    }
    // The program never fills the tools map; whatever a file holds there is
    // read past.
    m_tools.clear();
    const DWORD toolCount = ar.ReadCount(sizeof(WORD) + sizeof(DWORD));
    for (DWORD i = 0; i < toolCount; ++i) {
        WORD key = 0;
        DWORD value = 0;
        ar >> key >> value;
    }

    UpdateTxPins();
    UpdateRxPins();
    SetImportFlag(0);
    // A project written while the label still showed the product name shows
    // the device's own name now.
    ShowDiagramName();
}
