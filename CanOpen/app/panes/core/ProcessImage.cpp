/*
 * Builds the process-image rows of a device and writes them out as text. BuildProcessImage first
 * collects the existing dictionary entries of every network variable's index range as candidates.
 * It then walks the mapped objects of the device's PDOs. Each mapped object leaves the candidates
 * and becomes an input or output row with its PLC address, partner node ids, partner object name,
 * data type, PDO number and COB-ID. Candidates still left become rows with only an index, both
 * lists are stable-sorted by address, and ProcessImageText lays them out as fixed-width lines.
 */
#include "ProcessImage.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <set>

#include "CanDevice.h"
#include "CanNetworkVar.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "DeviceRecords.h"
#include "ObjDictNode.h"

namespace {

// Without an entry at this index, sub-index 0, the device gets an empty image.
constexpr WORD kSlaveAssignment = 0x1F81;
// Sub-indices are 16 bits wide: a segment cannot hold more entries.
constexpr DWORD kLastSubIndex = 0xFFFF;

// Formats up to two unsigned values; snprintf cuts off any result longer than 31 characters.
std::string Printf(const char* format, unsigned a, unsigned b = 0)
{
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Index and sub-index in hex; e.g. index 0x6000 sub 1 gives "0x6000.01".
std::string IndexText(const CObjDictNode& entry) { return Printf("0x%04x.%02x", entry.GetIndex(), entry.GetSubIndex()); }

// Candidates in the order they are listed: each one found goes in front.
class Candidates {
public:
    // Adding an entry that is already held does nothing, so it keeps its first place; because new
    // entries go in front, Order lists them newest first.
    void PushFront(const CObjDictNode* entry)
    {
        if (m_members.insert(entry).second) m_order.push_front(entry);
    }
    void Remove(const CObjDictNode* entry)
    {
        // An entry that is not held is ignored; list::remove drops its single copy.
        if (m_members.erase(entry)) m_order.remove(entry);
    }
    const std::list<const CObjDictNode*>& Order() const { return m_order; }

private:
    std::list<const CObjDictNode*> m_order;
    // Mirrors m_order for membership tests, so duplicates and unknown entries are rejected without
    // scanning the list.
    std::set<const CObjDictNode*> m_members;
};

}  // namespace

ProcessImage BuildProcessImage(const CCanDevice* device)
{
    ProcessImage image;
    // No device, or no sub-index 0 entry at kSlaveAssignment, returns empty input and output
    // lists.
    if (device == nullptr || device->FindNode(kSlaveAssignment, 0) == nullptr) return image;

    // These are the base addresses of the PLC's input and output areas; each mapped object picks
    // one by its index further down.
    const PlcParams& plc = device->GetPlcParams();
    const int inAddr6000 = plc.Default_InAddr6000, inAddrA000 = plc.Default_InAddrA000;
    const int outAddr6000 = plc.Default_OutAddr6000, outAddrA000 = plc.Default_OutAddrA000;

    Candidates candidates;
    std::map<WORD, CCanNetworkVar*> vars;
    device->GetNetworkVars(vars);
    for (const auto& [key, var] : vars) {
        // Takes sub-indices 1 to MaxCnt of the variable's RangeFrom index, capped at 0xFFFF so the
        // WORD cast cannot wrap; sub-indices without an entry are skipped.
        const DWORD last = std::min<DWORD>(var->MaxCnt, kLastSubIndex);
        for (DWORD i = 1; i <= last; ++i)
            if (const CObjDictNode* entry = device->FindNode(var->RangeFrom, static_cast<WORD>(i))) candidates.PushFront(entry);
    }

    std::vector<CCanPdo*> pdos;
    // The PDOs from both GetPdos calls (first with 1, then with 0) go into one list, the first
    // call's first; rows keep that order until the stable sort.
    device->GetPdos(pdos, 1, TRUE);
    std::vector<CCanPdo*> receive;
    device->GetPdos(receive, 0, TRUE);
    pdos.insert(pdos.end(), receive.begin(), receive.end());
    for (const CCanPdo* pdo : pdos) {
        std::list<CCanPdo*> partners;
        pdo->GetPartners(partners);
        // Covers mapping slots 1 to 8; an empty slot is skipped.
        for (int i = 1; i <= 8; ++i) {
            const CObjDictNode* object = pdo->GetMappedObject(i);
            if (object == nullptr) continue;
            // A mapped object stops being a candidate, so it cannot also appear as an address-less
            // row.
            candidates.Remove(object);
            // Tx-mappable objects become inputs; all others become outputs.
            const bool input = object->IsTxMappable() != 0;
            // The mapping value packs the index into its top 16 bits, the sub-index into bits 8 to
            // 15 and the bit length into the low byte.
            const DWORD m = pdo->GetMappingValue(i);
            const int index = static_cast<int>(m >> 16);
            const int sub = static_cast<int>((m >> 8) & 0xFF);
            const int bits = static_cast<int>(m & 0xFF);
            // Input indices below 0xA040 and output indices below 0xA4C0 use the 6000 base; higher
            // indices use the A000 base.
            const int base = input ? (index < 0xA040 ? inAddr6000 : inAddrA000) : (index < 0xA4C0 ? outAddr6000 : outAddrA000);
            // The address is base + (sub - 1) * bytes per entry, kept to 16 bits. E.g. input
            // mapping 0x60000308 with inAddr6000 = 0 gives sub 3 and 8 bits (1 byte), so the
            // address is 0 + 2 * 1 = 2, shown as "002".
            const WORD address = static_cast<WORD>(static_cast<unsigned>(base + (sub - 1) * (bits / 8)) & 0xFFFF);

            ProcessImageRow row;
            row.hasAddr = true;
            row.sort = address;
            row.addr = Printf("%03i", address);
            row.index = IndexText(*object);
            // Every partner other than this PDO that has a device adds " <node id>". The name
            // comes from the partner's object in the same slot, so with several partners the last
            // one that has an object there wins.
            for (const CCanPdo* partner : partners) {
                if (partner == pdo || partner->GetDevice() == nullptr) continue;
                row.nodeIds += " " + std::to_string(partner->GetDevice()->GetNodeId());
                if (const CObjDictNode* other = partner->GetMappedObject(i)) row.name = other->GetParameterName();
            }
            row.type = GetDataTypeName(object->GetDataType());
            row.pdoNum = Printf("0x%04x", pdo->GetCommIndex());
            row.cobId = Printf("0x%03x", pdo->GetCobId());
            (input ? image.inputs : image.outputs).push_back(std::move(row));
        }
    }

    // The remaining entries are network-variable entries mapped into none of the listed PDOs, in
    // newest-first order.
    for (const CObjDictNode* entry : candidates.Order()) {
        // Entries whose parameter name contains "UnusedNV" get no row.
        if (entry->GetParameterName().find("UnusedNV") != std::string::npos) continue;
        // Such a row carries only the index: it has no address, so sort stays 0.
        ProcessImageRow row;
        row.index = IndexText(*entry);
        (entry->IsTxMappable() ? image.inputs : image.outputs).push_back(std::move(row));
    }

    // The stable sort keeps equal addresses in insertion order; the address-less rows sort as 0
    // and end up ahead of the addressed ones.
    const auto bySort = [](const ProcessImageRow& a, const ProcessImageRow& b) { return a.sort < b.sort; };
    std::stable_sort(image.inputs.begin(), image.inputs.end(), bySort);
    std::stable_sort(image.outputs.begin(), image.outputs.end(), bySort);
    return image;
}

namespace {

// printf's "%Ns": the text right-aligned in at least N characters.
std::string Pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

void AppendRows(std::string& out, const std::vector<ProcessImageRow>& rows)
{
    // Address and node ids are right-aligned in 3 characters, index and type in 10, and the rest
    // are unpadded. Fields are separated by two spaces, and each line ends with a space and a
    // newline.
    for (const ProcessImageRow& r : rows)
        out += Pad(r.addr, 3) + "  " + Pad(r.index, 10) + "  " + Pad(r.nodeIds, 3) + "  " + Pad(r.type, 10) + "  " +
               r.name + "  " + r.pdoNum + "  " + r.cobId + " \n";
}

}  // namespace

std::string ProcessImageText(const ProcessImage& image)
{
    std::string out = "Inputs \n";
    AppendRows(out, image.inputs);
    out += "\n\nOutputs \n";
    AppendRows(out, image.outputs);
    return out;
}
