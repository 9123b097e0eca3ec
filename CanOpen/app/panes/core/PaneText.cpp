/*
 * Formats the texts that the workspace tree builders put on their nodes. These are device
 * captions, PDO labels with their communication and mapping lines, COB-ID node captions, and
 * dictionary entries with the caption of each property. It also supplies the case-insensitive
 * order the trees sort by. Each function only reads its arguments and returns a new string or
 * value.
 */
#include "PaneText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "CanDevice.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "ObjDictNode.h"
#include "PropertyBase.h"

namespace panetext {

std::string PdoListDeviceText(const CCanDevice& device)
{
    return std::to_string(device.GetNodeId()) + "-" + device.GetProductName();
}

std::string EdsDeviceText(const CCanDevice& device)
{
    return std::to_string(device.GetNodeId()) + " - " + device.GetProductName();
}

DWORD ShownCobId(const CCanPdo& pdo) { return pdo.GetCobId() | pdo.GetDefaultRtrFlag(); }

std::string PdoLabel(const CCanPdo* pdo, bool connected)
{
    if (pdo == nullptr) return std::string();
    DWORD cobId = ShownCobId(*pdo);
    // An unconnected PDO gets bit COBID_INVALID in the shown COB-ID, whatever the model holds.
    if (!connected) cobId |= CCanPdo::COBID_INVALID;
    return DWordToString(pdo->GetCommIndex(), 16) + " " + DWordToString(cobId, 16);
}

std::string CobIdOfLabel(const std::string& label)
{
    // A label with no blank comes back whole.
    const std::size_t blank = label.rfind(' ');
    return blank == std::string::npos ? label : label.substr(blank + 1);
}

std::string PdoCommLine(const CCanPdo& pdo)
{
    return "TType=" + std::to_string(pdo.GetTransmissionType()) + " It=" + std::to_string(pdo.GetInhibitTime()) +
           " Et=" + std::to_string(pdo.GetEventTimer()) + " ms";
}

std::string PdoMappingLine(int n, DWORD value)
{
    char buffer[64];
    // For n 2 and value 0x60410010, the high word gives 0x6041, the next byte gives 00 and the low
    // byte gives 16, so the result is "02 - 0x6041,00 16 bit".
    std::snprintf(buffer, sizeof buffer, "%02i - 0x%04x,%02x %02i bit", n, static_cast<unsigned>(value >> 16),
                  static_cast<unsigned>((value >> 8) & 0xFFu), static_cast<int>(value & 0xFFu));
    return buffer;
}

bool MappingLineReadOnly(const CCanPdo& pdo, int n) { return !pdo.IsMappingWritable() || pdo.IsMappingEntryReadOnly(n); }

// Sub-index 0 counts itself, so a SubNumber of 5 gives 4 lines and a SubNumber of 0 gives none.
int MappingLineCount(const CCanPdo& pdo) { return std::max(0, static_cast<int>(pdo.GetMappingSubNumber()) - 1); }

DWORD CobIdKey(const CCanPdo& pdo)
{
    const DWORD cobId = pdo.GetCobId();
    // Without the 29-bit flag, 0x80000181 keys as 0x181, because the mask drops bit 31 and
    // everything above bit 14.
    return (cobId & CCanPdo::COBID_29BIT) != 0 ? (cobId & 0x1FFFFFFFu) : (cobId & 0x7FFFu);
}

std::string CobIdNodeText(DWORD key) { return DWordToString(key, 16); }

std::string ConnectedPdoLine(const CCanPdo& pdo)
{
    const CCanDevice* device = pdo.GetDevice();
    const int nodeId = device != nullptr ? device->GetNodeId() : 0;
    const std::string product = device != nullptr ? device->GetProductName() : std::string();
    return DWordToString(pdo.GetCommIndex(), 16) + " " + DWordToString(ShownCobId(pdo), 16) + " (" +
           std::to_string(nodeId) + " " + product + ")";
}

std::string EdsEntryText(WORD number, const std::string& name)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X - ", static_cast<unsigned>(number));
    return buffer + name;
}

namespace {

bool IsTypeProperty(int id) { return id == PROP_OBJECT_TYPE || id == PROP_DATA_TYPE || id == PROP_ACCESS_TYPE; }

// What a sub-index-0 counter is, whatever the entry it counts for.
const char* CounterTypeText(int id)
{
    // Any other id yields an empty text; the only caller passes just the three type ids.
    switch (id) {
    case PROP_OBJECT_TYPE: return "Var";
    case PROP_DATA_TYPE: return "Uint8";
    case PROP_ACCESS_TYPE: return "ReadOnly";
    default: return "";
    }
}

}  // namespace

std::string EdsPropertyText(const CPropertyBase& property, EntryItem item)
{
    const int id = property.GetId();
    std::string text = property.GetName();
    if (IsTypeProperty(id)) {
        // An object shows its own types; a record or array has no data
        // type of its own and shows none.
        if (item == EntryItem::Object && !property.GetText().empty()) text += ": (" + property.GetText() + ")";
        if (item == EntryItem::NrOfObjects) text += std::string(": (") + CounterTypeText(id) + ")";
        return text;
    }
    if (id == PROP_DEFAULT_VALUE || id == PROP_VALUE) {
        const std::string& value = property.GetText();
        // A sub-object with an empty value shows "name: ()", while an object or counter with an
        // empty value shows the name alone.
        if (item == EntryItem::SubObject || !value.empty()) text += ": (" + value + ")";
    }
    return text;
}

bool EdsPropertyReadOnly(const CPropertyBase& property, const CObjDictNode& entry)
{
    return IsTypeProperty(property.GetId()) || !entry.PropertyHolder::IsWritable();
}

bool TextLess(const std::string& a, const std::string& b)
{
    // Each byte is lowered as an unsigned char, so bytes above 127 are valid input for tolower.
    // Texts that differ only in case compare as neither less, which leaves their order to the
    // caller's stable sort.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace panetext
