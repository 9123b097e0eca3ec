#pragma once
// The PDO editor without its windows: the texts of mapping rows, the objects
// a mapping pane offers, the choice of a free sub-index, writing a pane's
// rows into its PDO, the communication pane's values and the values common
// to a set of PDOs.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MatrixTable.h"
#include "PdoConnectRequest.h"
#include "WinTypes.h"

class CCanDevice;
class CCanNetworkVar;
class CCanOpen3Model;
class CCanPdo;

// One row of a mapping list (mapping entry row + 1).
struct MappingRow {
    enum Kind { Empty, Object, NetVar } kind = Empty;
    WORD index = 0;
    WORD sub = 0;
    WORD bits = 0;
    WORD netVarKey = 0;  // the network-variable segment (Type << 8 | Dir)
    bool readOnly = false;
    std::string text[3] = {"...", "...", ""};

    static MappingRow Emptied(bool readOnly = false)
    {
        MappingRow row;
        row.readOnly = readOnly;
        return row;
    }
};

// The three column texts of a mapping value: "0x6000", "0x01", "8 bit".
std::array<std::string, 3> MappingRowText(DWORD value);
// The rows of a PDO's mapping list: entries 1 to SubNumber - 1, always 8 rows.
std::vector<MappingRow> RowsFromPdo(const CCanDevice& device, const CCanPdo& pdo);
// "NV_" for a read-only, write-only or output variable, the bit size as
// "%2i" and the type letter: "NV_ 8U".
std::string NetVarLabel(const CCanNetworkVar& var);
// Every mapping value of the connected PDOs of device in direction.
std::set<DWORD> ValuesUsedByConnectedPdos(const CCanDevice& device, int direction);

// What a mapping pane can offer, by caption: objects (their lowest free
// sub-index) and network variables; the third list stays empty.
class CommObjects {
public:
    virtual ~CommObjects() = default;
    void Clear();
    void Fill(const CCanDevice& device, const CCanPdo* pdo);

    std::map<std::string, DWORD> objects;  // "0x%04X" -> object key
    std::map<std::string, WORD> netVars;   // label -> segment key
    std::map<std::string, int> others;
};

// The sub-index an object placed in row gets: its own unless an earlier row
// holds it, else the next existing sub-index that no connected PDO uses; -1
// when there is none.
int ChooseSubIndex(const std::vector<MappingRow>& rows, int row, const CCanDevice& device, WORD index, WORD sub,
                   const std::set<DWORD>& used);

// Writes rows into pdo as one compacted list: the non-empty rows in order,
// read-only entries where they are. Unchanged entries are not rewritten.
// A network-variable row first gets its dictionary entry ("NV_NVar").
// FALSE, with nothing written, without device or PDO or when a read-only
// entry would have to move (see MovedReadOnlyEntry).
BOOL ApplyMapping(CCanDevice* device, CCanPdo* pdo, std::vector<MappingRow>& rows, bool backup = true);
// The first read-only mapping entry (1 to 8) of pdo that writing rows would
// move or overwrite; 0 when every read-only entry keeps its place.
int MovedReadOnlyEntry(const CCanDevice& device, const CCanPdo& pdo, const std::vector<MappingRow>& rows);
// What the user is told when a mapping list cannot be written because of
// that entry.
std::string ReadOnlyMoveMessage(int entry, const CCanPdo& pdo);

// The communication pane's fields and the rules that set them.
struct RootPaneState {
    enum ReadOnly : DWORD { CobIdRo = 1, InhibitRo = 2, TypeRo = 4, EventRo = 8 };

    DWORD readOnly = 0;
    std::string cobId;
    int connected = 0;
    std::string eventTimer;
    std::string inhibitTime;
    std::string transmissionType;
    int force29 = 0;
    bool match = true;
    bool connectedShown = true;
    // COB-ID, transmission type, inhibit time, event timer.
    bool cobEnabled = true, typeEnabled = true, inhibitEnabled = true, eventEnabled = true;

    void EnableFields(bool disableAll, bool hideConnected);
    void SetValues(DWORD cob, WORD inhibit, WORD type, WORD event, DWORD flags, bool hideConnected);
    void ShowPdo(const CCanPdo& pdo, bool disableAll, bool hideConnected);
    void SetConnected(int state);
    void FillRequest(PdoConnectRequest& request) const;
    void OnPdoConnectionChanged(int state, const CCanPdo* pdo);
};

// The value of one communication sub-index common to pdos: a read-only
// entry's value wins (and sets flagBit in flags), else the smallest
// writable text. Each text is evaluated by the device it came from. False
// only when no PDO has a device.
bool CommonPdoParameter(const std::vector<CCanPdo*>& pdos, WORD sub, DWORD& value, DWORD& flags, DWORD flagBit);

// What the communication pane shows for a set of PDOs.
struct RootFill {
    bool changed = false;
    DWORD cobId = 0;
    DWORD inhibit = 0;
    DWORD type = 0;
    DWORD event = 0;
    DWORD flags = 0;
    bool mixed = false;
    bool connected = false;
};
RootFill ComputeRootFill(const std::vector<CCanPdo*>& pdos, const CCanOpen3Model* model);

// Connected and unconnected members of a set and whether it is mixed
// (both kinds, or connected ones with different COB-IDs).
struct SetCount {
    int connected = 0;
    int unconnected = 0;
    bool mixed = false;
};
SetCount CountSet(const std::vector<CCanPdo*>& pdos);
