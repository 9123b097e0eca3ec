#pragma once
// Texts of the workspace trees: device, PDO, communication and mapping lines,
// COB-ID nodes and dictionary entries with their properties. Texts are byte
// strings as the model holds them; the trees decode them for display.
#include <string>

#include "WinTypes.h"

class CCanDevice;
class CCanPdo;
class CObjDictNode;
class CPropertyBase;

namespace panetext {

// "5-ProductName": the PDO list's device line (no blanks around the dash).
std::string PdoListDeviceText(const CCanDevice& device);
// "5 - ProductName": the EDS View's device line.
std::string EdsDeviceText(const CCanDevice& device);

// The COB-ID a PDO line shows: the resolved identifier plus the no-RTR bit
// of the entry's default.
DWORD ShownCobId(const CCanPdo& pdo);
// "0x1800 0x181": communication index and COB-ID in lower-case hexadecimal;
// an unconnected PDO shows bit 31 as well. Empty without a PDO.
std::string PdoLabel(const CCanPdo* pdo, bool connected);
// The COB-ID part of a label: the text after its last blank.
std::string CobIdOfLabel(const std::string& label);
// "TType=255 It=0 Et=0 ms".
std::string PdoCommLine(const CCanPdo& pdo);
// "01 - 0x6000,01 08 bit" for mapping entry n with value index << 16 |
// sub-index << 8 | bits.
std::string PdoMappingLine(int n, DWORD value);
// The PDO list marks a mapping line read-only when the record's sub-index 0
// or the entry itself is read-only.
bool MappingLineReadOnly(const CCanPdo& pdo, int n);
// The number of mapping lines a PDO shows (SubNumber - 1, never below 0).
int MappingLineCount(const CCanPdo& pdo);

// The key of a PDO's connection node: the resolved COB-ID, its low 29 bits
// for a 29-bit identifier, else its low 15 bits.
DWORD CobIdKey(const CCanPdo& pdo);
// "0x181".
std::string CobIdNodeText(DWORD key);
// "0x1800 0x181 (5 ProductName)".
std::string ConnectedPdoLine(const CCanPdo& pdo);

// "0x1018 - Identity": index (or sub-index) in upper-case hexadecimal and the
// parameter name.
std::string EdsEntryText(WORD number, const std::string& name);
// How a property item reads under an entry item.
enum class EntryItem {
    Object,        // the entry with sub-index 0
    NrOfObjects,   // the counter line under a compound object
    SubObject,     // an entry with sub-index above 0
};
// Caption of the property plus its suffix. Object items show their own
// type texts (none when a type is unset); the counter line shows the texts
// of a sub-index-0 counter;
// sub-objects show none. Default and value show "(text)", on a sub-object
// also when empty.
std::string EdsPropertyText(const CPropertyBase& property, EntryItem item);
// Whether a property item carries the read-only overlay: the type
// properties are never edited in place, and nothing of a read-only entry is.
bool EdsPropertyReadOnly(const CPropertyBase& property, const CObjDictNode& entry);

// Case-insensitive order of item texts, as the trees sort them.
bool TextLess(const std::string& a, const std::string& b);

}  // namespace panetext
