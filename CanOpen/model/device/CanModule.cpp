/*
 * Builds one module of a modular device, either from its EDS sections or from a project record.
 * LoadModuleSections reads the info section and the numbered comment lines, then calls
 * LoadModuleObjects for the fixed and sub-extend sections. LoadModuleObjects makes one dictionary
 * entry per key and keeps it under its index shifted left 16 bits. Keys the reads leave over are
 * logged. Serialize moves a fixed order of scalars, four maps and the two entry maps; copies share
 * their entries with the original.
 */
#include "CanModule.h"

#include <algorithm>
#include <vector>

#include "CanDevice.h"
#include "CanTypes.h"
#include "LogView.h"

IMPLEMENT_SERIAL(CCanModule, 2 | CRuntimeClass::VERSIONABLE_SCHEMA)

namespace {

constexpr UINT IDS_UNKNOWN_MODULE_ENTRY = 6223;
// Comment lines are numbered by a WORD.
constexpr int kMaxCommentLines = 0xFFFF;

// Logs one message for each key that the reads before it left in the list.
void ReportLeftoverKeys(const EdsKeyList& keys, const std::string& section, const std::string& file)
{
    for (const auto& [key, unused] : keys) GetLogView().AddMessage(IDS_UNKNOWN_MODULE_ENTRY, file, 0, key, section);
}

// The numbers n from 1 to lines for which the section has a key "LINEn"
// (written as the reader asks for it: decimal, no leading zero), ascending.
std::vector<int> CommentLinesPresent(const EdsKeyList& keys, int lines)
{
    std::vector<int> present;
    const std::string prefix = "LINE";
    // The map is sorted, so all keys starting with LINE are contiguous from lower_bound; the loop
    // stops at the first key without the prefix.
    for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        const std::string digits = it->first.substr(prefix.size());
        // Rejects LINE0, LINE01, LINEx and anything over five digits, so stoi cannot overflow and
        // each number has only one spelling.
        if (digits.empty() || digits.size() > 5 || digits[0] == '0' ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const int n = std::stoi(digits);
        if (n <= lines) present.push_back(n);
    }
    // The map orders keys as text, so LINE10 comes before LINE2; sorting gives numeric order.
    std::sort(present.begin(), present.end());
    return present;
}

// The smallest positive number not in the ascending list.
int FirstMissing(const std::vector<int>& ascending)
{
    // For {1,2,4} it returns 3, for {2} it returns 1, and for an empty list it returns 1.
    int expected = 1;
    for (const int n : ascending) {
        if (n != expected) break;
        ++expected;
    }
    return expected;
}

std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with)
{
    const size_t p = text.find(what);
    // Only the first occurrence is replaced; text without what comes back unchanged.
    if (p != std::string::npos) text.replace(p, what.size(), with);
    return text;
}

// ---- record helpers ----

template <class K, class V>
void WriteMap(CArchive& ar, const std::map<K, V>& map)
{
    ar.WriteCount(static_cast<DWORD>(map.size()));
    for (const auto& [k, v] : map) ar << k << v;
}

template <class K, class V>
void ReadMap(CArchive& ar, std::map<K, V>& map, size_t minPairSize)
{
    map.clear();
    // The smallest pair size lets ReadCount check the count against the bytes left.
    const DWORD count = ar.ReadCount(minPairSize);
    for (DWORD i = 0; i < count; ++i) {
        K k{};
        V v{};
        ar >> k >> v;
        // A key read twice keeps its later value.
        map[k] = v;
    }
}

void WriteObjects(CArchive& ar, const ModuleObjectMap& objects)
{
    // A plain DWORD count, not WriteCount; ReadObjects reads it back with operator>> and
    // CheckCount.
    ar << static_cast<DWORD>(objects.size());
    for (const auto& [key, entry] : objects) {
        ar << key;
        entry->Serialize(ar);
    }
}

