/*
 * Implements the PDO handle, the network's COB-ID index and the predefined identifier rule. A
 * CCanPdo keeps only its device and communication index and looks its dictionary entries up again
 * on every call, so every query and edit goes through the device. The constructor settles an empty
 * COB-ID and prunes zero mapping entries. Relinking then joins PDOs whose COB-IDs match, either by
 * walking the network or through a PdoCobIdIndex. Mapping edits, ApplyConnection, Disconnect and
 * Restore write the dictionary and then rebuild byteMap. Partner links are two-way: partners and
 * heldBy are changed together so that a deleted PDO can leave every list.
 */
#include "CanPdo.h"

#include <algorithm>
#include <vector>

#include "AppMessages.h"
#include "CanDevice.h"
#include "MessageBox.h"
#include "MessageTemplates.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"

namespace {

// With n and direction this gives commIndex = 0x1400 + n + 0x400 * direction: receive PDO 0 is
// 0x1400 and transmit PDO 2 is 0x1802.
constexpr WORD kReceiveCommBase = 0x1400;
// The mapping record lies this far above the communication record, for example 0x1802 maps at
// 0x1A02.
constexpr WORD kMappingOffset = 0x200;
// FindMappingPosition, Backup and Restore look only at entries 1 to 8; these match the first eight
// slots of backupMapping.
constexpr int kMaxMappingEntries = 8;

// Object index and sub-index a mapping word names.
WORD MappedIndex(DWORD value) { return static_cast<WORD>(value >> 16); }
// A mapping word holds the index in bits 31-16, the sub-index in bits 15-8 and the length in bits
// 7-0: 0x60000108 is index 0x6000, sub-index 1, 8 bits.
WORD MappedSub(DWORD value) { return static_cast<WORD>((value >> 8) & 0xFFu); }

// Every PDO of the network the device sits in: device by device in the
// network's child order, for each its transmit PDOs, then its receive PDOs.
std::vector<CCanPdo*> NetworkPdosOf(const DiagramComponent* network)
{
    std::vector<CCanPdo*> all;
    // A missing parent, or one that is not a model, yields no PDOs, so relinking then finds no
    // partners.
    if (network == nullptr || !network->IsModel()) return all;
    for (const auto& child : network->Children()) {
        const auto* member = dynamic_cast<const CCanDevice*>(child.get());
        if (member == nullptr) continue;
        // Each device's PDOs are gathered separately and appended, so the result follows the order
        // of Children().
        std::vector<CCanPdo*> pdos;
        member->GetPdos(pdos, 1, TRUE);
        member->GetPdos(pdos, 0, FALSE);
        all.insert(all.end(), pdos.begin(), pdos.end());
    }
    return all;
}

std::vector<CCanPdo*> NetworkPdos(const CCanDevice* device)
{
    // A PDO without a device has no network to walk.
    return NetworkPdosOf(device ? device->GetParent() : nullptr);
}

// Only the first occurrence is erased, because heldBy holds one element per link and each unlink
// removes exactly one.
void RemoveOne(std::list<CCanPdo*>& list, CCanPdo* pdo)
{
    auto it = std::find(list.begin(), list.end(), pdo);
    if (it != list.end()) list.erase(it);
}

}  // namespace

DWORD GetPredefinedCobId(int nodeId, int n, int direction)
{
    // Only the low byte of the node id is used.
    const DWORD node = static_cast<DWORD>(nodeId) & 0xFFu;
    const DWORD receive = direction == 0 ? 0x80u : 0u;
    const DWORD number = static_cast<DWORD>(n);
    // Node 5, n 0: transmit gives 0x180 + 5 = 0x185 and receive gives 0x180 + 0x80 + 5 = 0x205.
    // Node 5, n 5, receive gives 0x1BC + 0x100 + 0x80 + 5 = 0x341. Any direction other than 0
    // counts as transmit.
    DWORD cobId = number < 4 ? 0x180u + 0x100u * number + receive + node
                             : 0x1BCu + 0x100u * (number % 4) + receive + node;
    // Above this the identifiers belong to SDO and NMT error control.
    if (cobId >= 0x580u) cobId = 0x57Fu;
    // For node 0x7F, n 7, receive the sum is 0x5BB, so the result is capped to 0x57F.
    return cobId;
}

