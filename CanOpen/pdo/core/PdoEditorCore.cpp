/*
 * Holds the PDO editor's logic that needs no window. It turns mapping entries into eight display
 * rows, lists the objects and network variables a PDO could still map, picks free sub-indexes, and
 * writes an edited row list back into a PDO's mapping. ApplyMapping checks read-only entries
 * against the planned values both before and after creating network-variable entries, so a refused
 * list leaves the mapping as it was. RootPaneState holds the communication fields' texts and
 * enable flags, and ComputeRootFill derives the values a set of PDOs has in common for it.
 */
#include "PdoEditorCore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "CanDevice.h"
#include "CanNetworkVar.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "ObjDictNode.h"

namespace {
std::string Format(const char* format, unsigned value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The editor shows and writes at most this many mapping rows.
constexpr int kRows = 8;
}  // namespace

std::array<std::string, 3> MappingRowText(DWORD value)
{
    const std::string text = Format("0x%08X", value);
    std::array<std::string, 3> out;
    // With value 0x60000108 the text is "0x60000108", giving "0x6000", "0x01" and "8 bit". These
    // come from the first six characters, "0x" plus characters 6 and 7, and the last two hex
    // digits read as a decimal bit count.
    out[0] = text.substr(0, 6);
    out[1] = text.size() < 8 ? text : "0x" + text.substr(6, 2);
    const std::string bits = text.size() > 9 ? text.substr(text.size() - 2) : text;
    out[2] = Format("%d bit", static_cast<unsigned>(std::strtoul(bits.c_str(), nullptr, 16)));
    return out;
}

std::vector<MappingRow> RowsFromPdo(const CCanDevice& device, const CCanPdo& pdo)
{
    std::vector<MappingRow> rows(kRows);
    const int count = pdo.GetMappingSubNumber();
    // Sub-entries 1 to count−1 fill rows from 0 onward, at most eight. Rows beyond them, or rows
    // without an entry, keep their default kind.
    for (int i = 1; i <= count - 1 && i <= kRows; ++i) {
        const CObjDictNode* entry = pdo.GetMappingEntry(static_cast<WORD>(i));
        if (entry == nullptr) continue;
        const DWORD value = static_cast<DWORD>(device.EvaluateValue(entry->GetValue(), FALSE));
        MappingRow& row = rows[i - 1];
        row.kind = MappingRow::Object;
        // The evaluated value packs index, sub-index and bit length from high bits to low. For
        // example, 0x60000108 gives index 0x6000, sub 1 and 8 bits.
        row.index = static_cast<WORD>(value >> 16);
        row.sub = static_cast<WORD>((value >> 8) & 0xFF);
        row.bits = static_cast<WORD>(value & 0xFF);
        row.readOnly = pdo.IsMappingEntryReadOnly(i) != 0;
        const auto text = MappingRowText(value);
        for (int c = 0; c < 3; ++c) row.text[c] = text[c];
    }
    return rows;
}

std::string NetVarLabel(const CCanNetworkVar& var)
{
    // Access names containing READONLY, WRITEONLY or "RW PROCESS OUTPUT", in any letter case, get
    // the "NV_" prefix.
    const std::string access = Upper(GetAccessTypeName(static_cast<int>(var.Dir)));
    std::string label;
    if (access.find("READONLY") != std::string::npos || access.find("WRITEONLY") != std::string::npos ||
        access.find("RW PROCESS OUTPUT") != std::string::npos)
        label = "NV_";
    char size[16];
    // The bit size is right-aligned in two characters, so an 8-bit variable gives " 8" before its
    // type letter.
    std::snprintf(size, sizeof size, "%2i", GetDataTypeBitSize(static_cast<WORD>(var.Type)));
    label += size;
    label += GetDataTypeLetter(static_cast<int>(var.Type));
    return label;
}

std::set<DWORD> ValuesUsedByConnectedPdos(const CCanDevice& device, int direction)
{
    std::set<DWORD> used;
    std::vector<CCanPdo*> pdos;
    // All eight mapping values of every connected PDO of that direction go into the set;
    // unconnected PDOs add nothing.
    device.GetPdos(pdos, direction, TRUE);
    for (const CCanPdo* pdo : pdos) {
        if (!pdo->IsConnected()) continue;
        for (int i = 1; i <= kRows; ++i) used.insert(pdo->GetMappingValue(i));
    }
    return used;
}

void CommObjects::Clear()
{
    objects.clear();
    netVars.clear();
    others.clear();
}

void CommObjects::Fill(const CCanDevice& device, const CCanPdo* pdo)
{
    Clear();
    // The lists are emptied first, so a null PDO leaves all three empty.
    if (pdo == nullptr) return;
    const bool transmit = pdo->IsTransmitPdo() != 0;
    // One pass over the connected PDOs instead of one per entry.
    const std::set<DWORD> used = ValuesUsedByConnectedPdos(device, transmit ? 1 : 0);
    for (const auto& [key, entry] : device.GetNodes()) {
        if (!(transmit ? entry->IsTxMappable() : entry->IsRxMappable())) continue;
        // Entries whose parameter name starts with "NV", index 0x1001, and any entry that a
        // connected PDO of the same direction already maps are never offered.
        if (entry->GetParameterName().compare(0, 2, "NV") == 0) continue;
        const WORD index = KeyIndex(key);
        if (index == 0x1001) continue;
        if (used.count(device.MakeMappingEntry(index, KeySubIndex(key))) != 0) continue;
        objects.emplace(Format("0x%04X", index), key);
    }
    // Network variables are listed only for devices with dynamic channels. Writable ones go to a
    // receive PDO's list and the others to a transmit PDO's.
    if (!device.GetDynamicChannelsSupported()) return;
    std::map<WORD, CCanNetworkVar*> vars;
    device.GetNetworkVars(vars);
    for (const auto& [key, var] : vars) {
        const bool writable = IsWritableAccess(static_cast<int>(var->Dir)) != 0;
        if (writable == transmit) continue;
        netVars.emplace(NetVarLabel(*var), key);
    }
}

int ChooseSubIndex(const std::vector<MappingRow>& rows, int row, const CCanDevice& device, WORD index, WORD sub,
                   const std::set<DWORD>& used)
{
    // For example, rows 0 and 1 hold 0x6000 sub 1 and sub 2, and row 2 asks for sub 1. Sub 1 is
    // taken, so the search finds 2, which is also taken, and then continues from 3 with the next
    // existing sub that no connected PDO maps.
    int s = sub;
    for (;;) {
        bool taken = false;
        // Only rows before the given row count, so a row never clashes with itself or with later
        // rows.
        for (int i = 0; i < row && i < static_cast<int>(rows.size()); ++i)
            if (rows[i].kind == MappingRow::Object && rows[i].index == index && rows[i].sub == s) taken = true;
        if (!taken) return s;
        // The search stops at the index's highest sub-index. An index without a sub 0 node has
        // nothing above, so it gives -1 once the asked sub is taken.
        const CObjDictNode* root = device.FindNode(index, 0);
        const int highest = root != nullptr ? root->GetMaxSubIndex() : 0;
        int next = -1;
        // Only sub-objects that exist can be mapped.
        for (int j = s + 1; j <= highest; ++j)
            if (device.FindNode(index, static_cast<WORD>(j)) != nullptr &&
                used.count(device.MakeMappingEntry(index, static_cast<WORD>(j))) == 0) {
                next = j;
                break;
            }
        if (next < 0) return -1;
        s = next;
    }
}

namespace {
// The mapping values rows would write, in order. A network-variable row
// whose entry is not made yet takes its place with 0: its value is not
// known before the entry exists.
std::vector<DWORD> PlannedValues(const CCanDevice& device, const std::vector<MappingRow>& rows)
{
    std::map<WORD, CCanNetworkVar*> vars;
    device.GetNetworkVars(vars);
    std::vector<DWORD> planned;
    for (const MappingRow& row : rows) {
        if (row.kind == MappingRow::NetVar) {
            // A network-variable row counts only while the device still has that variable. A stale
            // key drops the row from the list and shifts later values up.
            if (vars.count(row.netVarKey) != 0) planned.push_back(0);
            continue;
        }
        if (row.kind != MappingRow::Object) continue;
        // 0 only for an entry the device lacks.
        const DWORD value = device.MakeMappingEntry(row.index, row.sub);
        // Object rows whose entry the device lacks are dropped the same way.
        if (value != 0) planned.push_back(value);
    }
    return planned;
}

// Entries the device fixed cannot move: the first one that planned would
// move or overwrite, 0 when none.
int FirstMovedReadOnly(const CCanPdo& pdo, const std::vector<DWORD>& planned)
{
    // Each present read-only entry must keep its index and sub-index at its position. The bit
    // length in the low byte is left out of the comparison.
    for (int i = 1; i <= kRows; ++i) {
        if (pdo.GetMappingEntry(static_cast<WORD>(i)) == nullptr || !pdo.IsMappingEntryReadOnly(i)) continue;
        // A read-only entry past the end of the planned list, or facing a 0 placeholder, counts as
        // moved. A network-variable row at a read-only position is therefore refused before its
        // entry exists.
        if (i > static_cast<int>(planned.size()) || planned[i - 1] == 0 ||
            (planned[i - 1] >> 8) != (pdo.GetMappingValue(i) >> 8))
            return i;
    }
    return 0;
}
}  // namespace

int MovedReadOnlyEntry(const CCanDevice& device, const CCanPdo& pdo, const std::vector<MappingRow>& rows)
{
    return FirstMovedReadOnly(pdo, PlannedValues(device, rows));
}

std::string ReadOnlyMoveMessage(int entry, const CCanPdo& pdo)
{
    char text[200];
    const CCanDevice* device = pdo.GetDevice();
    // The node id is shown as 0 for a PDO without a device.
    std::snprintf(text, sizeof text,
                  "Mapping entry %d of PDO 0x%04X of node %d is read-only and cannot move.\n"
                  "The PDO keeps its mapping and nothing is connected.",
                  entry, static_cast<unsigned>(pdo.GetCommIndex()), device != nullptr ? device->GetNodeId() : 0);
    return text;
}

BOOL ApplyMapping(CCanDevice* device, CCanPdo* pdo, std::vector<MappingRow>& rows, bool backup)
{
    if (device == nullptr || pdo == nullptr) return FALSE;
    // Checked before anything is made or written, so a refused list leaves
    // the dictionary as it was.
    if (MovedReadOnlyEntry(*device, *pdo, rows) != 0) return FALSE;
    // The backup is taken after the first check, so a list refused there leaves no backup. A
    // refusal by the second check comes after the backup.
    if (backup) pdo->Backup();
    for (MappingRow& row : rows) {
        if (row.kind != MappingRow::NetVar) continue;
        // The variable list is fetched anew for each row, after any entries that earlier rows
        // added.
        std::map<WORD, CCanNetworkVar*> vars;
        device->GetNetworkVars(vars);
        const auto it = vars.find(row.netVarKey);
        // A stale variable key or a failed add yields key 0, and that row stays a network-variable
        // row.
        const ObjDictKey key = it != vars.end() ? device->AddNetworkVariable(static_cast<int>(it->second->Type),
                                                                             static_cast<int>(it->second->Dir), "NVar")
                                                : 0;
        const CObjDictNode* entry = key != 0 ? device->FindNodeByKey(key) : nullptr;
        if (entry == nullptr) continue;
        // The row now names the variable's entry, so it is made only once.
        row.kind = MappingRow::Object;
        row.index = KeyIndex(key);
        row.sub = KeySubIndex(key);
        row.bits = entry->GetBitSize();
    }
    // Rows still marked as network variables, if their variable exists, plan a 0 here.
    std::vector<DWORD> target = PlannedValues(*device, rows);
    // A variable whose entry could not be made takes no place after all.
    target.erase(std::remove(target.begin(), target.end(), 0u), target.end());
    // The check runs again on the final list, because dropping those zeros shifts later values
    // down a place.
    if (FirstMovedReadOnly(*pdo, target) != 0) return FALSE;
    const int k = static_cast<int>(target.size());
    // Only places whose index and sub-index differ are written. An entry that already maps the
    // same object keeps its value, even with a different bit length.
    for (int i = 1; i <= k; ++i) {
        const bool present = pdo->GetMappingEntry(static_cast<WORD>(i)) != nullptr;
        if (present && (pdo->GetMappingValue(i) >> 8) == (target[i - 1] >> 8)) continue;
        pdo->SetMappingValue(i, target[i - 1]);
    }
    // From the end, so that no later entry moves into a removed place.
    for (int i = std::max(kRows, static_cast<int>(pdo->GetMappingSubNumber()) - 1); i > k; --i)
        if (pdo->GetMappingEntry(static_cast<WORD>(i)) != nullptr) pdo->RemoveMapping(i);
    // At this point sub-entries 1 to k hold the target values. Those after k, up to the larger of
    // eight and the sub-number less one, have been removed.
    return TRUE;
}

// ---------------------------------------------------------------- root pane

void RootPaneState::EnableFields(bool disableAll, bool hideConnected)
{
    // Each field is editable unless everything is disabled or its read-only bit is set in
    // readOnly.
    cobEnabled = !disableAll && !(readOnly & CobIdRo);
    typeEnabled = !disableAll && !(readOnly & TypeRo);
    inhibitEnabled = !disableAll && !(readOnly & InhibitRo);
    eventEnabled = !disableAll && !(readOnly & EventRo);
    connectedShown = !hideConnected;
}

void RootPaneState::SetValues(DWORD cob, WORD inhibit, WORD type, WORD event, DWORD flags, bool hideConnected)
{
    readOnly = flags;
    // force29 is read from the full value, while the text shows only the low 29 bits.
    force29 = (cob & CCanPdo::COBID_29BIT) ? 1 : 0;
    cobId = Format("0x%X", cob & 0x1FFFFFFFu);
    inhibitTime = Format("%d", inhibit);
    transmissionType = Format("%d", type);
    eventTimer = Format("%d", event);
    connected = 0;
    match = true;
    EnableFields(false, hideConnected);
}

void RootPaneState::ShowPdo(const CCanPdo& pdo, bool disableAll, bool hideConnected)
{
    // Only COBID_INVALID is cleared before display. The rest, including COBID_29BIT, goes into the
    // text and decides force29.
    const DWORD cob = pdo.GetCobId() & ~CCanPdo::COBID_INVALID;
    cobId = Format("0x%X", cob);
    connected = pdo.IsConnected() ? 1 : 0;
    eventTimer = Format("%d", pdo.GetEventTimer());
    inhibitTime = Format("%d", pdo.GetInhibitTime());
    transmissionType = Format("%d", pdo.GetTransmissionType());
    force29 = (cob & CCanPdo::COBID_29BIT) ? 1 : 0;
    match = true;
    EnableFields(disableAll, hideConnected);
}

void RootPaneState::SetConnected(int state)
{
    // A nonzero state disables every field.
    connected = state;
    // A set shown with its box hidden keeps it hidden.
    EnableFields(connected != 0, !connectedShown);
}

void RootPaneState::FillRequest(PdoConnectRequest& request) const
{
    // The texts are parsed back, and the three 16-bit fields keep only the low 16 bits of what
    // ParseNumber returns.
    request.cobId = ParseNumber(cobId);
    request.inhibitTime = static_cast<WORD>(ParseNumber(inhibitTime));
    request.transmissionType = static_cast<WORD>(ParseNumber(transmissionType));
    request.eventTimer = static_cast<WORD>(ParseNumber(eventTimer));
    request.force29Bit = force29;
}

void RootPaneState::OnPdoConnectionChanged(int state, const CCanPdo* pdo)
{
    // State 1 disables every field, and other states re-enable each one unless it is read-only.
    // connected changes only when the shown COB-ID text matches this PDO's COB-ID.
    EnableFields(state == 1, !connectedShown);
    if (pdo != nullptr && ParseNumber(cobId) == pdo->GetCobId()) connected = state;
}

// ---------------------------------------------------------------- common values

bool CommonPdoParameter(const std::vector<CCanPdo*>& pdos, WORD sub, DWORD& value, DWORD& flags, DWORD flagBit)
{
    // Values are grouped by their text, keeping the first device seen for each distinct text,
    // because sub 1 is later evaluated by that device.
    std::map<std::string, const CCanDevice*> readOnly;
    std::map<std::string, const CCanDevice*> writable;
    bool anyDevice = false;
    for (const CCanPdo* pdo : pdos) {
        // PDOs without a device are skipped, and if none has one the result is false.
        if (pdo == nullptr || pdo->GetDevice() == nullptr) continue;
        anyDevice = true;
        const CCanDevice* device = pdo->GetDevice();
        if (const CObjDictNode* entry = pdo->GetCommEntry(sub)) {
            (entry->IsWritable(FALSE) ? writable : readOnly).emplace(entry->GetValue(), device);
        } else if (!(!pdo->IsTransmitPdo() && (sub == 3 || sub == 5))) {
            // A missing entry counts as a read-only "0". Sub 3 and sub 5 of a receive PDO are the
            // exception and are left out.
            readOnly.emplace("0", device);
        }
    }
    if (!anyDevice) return false;
    const std::map<std::string, const CCanDevice*>* from = nullptr;
    // Read-only values win over writable ones and set flagBit. Within a group the smallest text in
    // map order is taken, so "0x181" comes before "0x182".
    if (!readOnly.empty()) {
        flags |= flagBit;
        from = &readOnly;
    } else if (!writable.empty()) {
        from = &writable;
    } else {
        // When only left-out receive entries were seen, flagBit is set and value stays as it was.
        flags |= flagBit;
        return true;
    }
    const auto& [text, device] = *from->begin();
    // Sub 1 is evaluated by the device it came from, and other subs are parsed from the text.
    value = sub == 1 ? static_cast<DWORD>(device->EvaluateValue(text, FALSE)) : ParseNumber(text);
    return true;
}

SetCount CountSet(const std::vector<CCanPdo*>& pdos)
{
    SetCount count;
    std::set<DWORD> cobIds;
    for (const CCanPdo* pdo : pdos) {
        if (pdo == nullptr) continue;
        if (pdo->IsConnected()) {
            ++count.connected;
            cobIds.insert(pdo->GetCobId());
        } else {
            ++count.unconnected;
        }
    }
    // Two connected PDOs with COB-IDs 0x181 and 0x182 count as mixed, and so does one connected
    // PDO with one unconnected PDO. Null PDOs are not counted.
    count.mixed = (count.connected > 0 && count.unconnected > 0) || cobIds.size() > 1;
    return count;
}

RootFill ComputeRootFill(const std::vector<CCanPdo*>& pdos, const CCanOpen3Model* model)
{
    RootFill fill;
    // An empty set returns the default fill with changed false.
    if (pdos.empty()) return fill;
    // If no PDO has a device, the first call fails and the fill returns with changed still false.
    if (!CommonPdoParameter(pdos, 1, fill.cobId, fill.flags, RootPaneState::CobIdRo) ||
        !CommonPdoParameter(pdos, 2, fill.type, fill.flags, RootPaneState::TypeRo) ||
        !CommonPdoParameter(pdos, 3, fill.inhibit, fill.flags, RootPaneState::InhibitRo) ||
        !CommonPdoParameter(pdos, 5, fill.event, fill.flags, RootPaneState::EventRo))
        return fill;
    // A COB-ID of 0 is replaced by the model's first free identifier, searched from 0x180 up to
    // 0x1FFFFFFE. Without a model it stays 0x180.
    if (fill.cobId == 0) {
        fill.cobId = 0x180;
        if (model != nullptr) fill.cobId = model->FirstFreeIdentifier(fill.cobId, 0x1FFFFFFEu);
    }
    const SetCount count = CountSet(pdos);
    fill.mixed = count.mixed;
    // connected is set only when every PDO is connected and all share one COB-ID, since mixed is
    // false only then.
    fill.connected = count.connected > 0 && !count.mixed;
    // changed is true only on this path, after all four parameters were found.
    fill.changed = true;
    return fill;
}
