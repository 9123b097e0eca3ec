#pragma once
// One process data object of a device: a handle over the dictionary entries
// that describe it (the communication record 0x1400 + n / 0x1800 + n and the
// mapping record 0x200 above it), plus what the dictionary does not hold: the
// PDOs it is connected with, a backup taken before an edit so that a failed
// connection can be rolled back, and which mapping entry fills each data byte.
//
// Nothing of a PDO is stored in a project; it is rebuilt from the dictionary.
#include <list>
#include <unordered_map>
#include <vector>

#include "Archive.h"
#include "CanTypes.h"

class CCanDevice;
class CCanPdo;
class CObjDictNode;
class DiagramComponent;
struct PdoConnectRequest;

// Every PDO of one network grouped by COB-ID.
// Relinking the partners of a whole network through it takes one pass over
// the network instead of one per PDO. Each group keeps the network's walk
// order (device by device in child order, transmit PDOs before receive
// PDOs), so the partner lists come out as a walk would give them. Valid
// only while no COB-ID and no PDO list of the network changes.
class PdoCobIdIndex {
public:
    explicit PdoCobIdIndex(const DiagramComponent* network);
    const DiagramComponent* GetNetwork() const { return network; }
    // The PDOs whose COB-ID (bit 30 cleared) is cobId, in walk order.
    const std::vector<CCanPdo*>& Find(DWORD cobId) const;

private:
    const DiagramComponent* network = nullptr;
    std::unordered_map<DWORD, std::vector<CCanPdo*>> byCobId;
};

// The identifier of PDO n (0-based) of a node in the predefined connection
// set: 0x180 + node for the first transmit PDO, 0x200 + node for the first
// receive PDO; PDOs from the fifth on continue above the set and are capped
// below the SDO range.
DWORD GetPredefinedCobId(int nodeId, int n, int direction);

class CCanPdo : public CObject {
public:
    static constexpr DWORD COBID_INVALID = 0x80000000u;  // bit 31: PDO not valid
    static constexpr DWORD COBID_NO_RTR = 0x40000000u;   // bit 30
    static constexpr DWORD COBID_29BIT = 0x20000000u;    // bit 29

    // PDO n of device in direction 0 (receive) or 1 (transmit). An empty,
    // writable COB-ID gets the predefined identifier (still marked not
    // valid), mapping entries holding 0 are dropped and the byte map built.
    CCanPdo(CCanDevice* device, int n, int direction);
    // Takes this PDO out of every partner list that holds it.
    ~CCanPdo() override;
    CCanPdo(const CCanPdo&) = delete;
    CCanPdo& operator=(const CCanPdo&) = delete;

    // Appends every PDO of the network whose COB-ID equals this one's (this
    // one included), unless this one's COB-ID is an unused 11-bit identifier.
    // Run after a project is loaded; the list is not emptied first.
    void RelinkPartners();
    // The same through an index of the PDO's network; a PDO outside that
    // network walks its own network instead.
    void RelinkPartners(const PdoCobIdIndex& index);