CCanPdo::CCanPdo(CCanDevice* owner, int n, int direction)
{
    // backupMapping and byteMap have no initializers; these two calls give them defined contents
    // before anything reads them.
    std::fill(std::begin(byteMap), std::end(byteMap), BYTE{0});
    ClearBackup();
    device = owner;
    commIndex = static_cast<WORD>(kReceiveCommBase + n + 0x400 * (direction & 1));
    // Without a device no entry can be found, so the PDO keeps empty maps and its queries return 0
    // or null.
    if (device == nullptr) return;

    if (CObjDictNode* cobIdEntry = CobIdEntry()) {
        const DWORD cobId = ResolveCobId(cobIdEntry->GetValue());
        // A 29-bit identifier counts as empty when its low 29 bits are zero; otherwise the low 16
        // bits decide.
        const bool empty = (cobId & COBID_29BIT) ? (cobId & 0x1FFFFFFFu) == 0 : (cobId & 0xFFFFu) == 0;
        if (empty && cobIdEntry->IsWritable(FALSE)) {
            // Partners are linked using the identifier as it stands, before the predefined one is
            // written.
            RelinkPartners();
            DWORD high = cobId & 0xFFFF0000u;
            // Flag bits already set are kept. Only when none is set is bit 31 added, so 0 becomes
            // 0x80000185 for transmit PDO 0 of node 5.
            if (high == 0) high = COBID_INVALID;
            cobIdEntry->SetIntValue(high | GetPredefinedCobId(device->GetNodeId(), n, direction));
        }
    }

    // A mapping entry holding 0 maps nothing; it would only stand in the way
    // of the next mapping. Walking down keeps the entries still to be looked
    // at in place while later ones move down.
    if (CObjDictNode* mapping = MappingEntry()) {
        // Example: entries A, 0, 0, B. At i=4 B stays. At i=3 B moves to 3, giving A, 0, B. At i=2
        // B moves to 2, giving A, B.
        for (int i = mapping->GetSubNumber(); i >= 1; --i) {
            const CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i));
            if (entry != nullptr && ParseNumber(entry->GetValue()) == 0) RemoveMappingEntry(i, true);
        }
    }
    BuildByteMap();
}

CCanPdo::~CCanPdo()
{
    // This removes this PDO from the heldBy list of each PDO it lists as a partner.
    ClearPartners();
    const std::list<CCanPdo*> holders = heldBy;
    // list::remove drops every occurrence, so a holder listed twice in heldBy is fully handled on
    // its first visit; the second pass changes nothing.
    for (CCanPdo* holder : holders) holder->partners.remove(this);
    heldBy.clear();
}

// ---- entries ---------------------------------------------------------------

CObjDictNode* CCanPdo::CommEntry() const { return GetCommEntry(0); }

CObjDictNode* CCanPdo::MappingEntry() const { return GetMappingEntry(0); }

CObjDictNode* CCanPdo::CobIdEntry() const { return GetCommEntry(1); }

CObjDictNode* CCanPdo::GetCommEntry(WORD sub) const
{
    // The device resolves each lookup, so an entry the dictionary has replaced is never held here.
    return device ? device->FindNode(commIndex, sub) : nullptr;
}

CObjDictNode* CCanPdo::GetMappingEntry(WORD sub) const
{
    // The mapping record is found at commIndex + 0x200 with the same sub-index.
    return device ? device->FindNode(static_cast<WORD>(commIndex + kMappingOffset), sub) : nullptr;
}

