// The device's services around its PDOs: pins for the connection matrix,
// free PDOs and COB-IDs, mapping words, network variables and the process
// image they form, the EDS description and the link to the device's group.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DiagramLink.h"
#include "DiagramModel.h"

namespace {

constexpr WORD kReceiveCommBase = 0x1400;
constexpr WORD kMappingOffset = 0x200;
constexpr WORD kFirstNetVarIndex = 0xA040;
constexpr int kMaxPdosSearched = 512;

// Pins are named for every mappable object of a device at each import, so
// the names are put together by hand in a buffer rather than through a
// format string or a character at a time.
char* PutHex(char* out, unsigned value, int digits, const char* alphabet)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = alphabet[(value >> shift) & 0xFu];
    return out;
}

// "0x" and four upper-case hex digits.
std::string FormatIndex(unsigned index)
{
    char text[6] = {'0', 'x'};
    PutHex(text + 2, index & 0xFFFFu, 4, "0123456789ABCDEF");
    return std::string(text, sizeof text);
}

// "0x", four upper-case hex digits, "," and two lower-case hex digits.
std::string FormatObject(unsigned index, unsigned sub)
{
    char text[9] = {'0', 'x'};
    char* end = PutHex(text + 2, index & 0xFFFFu, 4, "0123456789ABCDEF");
    *end++ = ',';
    PutHex(end, sub & 0xFFu, 2, "0123456789abcdef");
    return std::string(text, sizeof text);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// One network variable mapped into a connected PDO, while the process image
// is laid out again.
struct ProcessImageRecord {
    ObjDictKey objectKey = 0;
    WORD bitClass = 0;  // 8, 16, 32, 64; plus 400 in a transmit PDO
    CCanPdo* pdo = nullptr;
    BYTE entry = 0;
    ObjDictKey newKey = 0;
    WORD commIndex = 0;
    ObjDictKey mappingKey = 0;
    std::string name;
    int access = -1;
};

// Where each size class of the process image lives, receive side first.
struct ImageArea {
    WORD bitClass;
    WORD index;
    int dataType;
};
constexpr ImageArea kImageAreas[] = {
    {8, 0xA4C0, DT_UNSIGNED8},    {16, 0xA580, DT_UNSIGNED16},  {32, 0xA680, DT_UNSIGNED32},
    {64, 0xA8C0, DT_UNSIGNED64},  {408, 0xA040, DT_UNSIGNED8},  {416, 0xA100, DT_UNSIGNED16},
    {432, 0xA200, DT_UNSIGNED32}, {464, 0xA440, DT_UNSIGNED64},
};

const ImageArea* FindArea(WORD bitClass)
{
    for (const ImageArea& area : kImageAreas)
        if (area.bitClass == bitClass) return &area;
    return nullptr;
}

// Whether a variable of type/access may be kept in a segment made for
// segType/segAccess.
bool IsCompatibleSegment(int type, int access, int segType, int segAccess)
{
    if (IsWritableAccess(access) != IsWritableAccess(segAccess)) return false;
    if (GetDataTypeBitSize(static_cast<WORD>(type)) != GetDataTypeBitSize(static_cast<WORD>(segType))) return false;
    // Floating point values only share segments with their own kind.
    if ((type == DT_REAL32) != (segType == DT_REAL32)) return false;
    if ((type == DT_REAL64) != (segType == DT_REAL64)) return false;
    return true;
}

// Only the four sizes have an area of the process image.
bool HasImageArea(DWORD mappingValue)
{
    const DWORD bits = mappingValue & 0xFFu;
    return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

// The network variables that connected PDOs map: the key of each mapped
// object at 0xA040 or above, with the mapping value, in PDO key order.
template <class Visit>
void ForEachMappedVariable(const CCanDevice& device, Visit visit)
{
    for (const auto& [pdoKey, pdoPtr] : device.GetPdoMap()) {
        CCanPdo* pdo = pdoPtr.get();
        if (!pdo->IsConnected()) continue;
        for (int i = 1; i <= 8; ++i) {
            const DWORD value = pdo->GetMappingValue(i);
            if ((value >> 16) >= kFirstNetVarIndex) visit(pdo, i, value);
        }
    }
}

// First sub-index of each size class: each class begins at the first
// position aligned to its own size after the smaller classes, 8-bit first.
std::map<WORD, int> ImageStarts(std::map<WORD, int> counts)
{
    auto half = [](int n) { return (n + 1) / 2; };
    std::map<WORD, int> start;
    for (WORD tx : {0, 400}) {
        start[static_cast<WORD>(tx + 8)] = 1;
        start[static_cast<WORD>(tx + 16)] = half(counts[static_cast<WORD>(tx + 8)]) + 1;
        start[static_cast<WORD>(tx + 32)] =
            half(start[static_cast<WORD>(tx + 16)] - 1 + counts[static_cast<WORD>(tx + 16)]) + 1;
        start[static_cast<WORD>(tx + 64)] =
            half(start[static_cast<WORD>(tx + 32)] - 1 + counts[static_cast<WORD>(tx + 32)]) + 1;
    }
    return start;
}

}  // namespace

// ---- pins ------------------------------------------------------------------

int CCanDevice::UpdateTxPins()
{
    UpdatePins(m_txPins, 0x1800, 0x1A00, 1);
    return 0;
}

int CCanDevice::UpdateRxPins()
{
    UpdatePins(m_rxPins, 0x1400, 0x1600, 0);
    return 0;
}

void CCanDevice::UpdatePins(DevicePins& pins, WORD first, WORD end, int direction)
{
    pins.Clear();
    // The mappable entries in key order; those a PDO maps already are struck.
    std::vector<std::pair<ObjDictKey, CObjDictNode*>> candidates;
    CollectMappable(direction, candidates);
    std::vector<ObjDictKey> mappedKeys;

    // The PDOs of the range in index order, by one walk of the ordered PDO
    // keys rather than a search for every index of the range.
    const auto& pdos = GetPdoMap();
    const PdoKey last = MakePdoKey(static_cast<WORD>(end - 1), direction);
    for (auto it = pdos.lower_bound(MakePdoKey(first, direction)); it != pdos.end() && it->first <= last; ++it) {
        if (it->second == nullptr) continue;
        const DWORD index = it->first & 0xFFFFu;
        std::vector<PinEntry>& mapped = pins.GetPdoMap()[PinEntry(FormatIndex(index), nullptr)];
        const CObjDictNode* mapping = FindNode(static_cast<WORD>(index + kMappingOffset), 0);
        const int count = mapping ? mapping->GetSubNumber() : 0;
        for (int k = 1; k < count; ++k) {
            const CObjDictNode* entry = FindNode(static_cast<WORD>(index + kMappingOffset), static_cast<WORD>(k));
            if (entry == nullptr) continue;
            const DWORD value = ParseNumber(entry->GetValue());
            const ObjDictKey key = MakeObjDictKey(static_cast<WORD>(value >> 16), static_cast<WORD>((value >> 8) & 0xFF));
            mappedKeys.push_back(key);
            if (CObjDictNode* object = FindNodeByKey(key))
                mapped.emplace_back(FormatObject(KeyIndex(key), KeySubIndex(key)), object);
        }
        if (mapped.empty()) mapped.emplace_back(std::string(), nullptr);
    }

    std::sort(mappedKeys.begin(), mappedKeys.end());
    pins.GetMappableList().reserve(candidates.size());
    for (const auto& [key, entry] : candidates) {
        if (KeyIndex(key) < first || std::binary_search(mappedKeys.begin(), mappedKeys.end(), key)) continue;
        pins.GetMappableList().emplace_back(FormatObject(KeyIndex(key), KeySubIndex(key)), entry);
    }
}

// ---- PDO services --------------------------------------------------------------

BOOL CCanDevice::IsCobIdFree(DWORD cobId) const
{
    for (const auto& [key, pdo] : GetPdoMap())
        if (pdo->IsConnected() && (pdo->GetCobId() & 0x1FFFFFFFu) == (cobId & 0xFFFFu)) return FALSE;
    return TRUE;
}

CCanPdo* CCanDevice::FindFreePdo(int direction) const
{
    const DWORD base = kReceiveCommBase + 0x400u * static_cast<DWORD>(direction & 1);
    const DWORD bound = base + static_cast<DWORD>(std::min<size_t>(GetPdoCount(), kMaxPdosSearched));
    CCanPdo* writable = nullptr;
    for (DWORD index = base; index <= bound; ++index) {
        CCanPdo* pdo = FindPdo(static_cast<WORD>(index), direction);
        if (pdo == nullptr || pdo->IsConnected() || !pdo->IsMappingWritable()) continue;
        // A PDO that maps nothing yet is the best place for a new mapping.
        if (pdo->GetMappingSubNumber() <= 1) return pdo;
        if (writable == nullptr) writable = pdo;
    }
    return writable;
}

CCanPdo* CCanDevice::FindUnconnectedPdo(int direction) const
{
    const DWORD base = kReceiveCommBase + 0x400u * static_cast<DWORD>(direction & 1);
    const DWORD bound = base + static_cast<DWORD>(std::min<size_t>(GetPdoCount(), kMaxPdosSearched));
    for (DWORD index = base; index <= bound; ++index) {
        CCanPdo* pdo = FindPdo(static_cast<WORD>(index), direction);
        if (pdo != nullptr && !pdo->IsConnected()) return pdo;
    }
    return nullptr;
}

WORD CCanDevice::GetPdoIndexBound(int direction) const
{
    const WORD base = static_cast<WORD>(kReceiveCommBase + 0x400 * (direction & 1));
    if (GetPdoCount() > 511) return static_cast<WORD>(base + kMappingOffset);
    return static_cast<WORD>(base + GetPdoCount());
}

DWORD CCanDevice::MakeMappingEntry(WORD index, WORD sub) const
{
    const CObjDictNode* entry = FindNode(index, sub);
    if (entry == nullptr) return 0;
    // The length field of a mapping word has eight bits.
    return (static_cast<DWORD>(index) << 16) | ((static_cast<DWORD>(sub) & 0xFFu) << 8) | (entry->GetBitSize() & 0xFFu);
}

void CCanDevice::RelinkPdoPartners()
{
    const PdoCobIdIndex index(GetParent());
    RelinkPdoPartners(index);
}

void CCanDevice::RelinkPdoPartners(const PdoCobIdIndex& index)
{
    for (const auto& [key, pdo] : GetPdoMap()) pdo->RelinkPartners(index);
}

// ---- network variables ---------------------------------------------------------

void CCanDevice::GetNetworkVars(std::map<WORD, CCanNetworkVar*>& vars) const
{
    vars.clear();
    for (const auto& [key, var] : m_netVars) vars[key] = var.get();
}

ObjDictKey CCanDevice::AddNetworkVariable(int dataType, int access, const std::string& name)
{
    const WORD key = static_cast<WORD>(((dataType & 0xFF) << 8) | (access & 0xFF));
    const CCanNetworkVar* segment = nullptr;
    if (auto it = m_netVars.find(key); it != m_netVars.end()) {
        segment = it->second.get();
    } else {
        for (const auto& [segKey, var] : m_netVars) {
            if (IsCompatibleSegment(dataType & 0xFF, access & 0xFF, segKey >> 8, segKey & 0xFF)) {
                segment = var.get();
                break;
            }
        }
    }
    if (segment == nullptr) return 0;

    const WORD index = segment->RangeFrom;
    const int segType = static_cast<int>(segment->Type);
    if (FindNode(index, 0) == nullptr) {
        auto* root = new CObjDictNode(index, 0, "NetVarArray", 0, OBJ_ARRAY, segType, ACCESS_RW, 0, this);
        root->SetNetVar(1);
        AddNode(root);
    }
    const CObjDictNode* root = FindNode(index, 0);
    if (root == nullptr) return 0;

    // The next sub-index is the sub-object count (it counts sub-index 0);
    // a variable already there is never replaced.
    int sub = root->GetSubNumber();
    while (sub < 0xFF && FindNode(index, static_cast<WORD>(sub)) != nullptr) ++sub;
    if (sub < 1 || sub > 0xFE) return 0;

    const int segAccess = static_cast<int>(segment->Dir);
    auto* entry = new CObjDictNode(index, static_cast<WORD>(sub), "NV_" + name, 0, OBJ_VAR, segType,
                                   ValidAccessType(segAccess), 1, this);
    entry->SetNetVar(1);
    if (!AddNode(entry)) return 0;
    return MakeObjDictKey(index, static_cast<WORD>(sub));
}

void CCanDevice::RemoveProcessImageEntries()
{
    // A variable of a size without an area stays where it is while a
    // connected PDO maps it; taking it away would leave that mapping naming
    // nothing.
    std::set<ObjDictKey> kept;
    ForEachMappedVariable(*this, [&](CCanPdo*, int, DWORD value) {
        if (!HasImageArea(value))
            kept.insert(MakeObjDictKey(static_cast<WORD>(value >> 16), static_cast<WORD>((value >> 8) & 0xFF)));
    });

    std::vector<ObjDictKey> doomed;
    for (const auto& [key, entry] : GetNodes()) {
        if (KeySubIndex(key) != 0 || entry->GetParameterName() != "NetVarArray") continue;
        const WORD index = KeyIndex(key);
        for (auto it = GetNodes().upper_bound(key); it != GetNodes().end() && KeyIndex(it->first) == index; ++it) {
            const std::string& name = it->second->GetParameterName();
            if ((name == "UnusedNV" || Contains(name, "NV_")) && kept.count(it->first) == 0)
                doomed.push_back(it->first);
        }
    }
    for (ObjDictKey key : doomed) RemoveNode(key, TRUE);
}

void CCanDevice::AddUnusedNv(WORD index, WORD sub)
{
    int dataType = DT_IDENTITY;
    for (const auto& [key, var] : m_netVars) {
        if (var->RangeFrom == index) {
            dataType = static_cast<int>(var->Type);
            break;
        }
    }
    auto* entry = new CObjDictNode(index, sub, "UnusedNV", 0, OBJ_VAR, dataType, ACCESS_UNSET, 0, this);
    entry->SetNetVar(1);
    AddNode(entry);
}

void CCanDevice::RebuildProcessImage()
{
    if (!GetDynamicChannelsSupported()) return;

    // Only the four sizes have an area; anything else stays where it is
    // rather than being taken out with nowhere to go.
    auto bitClassOf = [](const CCanPdo* pdo, DWORD value) {
        return static_cast<WORD>((value & 0xFFu) + (pdo->IsTransmitPdo() ? 400 : 0));
    };
    std::map<WORD, int> counts;
    ForEachMappedVariable(*this, [&](CCanPdo* pdo, int, DWORD value) {
        if (HasImageArea(value)) ++counts[bitClassOf(pdo, value)];
    });
    const std::map<WORD, int> start = ImageStarts(counts);
    // An object holds sub-indexes 1 to 254. An image that would run past them
    // is left as it is: laid out anyway, the variables beyond would be
    // deleted and their mapping entries would name nothing.
    for (const auto& [bitClass, count] : counts)
        if (count > 0 && start.at(bitClass) + count - 1 > 0xFE) return;

    // 1. Take every network variable a connected PDO maps out of the
    // dictionary, remembering where it was mapped.
    std::vector<ProcessImageRecord> records;
    ForEachMappedVariable(*this, [&](CCanPdo* pdo, int i, DWORD value) {
        if (!HasImageArea(value)) return;
        const WORD comm = pdo->GetCommIndex();
        ProcessImageRecord record;
        record.objectKey = MakeObjDictKey(static_cast<WORD>(value >> 16), static_cast<WORD>((value >> 8) & 0xFF));
        record.bitClass = bitClassOf(pdo, value);
        record.pdo = pdo;
        record.entry = static_cast<BYTE>(i);
        record.commIndex = comm;
        record.mappingKey = MakeObjDictKey(static_cast<WORD>(comm + kMappingOffset), static_cast<WORD>(i));
        if (const CObjDictNode* object = FindNodeByKey(record.objectKey)) {
            record.access = object->GetAccessType();
            record.name = object->GetParameterName();
            RemoveNode(record.objectKey, TRUE);
        }
        records.push_back(std::move(record));
    });

    // 2. The previous image goes.
    RemoveProcessImageEntries();

    // 3. By size, then PDO, then mapping position.
    std::sort(records.begin(), records.end(), [](const ProcessImageRecord& a, const ProcessImageRecord& b) {
        if (a.bitClass != b.bitClass) return a.bitClass < b.bitClass;
        if (a.commIndex != b.commIndex) return a.commIndex < b.commIndex;
        return a.entry < b.entry;
    });

    // 4. The counts and starts of the size classes were taken above.

    // 5. New keys, in sorted order.
    std::map<WORD, int> next = start;
    for (ProcessImageRecord& record : records) {
        const ImageArea* area = FindArea(record.bitClass);
        record.newKey = MakeObjDictKey(area->index, static_cast<WORD>(next[record.bitClass]++));
    }

    // 6. The areas' roots.
    for (const ImageArea& area : kImageAreas) {
        if (FindNode(area.index, 0) != nullptr) continue;
        auto* root = new CObjDictNode(area.index, 0, "NetVarArray", 0, OBJ_ARRAY, DT_UNSIGNED32, ACCESS_RW, 0, this);
        root->SetNetVar(1);
        AddNode(root);
    }

    // 7. and 8. The variables at their new places, PDO by PDO, and the
    // mapping entries that now name them.
    std::sort(records.begin(), records.end(),
              [](const ProcessImageRecord& a, const ProcessImageRecord& b) { return a.newKey < b.newKey; });
    for (const auto& [pdoKey, pdoPtr] : GetPdoMap()) {
        CCanPdo* pdo = pdoPtr.get();
        if (!pdo->IsConnected()) continue;
        const WORD comm = pdo->GetCommIndex();
        for (const ProcessImageRecord& record : records) {
            if (record.commIndex != comm) continue;
            const WORD index = KeyIndex(record.newKey);
            const WORD sub = KeySubIndex(record.newKey);
            auto* entry = new CObjDictNode(index, sub, record.name, 0, OBJ_VAR, FindArea(record.bitClass)->dataType,
                                           record.access, 1, this);
            entry->SetNetVar(1);
            AddNode(entry);
            if (CObjDictNode* root = FindNode(index, 0))
                root->SetIntValue(static_cast<DWORD>(root->GetSubNumber()) - 1);
            if (CObjDictNode* mapping = FindNodeByKey(record.mappingKey))
                mapping->SetValue(DWordToString(MakeMappingEntry(index, sub), 16));
        }
    }

    // 9. Smaller classes cover the first sub-indices of each larger area;
    // those stay reserved.
    for (WORD tx : {0, 400}) {
        for (WORD bits : {16, 32, 64}) {
            const WORD bitClass = static_cast<WORD>(tx + bits);
            if (counts[bitClass] == 0) continue;
            const WORD index = FindArea(bitClass)->index;
            for (int sub = 1; sub < start.at(bitClass); ++sub) AddUnusedNv(index, static_cast<WORD>(sub));
        }
    }
}

// ---- the device's network -------------------------------------------------------

CCanOpen3Model* CCanDevice::GetParentModel() const { return dynamic_cast<CCanOpen3Model*>(GetParent()); }

CCanOpen3Model* CCanDevice::GetModel() const { return dynamic_cast<CCanOpen3Model*>(m_model); }

// ---- EDS description and modules -----------------------------------------------

__eds_info__ CCanDevice::GetEdsInfo() const
{
    __eds_info__ info;
    info.edsPath = m_edsPath;
    info.vendorName = m_deviceInfo.VendorName;
    info.productName = m_deviceInfo.ProductName;
    info.productNumber = m_deviceInfo.ProductRevision;
    info.revision = m_fileInfo.FileRevision;
    info.description = m_fileInfo.Description;
    info.bitmapPath = m_pictureFile;
    return info;
}

void CCanDevice::CollectModulePrmNodes(DWORD moduleKey, std::list<CObjDictNode*>& nodes) const
{
    for (const auto& [key, params] : m_moduleParams) {
        if (key != moduleKey) continue;
        for (const auto& [extended, entries] : params.subExtParams) {
            for (const auto& [entryKey, entry] : entries) {
                if (KeyIndex(entryKey) != static_cast<WORD>(m_gsd.PrmEntry)) continue;
                // The entry pointer is not part of the project; find the
                // entry by its key when it was not set.
                CObjDictNode* node = entry ? entry : FindNodeByKey(entryKey);
                if (node != nullptr) nodes.push_back(node);
            }
        }
    }
}

BOOL CCanDevice::HasModifiedModulePrms(DWORD moduleKey) const
{
    std::list<CObjDictNode*> nodes;
    CollectModulePrmNodes(moduleKey, nodes);
    for (const CObjDictNode* node : nodes)
        if (node->IsModified()) return TRUE;
    return FALSE;
}

// ---- link to the group -----------------------------------------------------------

void CCanDevice::AttachLink(DiagramLink* link)
{
    m_link = link;
    AttachLinkGeometry();
}

void CCanDevice::AttachLinkGeometry()
{
    if (m_link == nullptr || m_link->GetVertexCount() < 2) return;
    const std::vector<DiagramPoint>& vertices = m_link->GetVertices();
    const DiagramPoint first = vertices.front();
    const DiagramPoint last = vertices.back();
    // Out of the group horizontally, into the device vertically. The link's
    // labels sit at its bounds and follow the new points.
    m_link->SetVertices({first, DiagramPoint{last.x, first.y}, last});
    if (DiagramModel* model = GetDiagramModel()) {
        model->InvalidateRegion(GetBounds());
        model->UpdateComponent(m_link);
    }
}

void CCanDevice::Refresh()
{
    CCanComponent::Refresh();
    if (m_link != nullptr) m_link->Refresh();
    AttachLinkGeometry();
}
