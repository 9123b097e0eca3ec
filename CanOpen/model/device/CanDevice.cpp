/*
 * Implements the CANopen device's dictionary overrides, value evaluation, dictionary tree, diagram
 * attachment and PDO list. AddNode, RemoveNode and a successful attach all set m_dictChanged, so
 * any change to the dictionary is flagged. EvaluateValue uses m_nodeId, and both IsNmtMaster and
 * nothing else in this file read it. The tree fill first resets and counts link references on
 * every entry, and InsertTreeItem relies on those counts to pick the roots.
 */
#include "CanDevice.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "DiagramLink.h"
#include "DiagramModel.h"
#include "WinCrt.h"

IMPLEMENT_SERIAL(CCanDevice, 2 | CRuntimeClass::VERSIONABLE_SCHEMA)

namespace {

constexpr WORD kNmtStartupIndex = 0x1F80;

// The index is printed with the format, then the name is appended: index 0x1018 with "%x " and
// "Identity" gives "1018 Identity".
std::string Format(const char* format, unsigned index, const std::string& name)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, index);
    return buffer + name;
}

std::string FormatSub(unsigned index, unsigned sub, const std::string& name)
{
    char buffer[32];
    // The sub-index is padded to two places: (0x1018, 1) gives "1018, 1 ", while (0x1018, 0x10)
    // gives "1018,10 ".
    std::snprintf(buffer, sizeof buffer, "%x,%2x ", index, sub);
    return buffer + name;
}

void SortItems(std::vector<DictionaryTreeItem>& items)
{
    // Compares without regard to case; texts that compare equal keep their earlier order.
    std::stable_sort(items.begin(), items.end(), [](const DictionaryTreeItem& a, const DictionaryTreeItem& b) {
        return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    });
}

}  // namespace

// TRUE gives the base 1, so the device takes no reference on the shared label styles.
CCanDevice::CCanDevice(BOOL noInit) : CCanComponent(noInit ? 1 : 0)
{
    SetNodeKind(KindDevice);
    m_plc.owner = this;
}

CCanDevice::~CCanDevice()
{
    // Network variables and modules go before the dictionary that their
    // entries name as owner.
    m_netVars.clear();
    m_modules.clear();
}

// ---- dictionary ----------------------------------------------------------

CObjDictNode* CCanDevice::CreateNode(CArchive& ar)
{
    // Storing archives get null; only a loading archive yields a new entry.
    if (!ar.IsLoading()) return nullptr;
    // Held in a unique_ptr so that an exception from Serialize frees the entry; the caller owns it
    // after release.
    auto entry = std::make_unique<CObjDictNode>(this);
    entry->Serialize(ar);
    return entry.release();
}

BOOL CCanDevice::AddNode(CObjDictNode* entry)
{
    // The change flag is set only when the base accepted the entry.
    const BOOL added = ObjectDictionary::AddNode(entry);
    if (added) m_dictChanged = 1;
    return added;
}

BOOL CCanDevice::RemoveNode(ObjDictKey key, BOOL del)
{
    const BOOL removed = ObjectDictionary::RemoveNode(key, del);
    if (removed) m_dictChanged = 1;
    return removed;
}

int CCanDevice::EvaluateValue(const std::string& text, BOOL cobId) const
{
    std::string value = text;
    NormalizeString(value);
    std::string_view offset;
    const bool relative = SplitNodeIdOffset(value, offset);
    // For a relative value only the offset part is parsed.
    if (relative) value = std::string(offset);
    DWORD number = 0;
    // "0x180" is read as hexadecimal 0x180, "010" as octal 8, and any other text as decimal.
    if (value.compare(0, 2, "0X") == 0) {
        number = wincrt::StrToUL(std::string_view(value).substr(2), 16);
    } else if (value.compare(0, 1, "0") == 0) {
        number = wincrt::StrToUL(std::string_view(value).substr(1), 8);
    } else {
        number = wincrt::StrToUL(value, 10);
    }
    // With node id 5, "$NODEID+0x180" yields 0x185; with cobId it yields 0x80000185, which becomes
    // negative once cast to int.
    if (cobId && relative && (number & 0x80000000u) == 0) number |= 0x80000000u;
    if (relative) number += static_cast<DWORD>(m_nodeId);
    return static_cast<int>(number);
}