DWORD CCanPdo::ResolveCobId(const std::string& text) const
{
    // With no device every COB-ID text evaluates to 0.
    return device ? static_cast<DWORD>(device->EvaluateValue(text, TRUE)) : 0;
}

// ---- queries ---------------------------------------------------------------

WORD CCanPdo::GetCommIndex() const
{
    const CObjDictNode* comm = CommEntry();
    return comm ? comm->GetIndex() : 0;
}

BOOL CCanPdo::IsTransmitPdo() const
{
    const WORD index = GetCommIndex();
    // Without a communication entry the index is 0, so the PDO counts as receive.
    return index >= 0x1800 && index <= 0x19FF;
}

DWORD CCanPdo::GetRawCobId() const
{
    const CObjDictNode* entry = CobIdEntry();
    return entry ? ResolveCobId(entry->GetValue()) : 0;
}

// Bit 30 is cleared here, so 0x40000185 and 0x185 compare equal as connection identifiers.
DWORD CCanPdo::GetCobId() const { return GetRawCobId() & ~COBID_NO_RTR; }

BOOL CCanPdo::IsConnected() const
{
    // A missing COB-ID entry counts as not connected, whatever GetCobId returns.
    return CobIdEntry() != nullptr && (GetCobId() & COBID_INVALID) == 0;
}

DWORD CCanPdo::GetDefaultRtrFlag() const
{
    const CObjDictNode* entry = CobIdEntry();
    // Only bit 30 of the default value is returned.
    return entry ? ResolveCobId(entry->GetDefaultValue()) & COBID_NO_RTR : 0;
}

DWORD CCanPdo::GetCobIdLowLimit() const
{
    const CObjDictNode* entry = CobIdEntry();
    return entry ? ResolveCobId(entry->GetLowLimit()) & ~COBID_NO_RTR : 0;
}

DWORD CCanPdo::GetCobIdHighLimit() const
{
    const CObjDictNode* entry = CobIdEntry();
    return entry ? ResolveCobId(entry->GetHighLimit()) & ~COBID_NO_RTR : 0;
}

int CCanPdo::GetCobIdAccess() const
{
    const CObjDictNode* entry = CobIdEntry();
    // -1 marks a missing entry.
    return entry ? entry->GetAccessType() : -1;
}

BYTE CCanPdo::GetTransmissionType() const
{
    // Sub-index 2 holds the transmission type, 3 the inhibit time and 5 the event timer. Restore
    // and ApplyConnection write the same sub-indices.
    const CObjDictNode* entry = GetCommEntry(2);
    return entry ? static_cast<BYTE>(ParseNumber(entry->GetValue())) : 0;
}

WORD CCanPdo::GetInhibitTime() const
{
    const CObjDictNode* entry = GetCommEntry(3);
    return entry ? static_cast<WORD>(ParseNumber(entry->GetValue())) : 0;
}

WORD CCanPdo::GetEventTimer() const
{
    const CObjDictNode* entry = GetCommEntry(5);
    return entry ? static_cast<WORD>(ParseNumber(entry->GetValue())) : 0;
}

BYTE CCanPdo::GetMappingSubNumber() const
{
    const CObjDictNode* mapping = MappingEntry();
    return mapping ? mapping->GetSubNumber() : 0;
}

DWORD CCanPdo::GetMappingValue(int i) const
{
    // Sub-indices above 0xFF cannot exist in a mapping record, so they read as 0.
    if (i < 1 || i > 0xFF) return 0;
    const CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i));
    return entry ? ParseNumber(entry->GetValue()) : 0;
}

CObjDictNode* CCanPdo::GetMappedObject(int i) const
{
    const DWORD value = GetMappingValue(i);
    // A mapping value of 0 names no object.
    if (value == 0 || device == nullptr) return nullptr;
    return device->FindNode(MappedIndex(value), MappedSub(value));
}