void ReadObjects(CArchive& ar, ModuleObjectMap& objects)
{
    objects.clear();
    DWORD count = 0;
    ar >> count;
    ar.CheckCount(count, sizeof(DWORD) + CObjDictNode::kMinRecordSize);
    for (DWORD i = 0; i < count; ++i) {
        DWORD key = 0;
        ar >> key;
        auto entry = std::make_shared<CObjDictNode>();
        entry->Serialize(ar);
        // For a duplicate key, emplace keeps the first entry read.
        objects.emplace(key, std::move(entry));
    }
}

}  // namespace

CCanModule::CCanModule() = default;

CCanModule::CCanModule(CCanDevice* device, int moduleNo, const std::string& edsPath,
                       const EdsSectionNames& sectionNames)
{
    // With a null device, number, slot and names keep their defaults.
    if (device == nullptr) return;
    m_slot = 0;
    LoadModuleSections(device, moduleNo, edsPath, sectionNames);
}

// Comments, spare text and the spare maps are not copied. The two entry maps share their pointers,
// so a change to an entry shows in every copy.
CCanModule::CCanModule(const CCanModule& other)
    : CObject(),
      m_moduleNo(other.m_moduleNo),
      m_slot(other.m_slot),
      m_previousSlot(other.m_previousSlot),
      m_productName(other.m_productName),
      m_spareText(other.m_spareText),
      m_productVersion(other.m_productVersion),
      m_productRevision(other.m_productRevision),
      m_orderCode(other.m_orderCode),
      m_fixedObjects(other.m_fixedObjects),
      m_subExtends(other.m_subExtends)
{
}

CCanModule::~CCanModule() = default;

void CCanModule::LoadModuleSections(CCanDevice* device, int moduleNo, const std::string& edsPath,
                                    const EdsSectionNames&)
{
    // Module 3 gives sections such as M3ModuleInfo and M3Comments.
    const std::string prefix = "M" + std::to_string(moduleNo);
    m_moduleNo = moduleNo;

    const std::string infoSection = prefix + "ModuleInfo";
    EdsKeyList keys;
    ReadSectionKeys(infoSection, &keys, edsPath);
    m_productName = ReadIniString(infoSection, "PRODUCTNAME", "", 243, edsPath, &keys, ENTRY_REQUIRED);
    m_productVersion = static_cast<BYTE>(ReadIniInt(infoSection, "PRODUCTVERSION", 0, edsPath, &keys, ENTRY_NONE));
    m_productRevision = static_cast<BYTE>(ReadIniInt(infoSection, "PRODUCTREVISION", 0, edsPath, &keys, ENTRY_NONE));
    m_orderCode = ReadIniString(infoSection, "ORDERCODE", "", 243, edsPath, &keys, ENTRY_NONE);
    ReportLeftoverKeys(keys, infoSection, edsPath);

    const std::string commentSection = prefix + "Comments";
    ReadSectionKeys(commentSection, &keys, edsPath);
    // LINES is capped at 65535, so each line number still fits the WORD comment key.
    const int lines = std::min(ReadIniInt(commentSection, "LINES", 0, edsPath, &keys, ENTRY_REQUIRED), kMaxCommentLines);
    // Only the lines the section holds are read: a count of 65535 over an
    // empty section must cost no more than the section itself. A count
    // beyond what the section holds is reported once, for the first line
    // missing.
    auto readLine = [&](int i) {
        return ReadIniString(commentSection, "LINE" + std::to_string(i), "", 243, edsPath, &keys, ENTRY_OPTIONAL);
    };
    const std::vector<int> present = CommentLinesPresent(keys, lines);
    const int missing = FirstMissing(present);
    // When every line up to LINES exists, missing exceeds lines and nothing is reported.
    bool reported = missing > lines;
    for (const int i : present) {
        if (!reported && i > missing) {
            readLine(missing);
            reported = true;
        }
        m_comments[static_cast<WORD>(i)] = readLine(i);
    }
    if (!reported) readLine(missing);
    ReportLeftoverKeys(keys, commentSection, edsPath);

    LoadModuleObjects(device, m_fixedObjects, prefix + "FixedObjects");
    LoadModuleObjects(device, m_subExtends, prefix + "SubExtends");
}