void CCanDevice::CollectMappable(int direction, std::vector<std::pair<ObjDictKey, CObjDictNode*>>& entries) const
{
    entries.clear();
    entries.reserve(size());
    for (const auto& [key, entry] : GetNodes()) {
        // Direction 1 selects transmit-mappable entries; any other value selects receive-mappable
        // ones.
        if (direction == 1 ? entry->IsTxMappable() : entry->IsRxMappable()) entries.emplace_back(key, entry);
    }
}

namespace {

void KeysOf(const std::vector<std::pair<ObjDictKey, CObjDictNode*>>& entries, std::set<ObjDictKey>& keys)
{
    keys.clear();
    // The entries arrive in key order, so each key is inserted with the end as hint.
    for (const auto& [key, entry] : entries) keys.emplace_hint(keys.end(), key);
}

}  // namespace

void CCanDevice::CollectTxMappable(std::set<ObjDictKey>& keys) const
{
    std::vector<std::pair<ObjDictKey, CObjDictNode*>> entries;
    CollectMappable(1, entries);
    KeysOf(entries, keys);
}

void CCanDevice::CollectRxMappable(std::set<ObjDictKey>& keys) const
{
    std::vector<std::pair<ObjDictKey, CObjDictNode*>> entries;
    CollectMappable(0, entries);
    KeysOf(entries, keys);
}

BOOL CCanDevice::IsNmtMaster() const
{
    const CObjDictNode* startup = FindNode(kNmtStartupIndex, 0);
    if (startup == nullptr) return FALSE;
    return (EvaluateValue(startup->GetValue(), FALSE) & 1) ? TRUE : FALSE;
}

void CCanDevice::ClearSubExtended(WORD index)
{
    CObjDictNode* object = FindNode(index, 0);
    // Flagged first, so that removing a sub-object of a compact array really
    // removes it instead of putting a default entry in its place.
    if (object) object->SetSubExtended(1);
    // When the RemoveNode override refuses a sub-entry, EraseNode removes it instead; only a
    // successful RemoveNode marks the dictionary changed.
    for (WORD sub = 1; sub <= 127; ++sub) {
        const ObjDictKey key = MakeObjDictKey(index, sub);
        if (FindNodeByKey(key) && !RemoveNode(key, TRUE)) EraseNode(key, TRUE);
    }
    if (object) object->ResetSubCount();

    for (const auto& [pdoKey, pdo] : GetPdoMap()) {
        // The mapping index lies 0x200 above the communication index: 0x1800 gives 0x1A00, and
        // 0x1400 gives 0x1600.
        const WORD mappingIndex = static_cast<WORD>((pdoKey & 0xFFFFu) + 0x200);
        for (WORD sub = 1; sub <= 8; ++sub) {
            const CObjDictNode* mapping = FindNode(mappingIndex, sub);
            // The upper 16 bits of a mapping value hold the mapped index; 0x60000108 maps index
            // 0x6000.
            if (mapping && (ParseNumber(mapping->GetValue()) >> 16) == index) {
                RemoveNode(MakeObjDictKey(mappingIndex, sub), TRUE);
            }
        }
    }
}

// ---- dictionary tree -----------------------------------------------------

void CCanDevice::FillDictionaryTree(DictionaryTreeItem* tree, BOOL followLinks)
{
    if (tree == nullptr) return;
    for (const auto& [key, entry] : GetNodes()) {
        entry->SetLinkRefCount(0);
        entry->SetTreeItem(0);
    }
    // Counts how often each object is linked to; an object with a non-zero count is not placed at
    // the top level.
    if (followLinks) {
        for (const auto& [key, entry] : GetNodes()) {
            for (WORD linked : entry->GetLinks()) {
                if (CObjDictNode* target = FindNode(linked, 0)) target->SetLinkRefCount(target->GetLinkRefCount() + 1);
            }
        }
    }

    *tree = DictionaryTreeItem{};
    tree->text = m_deviceInfo.ProductName;
    tree->image = 0;
    tree->data = 0xFFFFFFFFu;
    std::vector<WORD> path;
    for (const auto& [key, entry] : GetNodes()) {
        // Only sub-index 0 entries become top-level items. Without followLinks every count stays
        // 0, so every object becomes one.
        if (entry->GetSubIndex() != 0 || entry->GetLinkRefCount() != 0) continue;
        InsertTreeItem(*tree, entry, 2, followLinks, path);
    }
    SortItems(tree->children);
    tree->expanded = true;
}