int CCanPdo::GetFirstMappedIndexClass() const
{
    // Without entry 1 the class is 0 and no index is looked up.
    if (GetMappingEntry(1) == nullptr) return 0;
    return GetDs401IndexClass(MappedIndex(GetMappingValue(1)));
}

DWORD CCanPdo::GetMappedBits() const
{
    DWORD bits = 0;
    const int count = GetMappingSubNumber();
    // Only the length byte is summed: 0x60000108 and 0x64010210 give 8 + 16 = 24.
    for (int i = 1; i <= count; ++i) bits += GetMappingValue(i) & 0xFFu;
    return bits;
}

BOOL CCanPdo::IsMappingWritable() const
{
    const CObjDictNode* mapping = MappingEntry();
    return mapping != nullptr && mapping->IsWritable(TRUE);
}

BOOL CCanPdo::IsMappingEntryReadOnly(int i) const
{
    if (i < 1 || i > 0xFF) return FALSE;
    const CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i));
    return entry != nullptr && !entry->IsWritable(FALSE);
}

DWORD CCanPdo::FindMappingPosition(const CObjDictNode* object) const
{
    if (object == nullptr) return 0;
    DWORD bits = 0;
    for (int i = 1; i <= kMaxMappingEntries; ++i) {
        bits += GetMappingValue(i) & 0xFFu;
        // Lengths 8 and 16 with the object at entry 2 give (24 << 16) | 2 = 0x00180002. The length
        // of entry i is counted before the match.
        if (GetMappedObject(i) == object) return (bits << 16) | static_cast<DWORD>(i);
    }
    return 0;
}

void CCanPdo::GetPartners(std::list<CCanPdo*>& list) const { list = partners; }

BOOL CCanPdo::HasPartnerOnDevice(const CCanDevice* other) const
{
    for (const CCanPdo* partner : partners)
        if (partner->GetDevice() == other) return TRUE;
    return FALSE;
}

int CCanPdo::GetPartnerNodeId() const
{
    // A partner of the same direction is skipped, as is one without a device.
    const BOOL transmit = IsTransmitPdo();
    for (const CCanPdo* partner : partners)
        if (partner->IsTransmitPdo() != transmit && partner->GetDevice() != nullptr)
            return partner->GetDevice()->GetNodeId();
    return 0;
}

void CCanPdo::CopyByteMap(int table[8][2], int column) const
{
    // Only columns 0 and 1 exist in the table.
    if (table == nullptr || column < 0 || column > 1) return;
    for (int k = 0; k < 8; ++k) table[k][column] = byteMap[k];
}

// ---- partners --------------------------------------------------------------

void CCanPdo::AddPartner(CCanPdo* pdo)
{
    // Duplicates are not checked; each call adds one element to both lists, which keeps them in
    // step.
    partners.push_back(pdo);
    pdo->heldBy.push_back(this);
}

void CCanPdo::ClearPartners()
{
    // One heldBy element is removed per partner occurrence, matching what AddPartner added.
    for (CCanPdo* partner : partners) RemoveOne(partner->heldBy, this);
    partners.clear();
}

void CCanPdo::RemovePartnersOn(const CCanDevice* other)
{
    for (auto it = partners.begin(); it != partners.end();) {
        // The partner's device field is compared directly.
        if ((*it)->device == other) {
            RemoveOne((*it)->heldBy, this);
            it = partners.erase(it);
        } else {
            ++it;
        }
    }
}

void CCanPdo::SetPartners(const std::list<CCanPdo*>& list)
{
    // The list replaces the partners; null elements are skipped.
    ClearPartners();
    for (CCanPdo* pdo : list)
        if (pdo != nullptr) AddPartner(pdo);
}

void CCanPdo::AppendNetworkPartners(DWORD cobId)
{
    // This PDO itself is appended when its own COB-ID matches.
    for (CCanPdo* pdo : NetworkPdos(device))
        if (pdo->GetCobId() == cobId) AddPartner(pdo);
}