    // Queries; 0, null or FALSE when the entry they need is absent.
    CCanDevice* GetDevice() const { return device; }
    WORD GetCommIndex() const;
    BOOL IsTransmitPdo() const;
    // The COB-ID as the device evaluates it, bit 30 (no RTR) cleared.
    DWORD GetCobId() const;
    // Connected exactly when the COB-ID is valid (bit 31 clear).
    BOOL IsConnected() const;
    DWORD GetRawCobId() const;
    DWORD GetDefaultRtrFlag() const;
    DWORD GetCobIdLowLimit() const;
    DWORD GetCobIdHighLimit() const;
    int GetCobIdAccess() const;
    BYTE GetTransmissionType() const;
    WORD GetInhibitTime() const;
    WORD GetEventTimer() const;
    CObjDictNode* GetCommEntry(WORD sub) const;
    CObjDictNode* GetMappingEntry(WORD sub) const;
    // The mapping record's sub-object count, which counts sub-index 0 too.
    BYTE GetMappingSubNumber() const;
    DWORD GetMappingValue(int i) const;
    CObjDictNode* GetMappedObject(int i) const;
    int GetFirstMappedIndexClass() const;
    // Sum of the lengths of mapping entries 1 to SubNumber.
    DWORD GetMappedBits() const;
    BOOL IsMappingWritable() const;
    BOOL IsMappingEntryReadOnly(int i) const;
    // For the first entry i (1 to 8) that maps object: bits of entries 1..i
    // in the high word, i in the low word; 0 when not mapped.
    DWORD FindMappingPosition(const CObjDictNode* object) const;
    void GetPartners(std::list<CCanPdo*>& list) const;
    // Drops every partner that belongs to device (a device leaving the
    // connection while the rest of it stays).
    void RemovePartnersOn(const CCanDevice* device);
    BOOL HasPartnerOnDevice(const CCanDevice* other) const;
    // Node id of the first partner of the other direction; 0 when none.
    int GetPartnerNodeId() const;
    // table[k][column] = number of the mapping entry that fills data byte k.
    void CopyByteMap(int table[8][2], int column) const;

    // Mapping changes. Each rebuilds the byte map.
    // Writes mapping entry i, creating it when missing.
    void SetMappingValue(int i, DWORD value);
    // Appends the device's entry key at the next mapping position; FALSE
    // when the device has no such entry, the PDO has no mapping record or
    // the PDO would exceed 64 bits.
    BOOL AddMapping(ObjDictKey key);
    // Removes mapping entry i and moves the entries after it down one place,
    // so no gap is left for a later mapping to land in; FALSE (nothing
    // changed) when entry i is missing or read-only or the dictionary refuses.
    BOOL RemoveMapping(int i);
    void BuildByteMap();

    // Connection.
    // Writes the request's COB-ID (made valid) and timing, takes the
    // request's PDOs as partners and rebuilds the device's process image.
    void ApplyConnection(PdoConnectRequest& request);
    // Marks the COB-ID not valid (announcing it when it was valid), drops
    // the partners and the mapping of network variables, and rebuilds the
    // device's process image.
    void Disconnect();

    // Backup of COB-ID, timing and mapping, for rolling back a failed edit.
    void Backup();
    // Puts the backup back (read-only entries are reported and kept);
    // 0 when there is no backup.
    int Restore();
    void ClearBackup();

    // Checks the PDO can take part in a connection; shows the reason and
    // returns FALSE when not.
    BOOL Validate() const;

private:
    CObjDictNode* CommEntry() const;
    CObjDictNode* MappingEntry() const;
    CObjDictNode* CobIdEntry() const;
    DWORD ResolveCobId(const std::string& text) const;
    // Appends every PDO of the device's network whose COB-ID is cobId.
    void AppendNetworkPartners(DWORD cobId);
    void SetPartners(const std::list<CCanPdo*>& list);
    void AddPartner(CCanPdo* pdo);
    void ClearPartners();
    // Removes mapping entry i; with compact, the entries after it move down
    // (when none of them is read-only) so the mapping stays without gaps.
    BOOL RemoveMappingEntry(int i, bool compact);

    CCanDevice* device = nullptr;
    // The PDO's communication index. The entries are looked up from it on
    // every use, so the PDO never holds an entry the dictionary replaced.
    WORD commIndex = 0;
    // Every PDO of the same connection, this one included (not owned).
    std::list<CCanPdo*> partners;
    // PDOs whose partner lists hold this one, once per occurrence; lets a
    // PDO leave those lists when it is deleted.
    std::list<CCanPdo*> heldBy;
    int backupValid = 0;
    DWORD backupCobId = 0;
    WORD backupTransmissionType = 0;
    WORD backupInhibitTime = 0;
    WORD backupEventTimer = 0;
    int backupMapping[9];
    BYTE byteMap[8];
};