void CCanModule::LoadModuleObjects(CCanDevice* device, ModuleObjectMap& target, const std::string& section)
{
    // Reads from the device's EDS path, not from the path given to LoadModuleSections.
    const std::string& edsPath = device->GetEdsPath();
    EdsKeyList keys;
    ReadSectionKeys(section, &keys, edsPath);
    // An empty or absent section adds nothing and does not demand NROFENTRIES.
    if (keys.empty()) return;
    // The value is not used; the call only requires the key and takes it out of the list.
    ReadIniInt(section, "NROFENTRIES", -1, edsPath, &keys, ENTRY_REQUIRED);
    device->MarkSectionRead(section);

    std::string upper = section;
    NormalizeString(upper);
    // The match is case-sensitive on the section name. The first SUBEXTENDS or FIXEDOBJECTS in the
    // normalized name is shortened to build the entries' prefix; any other section gets an empty
    // prefix.
    const bool subExtends = section.find("SubExtends") != std::string::npos;
    std::string objectPrefix;
    if (subExtends) {
        objectPrefix = ReplaceFirst(upper, "SUBEXTENDS", "SUBEXT");
    } else if (section.find("FixedObjects") != std::string::npos) {
        objectPrefix = ReplaceFirst(upper, "FIXEDOBJECTS", "FIXED");
    }

    // The names are copied first, so the loop does not walk the list that the reads inside it
    // change.
    const std::vector<std::string> names = [&] {
        std::vector<std::string> v;
        for (const auto& [key, unused] : keys) v.push_back(key);
        return v;
    }();
    for (const std::string& key : names) {
        const std::string indexText = ReadIniString(section, key, "", 255, edsPath, &keys, ENTRY_NONE);
        device->MarkSectionRead(indexText);
        auto entry = std::make_shared<CObjDictNode>(device, indexText, objectPrefix);
        // Sub-index 0 of the index; index 0x2000 gives key 0x20000000.
        const DWORD objectKey = static_cast<DWORD>(entry->GetIndex()) << 16;
        const WORD index = entry->GetIndex();
        target.emplace(objectKey, std::move(entry));  // an entry already held under the key stays
        // Runs even when the new entry was dropped as a duplicate.
        if (subExtends) device->ClearSubExtended(index);
    }
    ReportLeftoverKeys(keys, section, edsPath);
}

void CCanModule::SetEntryOwner(ObjectDictionary* owner)
{
    // The entries are shared, so copies of this module see the new owner too.
    for (auto& [key, entry] : m_fixedObjects) entry->SetOwner(owner);
    for (auto& [key, entry] : m_subExtends) entry->SetOwner(owner);
}

void CCanModule::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading DWORD 0 is reserved, the module number goes out as a DWORD, and m_spareText
        // is not written.
        ar << DWORD{0} << static_cast<DWORD>(m_moduleNo) << m_slot << m_previousSlot << m_productVersion
           << m_productRevision << m_productName << m_orderCode;
        WriteMap(ar, m_spareMap1);
        WriteMap(ar, m_spareMap2);
        WriteMap(ar, m_comments);
        WriteMap(ar, m_spareMap3);
        WriteObjects(ar, m_fixedObjects);
        WriteObjects(ar, m_subExtends);
    } else {
        DWORD reserved = 0;
        DWORD moduleNo = 0;
        // The read order must match the write order above field for field, maps included.
        ar >> reserved >> moduleNo >> m_slot >> m_previousSlot >> m_productVersion >> m_productRevision
           >> m_productName >> m_orderCode;
        m_moduleNo = static_cast<int>(moduleNo);
        ReadMap(ar, m_spareMap1, 8);
        ReadMap(ar, m_spareMap2, 8);
        ReadMap(ar, m_comments, 3);
        ReadMap(ar, m_spareMap3, 5);
        ReadObjects(ar, m_fixedObjects);
        ReadObjects(ar, m_subExtends);
    }
}