namespace {
// Unused 11-bit identifiers say nothing about a connection.
bool IsUnusedIdentifier(DWORD cobId)
{
    // The range 0x80000000 to 0x8000FFFF covers a not-valid identifier with no other flag bit.
    // 0x80000185 is skipped; 0xC0000185 is not, because bit 30 takes it out of the range.
    return cobId >= CCanPdo::COBID_INVALID && cobId <= (CCanPdo::COBID_INVALID | 0xFFFFu);
}
}  // namespace

void CCanPdo::RelinkPartners()
{
    if (CobIdEntry() == nullptr) return;
    const DWORD cobId = GetRawCobId();
    if (IsUnusedIdentifier(cobId)) return;
    AppendNetworkPartners(cobId);
}

void CCanPdo::RelinkPartners(const PdoCobIdIndex& index)
{
    // A COB-ID entry is found only through a device, so device is non-null below.
    if (CobIdEntry() == nullptr) return;
    const DWORD cobId = GetRawCobId();
    if (IsUnusedIdentifier(cobId)) return;
    // An index built for another network cannot hold this PDO's partners.
    if (device->GetParent() != index.GetNetwork()) {
        AppendNetworkPartners(cobId);
        return;
    }
    // The raw COB-ID is looked up among COB-IDs with bit 30 cleared, as the
    // walk compares them: a PDO with bit 30 set finds no partner.
    for (CCanPdo* pdo : index.Find(cobId)) AddPartner(pdo);
}

// ---- the network's COB-ID index ----------------------------------------------

PdoCobIdIndex::PdoCobIdIndex(const DiagramComponent* net) : network(net)
{
    // Each PDO is keyed by its COB-ID with bit 30 cleared and pushed in walk order, so every group
    // keeps that order.
    for (CCanPdo* pdo : NetworkPdosOf(network)) byCobId[pdo->GetCobId()].push_back(pdo);
}

const std::vector<CCanPdo*>& PdoCobIdIndex::Find(DWORD cobId) const
{
    // A static empty vector lets a miss still return a reference that stays valid.
    static const std::vector<CCanPdo*> none;
    auto it = byCobId.find(cobId);
    return it == byCobId.end() ? none : it->second;
}

// ---- mapping ---------------------------------------------------------------

void CCanPdo::SetMappingValue(int i, DWORD value)
{
    // Sub-index 0xFF is refused, so a created entry stays within 1 to 0xFE.
    if (device == nullptr || i < 1 || i > 0xFE) return;
    if (CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i))) {
        entry->SetIntValue(value);
    } else {
        // A missing entry is created as a read-write UNSIGNED32 variable in the mapping record.
        device->AddNode(new CObjDictNode(static_cast<WORD>(commIndex + kMappingOffset), static_cast<WORD>(i),
                                         "Mapping parameter", static_cast<int>(value), OBJ_VAR, DT_UNSIGNED32,
                                         ACCESS_RW, 0, device));
    }
    // The byte map is rebuilt whether the entry was written or created.
    BuildByteMap();
}

BOOL CCanPdo::AddMapping(ObjDictKey key)
{
    if (device == nullptr) return FALSE;
    const CObjDictNode* object = device->FindNodeByKey(key);
    const CObjDictNode* mapping = MappingEntry();
    if (object == nullptr || mapping == nullptr) return FALSE;
    const DWORD bits = object->GetBitSize();
    // With 56 bits mapped, a 16-bit object gives 72 and is refused.
    if (GetMappedBits() + bits > 64) return FALSE;

    // The next position is the sub-object count (it counts sub-index 0);
    // never replace an entry that is already there.
    int position = mapping->GetSubNumber();
    while (position < 0xFF && GetMappingEntry(static_cast<WORD>(position)) != nullptr) ++position;
    // With sub-index 0 and entries 1 and 2, SubNumber is 3 and position starts at 3. A count of 0
    // starts at sub-index 0, which is the record itself, so the loop moves on to 1.
    if (position < 1 || position > 0xFE) return FALSE;

    // Index 0x6000, sub-index 1 and 8 bits give 0x60000108.
    const DWORD value = (static_cast<DWORD>(KeyIndex(key)) << 16) | ((KeySubIndex(key) & 0xFFu) << 8) | (bits & 0xFFu);
    const BOOL added = device->AddNode(new CObjDictNode(static_cast<WORD>(commIndex + kMappingOffset),
                                                        static_cast<WORD>(position), "PDO Mapping param",
                                                        static_cast<int>(value), OBJ_VAR, DT_UNSIGNED32,
                                                        ACCESS_RW, 0, device));
    // The map is rebuilt even when the dictionary refused the new node.
    BuildByteMap();
    return added;
}