void CCanDevice::InsertTreeItem(DictionaryTreeItem& parent, CObjDictNode* entry, int image, BOOL followLinks,
                                std::vector<WORD>& path)
{
    const WORD index = entry->GetIndex();
    DictionaryTreeItem item;
    item.text = Format("%x ", index, entry->GetParameterName());
    item.image = image;
    item.data = entry->GetKey();
    if (entry->IsCompound()) {
        // The "NrOfObjects" item carries the key of sub-index 0xFFFF, not that of sub-index 0.
        item.children.push_back({FormatSub(index, 0, "NrOfObjects"), 3, MakeObjDictKey(index, 0xFFFF), false, {}});
        // Sub-indexes 1 to 127 are always scanned, and further when GetSubNumber reports more.
        const unsigned last = std::max<unsigned>(127, entry->GetSubNumber());
        for (unsigned sub = 1; sub <= last; ++sub) {
            if (const CObjDictNode* child = FindNode(index, static_cast<WORD>(sub))) {
                item.children.push_back({FormatSub(index, sub, child->GetParameterName()), 3, child->GetKey(), false, {}});
            }
        }
        SortItems(item.children);
    }
    if (followLinks) {
        // A chain of links that comes back to an object already on the way
        // down stops there, so cyclic links cannot recurse without end.
        path.push_back(index);
        for (WORD linked : entry->GetLinks()) {
            CObjDictNode* target = FindNode(linked, 0);
            if (target == nullptr || std::find(path.begin(), path.end(), linked) != path.end()) continue;
            InsertTreeItem(item, target, 4, followLinks, path);
            // Linked children get image 4, and an item with at least one linked child switches to
            // image 5.
            item.image = 5;
        }
        // Popping the index lets sibling branches show the same object again; only the current
        // chain is cut short.
        path.pop_back();
    }
    parent.children.push_back(std::move(item));
}

// ---- diagram -------------------------------------------------------------

void CCanDevice::OnAttach(DiagramComponent* container)
{
    // Only a model container triggers the symbol, picture and label setup.
    if (container != nullptr && container->IsModel()) {
        m_model = static_cast<DiagramModel*>(container);
        if (LoadSymbol(IDR_NODE_SYMBOL)) {
            // Without a picture file, the built-in device picture is used.
            std::unique_ptr<DiagramImage> image = m_pictureFile.empty()
                                                      ? DiagramImage::FromResource(IDB_DEVICE_PICTURE, 0xFFFFFF)
                                                      : DiagramImage::FromFile(m_pictureFile, 0xFFFFFF);
            // The picture gets child number 1 only when it actually loaded.
            if (image->IsLoaded()) image->SetChildNumber(1);
            // A refused picture skips the rest, the base notification included.
            if (AddChild(std::move(image)) == nullptr) return;
            // The diagram name goes below the symbol, and the node id goes to the upper left.
            AddLabel(GetDiagramName(), CP_BOTTOM_CENTER)->MoveBy(0, 20);
            AddLabel(std::to_string(m_nodeId), CP_TOP_LEFT)->MoveBy(-30, 0);
            RenumberChildren(1);
            m_dictChanged = 1;
            SetConfigured(1);
        }
    }
    CCanComponent::OnAttach(container);
}

// An empty user name falls back to the product name.
std::string CCanDevice::GetDiagramName() const { return GetName().empty() ? m_deviceInfo.ProductName : GetName(); }

void CCanDevice::ShowDiagramName() { SetLabelText(CP_BOTTOM_CENTER, GetDiagramName()); }

// ---- PDO list ------------------------------------------------------------

void CCanDevice::AddPdoListEntry(DWORD key, int number, int direction) { AddPdo(this, key, number, direction); }

std::map<DWORD, PdoListEntry> CCanDevice::GetPdoList() const
{
    std::map<DWORD, PdoListEntry> list;
    for (const auto& [key, pdo] : GetPdoMap()) {
        // Bits 16..23 of the key hold the direction, and the low 16 bits the communication index.
        // Direction 1 with index 0x1802 gives number 0x1802 - 0x1400 - 0x400 = 2.
        const int direction = static_cast<int>((key >> 16) & 0xFF);
        list[key] = PdoListEntry{static_cast<int>(key & 0xFFFF) - 0x1400 - 0x400 * direction, direction};
    }
    return list;
}

int CCanDevice::CountPdos(int direction) const
{
    std::vector<CCanPdo*> pdos;
    GetPdos(pdos, direction, TRUE);
    return static_cast<int>(pdos.size());
}