BOOL CCanPdo::RemoveMappingEntry(int i, bool compact)
{
    // Sub-index 0xFF is excluded here as well as in SetMappingValue.
    if (device == nullptr || i < 1 || i > 0xFE) return FALSE;
    CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i));
    if (entry == nullptr) return FALSE;

    // The entries after i up to the first missing one move down, unless one
    // of them is read-only: then only entry i goes.
    int last = i;
    while (last < 0xFE && GetMappingEntry(static_cast<WORD>(last + 1)) != nullptr) ++last;
    // A single read-only entry among those that would move turns compaction off for the whole
    // call.
    for (int k = i + 1; compact && k <= last; ++k)
        if (!GetMappingEntry(static_cast<WORD>(k))->IsWritable(FALSE)) compact = false;
    // With nothing after entry i, or without compaction, only entry i is removed.
    if (!compact || last == i) return device->RemoveNode(entry->GetKey(), TRUE);

    // Move the later entries down one place and drop the last one; the last
    // one goes first so that a refusal changes nothing.
    std::vector<std::string> later;
    // Removing entry 2 of 1 to 4: last is 4, so the values of entries 3 and 4 are saved, entry 4
    // is removed, then entry 2 gets 3's value and entry 3 gets 4's.
    for (int k = i + 1; k <= last; ++k) later.push_back(GetMappingEntry(static_cast<WORD>(k))->GetValue());
    if (!device->RemoveNode(GetMappingEntry(static_cast<WORD>(last))->GetKey(), TRUE)) return FALSE;
    // Values move as their stored text, so an expression moves unchanged.
    for (int k = i; k < last; ++k) GetMappingEntry(static_cast<WORD>(k))->SetValue(later[static_cast<size_t>(k - i)]);
    return TRUE;
}

BOOL CCanPdo::RemoveMapping(int i)
{
    // A read-only entry is refused before anything changes.
    if (i < 1 || i > 0xFE || IsMappingEntryReadOnly(i)) return FALSE;
    const BOOL removed = RemoveMappingEntry(i, true);
    BuildByteMap();
    return removed;
}

void CCanPdo::BuildByteMap()
{
    std::fill(std::begin(byteMap), std::end(byteMap), BYTE{0});
    const int count = GetMappingSubNumber();
    int pos = 0;
    // SubNumber counts sub-index 0, so entries 1 to count - 1 are read. Lengths 16 and 8 give 1,
    // 1, 2, 0, 0, 0, 0, 0.
    for (int i = 1; i <= count - 1 && pos < 8; ++i) {
        const CObjDictNode* object = GetMappedObject(i);
        if (object == nullptr) continue;
        // Integer division means a length under 8 bits marks no byte.
        const int bytes = object->GetBitSize() / 8;
        // A PDO carries eight data bytes; an over-long mapping marks no more.
        for (int k = 0; k < bytes && pos < 8; ++k) byteMap[pos++] = static_cast<BYTE>(i);
    }
}

// ---- connection ------------------------------------------------------------

void CCanPdo::ApplyConnection(PdoConnectRequest& request)
{
    CObjDictNode* cobIdEntry = CobIdEntry();
    if (device == nullptr || cobIdEntry == nullptr) return;
    // Only bit 31 is cleared; bits 30 and 29 stay as requested.
    if (request.cobId & COBID_INVALID) request.cobId &= ~COBID_INVALID;
    cobIdEntry->SetIntValue(request.cobId);
    if (CObjDictNode* entry = GetCommEntry(2)) entry->SetIntValue(request.transmissionType);
    if (CObjDictNode* entry = GetCommEntry(3)) entry->SetIntValue(request.inhibitTime);
    if (CObjDictNode* entry = GetCommEntry(5)) entry->SetIntValue(request.eventTimer);
    SetPartners(std::list<CCanPdo*>(request.pdos.begin(), request.pdos.end()));
    // The process image is rebuilt after the dictionary and partners are updated, and the byte map
    // after that.
    device->RebuildProcessImage();
    BuildByteMap();
}

void CCanPdo::Disconnect()
{
    CObjDictNode* cobIdEntry = CobIdEntry();
    if (device == nullptr || cobIdEntry == nullptr) return;
    const DWORD cobId = ResolveCobId(cobIdEntry->GetValue());
    // A PDO already not valid is neither announced nor rewritten, but it still loses its partners
    // and network variables below.
    if ((cobId & COBID_INVALID) == 0) {
        // The message carries this PDO's address as its parameter.
        AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0, reinterpret_cast<std::intptr_t>(this));
        cobIdEntry->SetIntValue(cobId | COBID_INVALID);
        AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, this);
    }
    ClearPartners();

    // The network variables this PDO carried leave with the connection. Their
    // mapping entries go before the process image is rebuilt, which deletes
    // the variables themselves, so no mapping is left naming a deleted object.
    const int count = GetMappingSubNumber();
    // Walking down works as in the constructor: compaction only moves entries that have already
    // been checked.
    for (int i = count; i >= 1; --i) {
        const CObjDictNode* object = GetMappedObject(i);
        // Any parameter name that contains NV_ anywhere counts as a network variable.
        if (object != nullptr && object->GetParameterName().find("NV_") != std::string::npos)
            RemoveMappingEntry(i, true);
    }
    device->RebuildProcessImage();
    BuildByteMap();
    AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, this);
}

// ---- backup ----------------------------------------------------------------

void CCanPdo::Backup()
{
    // The COB-ID is kept whole, so a rollback keeps its no-RTR bit.
    backupCobId = GetRawCobId();
    backupTransmissionType = GetTransmissionType();
    backupInhibitTime = GetInhibitTime();
    backupEventTimer = GetEventTimer();
    for (int k = 0; k < kMaxMappingEntries; ++k) {
        const DWORD value = GetMappingValue(k + 1);
        // A value of 0 is stored as -1, so Restore treats that entry as one that should not exist.
        backupMapping[k] = value == 0 ? -1 : static_cast<int>(value);
    }
    // The ninth slot is always -1.
    backupMapping[8] = -1;
    backupValid = 1;
}

void CCanPdo::ClearBackup()
{
    backupValid = 0;
    backupCobId = 0;
    backupTransmissionType = 0;
    backupInhibitTime = 0;
    backupEventTimer = 0;
    std::fill(std::begin(backupMapping), std::end(backupMapping), -1);
}

int CCanPdo::Restore()
{
    if (!backupValid || device == nullptr) return 0;

    // These pairs list the same sub-indices that the getters read.
    const std::pair<WORD, DWORD> comm[] = {
        {1, backupCobId}, {2, backupTransmissionType}, {3, backupInhibitTime}, {5, backupEventTimer}};
    for (const auto& [sub, value] : comm) {
        CObjDictNode* entry = GetCommEntry(sub);
        // A read-only communication entry is skipped without a message.
        if (entry != nullptr && entry->IsWritable(FALSE)) entry->SetIntValue(value);
    }

    if (IsMappingWritable()) {
        for (int i = 1; i <= kMaxMappingEntries; ++i) {
            const int saved = backupMapping[i - 1];
            // A missing entry reads 0 and never equals a saved -1, but nothing below acts on it:
            // there is no value to write and no entry to remove.
            if (static_cast<int>(GetMappingValue(i)) == saved) continue;
            CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(i));
            if (entry != nullptr && !entry->IsWritable(FALSE)) {
                // One message is shown for each read-only entry that differs.
                AfxMessageBox("Can not restore ReadOnly PDO", MB_OK);
                continue;
            }
            if (saved != -1) {
                if (entry != nullptr) {
                    entry->SetIntValue(static_cast<DWORD>(saved));
                } else {
                    device->AddNode(new CObjDictNode(static_cast<WORD>(commIndex + kMappingOffset),
                                                     static_cast<WORD>(i), "PDO Mapping parameter", saved, OBJ_VAR,
                                                     DT_UNSIGNED32, ACCESS_RW, 0, device));
                }
            } else if (entry != nullptr) {
                // Put back position by position: nothing moves down here.
                RemoveMappingEntry(i, false);
            }
        }
    }

    device->RebuildProcessImage();
    // Clearing the backup makes a second Restore return 0.
    ClearBackup();
    BuildByteMap();
    return 1;
}

// ---- validation ------------------------------------------------------------

BOOL CCanPdo::Validate() const
{
    if (device == nullptr) {
        ShowMessageById(6311);
        return FALSE;
    }
    const CObjDictNode* comm = CommEntry();
    if (comm == nullptr) {
        ShowMessageById(6312);
        return FALSE;
    }
    const CObjDictNode* mapping = MappingEntry();
    if (mapping == nullptr) {
        ShowMessageById(6313);
        return FALSE;
    }

    const std::string pdoText = DWordToString(comm->GetKey(), 16);
    const std::string& deviceText = device->GetProductName();
    // m is the number of mapping entries, SubNumber less sub-index 0.
    const int m = mapping->GetSubNumber() > 0 ? mapping->GetSubNumber() - 1 : 0;
    int count = 0;
    DWORD bits = 0;
    bool gap = false;
    for (int j = 1; j <= m; ++j) {
        const CObjDictNode* entry = GetMappingEntry(static_cast<WORD>(j));
        if (entry == nullptr) continue;
        const DWORD value = ParseNumber(entry->GetValue());
        const CObjDictNode* object = device->FindNode(MappedIndex(value), MappedSub(value));
        if (object == nullptr) {
            // An entry that names no object only marks a gap. The error follows if a later entry
            // does resolve; a trailing one is caught by the count check below.
            gap = true;
            continue;
        }
        if (gap) {
            ShowMessageById(6314, pdoText, deviceText);
            return FALSE;
        }
        // The length byte must equal the object's size: 0x60000110 for an 8-bit object fails.
        if (object->GetBitSize() != (value & 0xFFu)) {
            ShowMessageById(6315, pdoText, deviceText);
            return FALSE;
        }
        for (int k = 1; k <= m; ++k) {
            if (k == j) continue;
            const CObjDictNode* other = GetMappingEntry(static_cast<WORD>(k));
            // Comparing value >> 8 compares index and sub-index, so two entries mapping the same
            // object fail whatever their lengths.
            if (other != nullptr && (ParseNumber(other->GetValue()) >> 8) == (value >> 8)) {
                ShowMessageById(6422, pdoText, deviceText);
                return FALSE;
            }
        }
        ++count;
        bits += object->GetBitSize();
    }
    // Absent or unresolved entries leave count below m: with m = 3 and entry 3 absent, count is 2.
    if (count != m) {
        ShowMessageById(6416, pdoText, deviceText);
        return FALSE;
    }
    // A PDO carries eight data bytes, so more than 64 mapped bits fails.
    if (bits > 64) {
        ShowMessageById(6417, pdoText, deviceText);
        return FALSE;
    }
    return TRUE;
}
