#pragma once
// The network of one project: the diagram that holds its groups, devices and
// group links, the registry that finds a device by its node id, the
// project-wide options (export, SYNC, baud rate, description, language) and
// the project record of all of it.
//
// Every device is registered under its node id (1 to 127); groups and links
// get ids the diagram hands out, which start above that range, so a group
// can never take a device's place in the registry.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DiagramModel.h"
#include "WinTypes.h"

class CCanDevice;
class CCanGroup;
class CCanOpen4Doc;
class CCanPdo;
class CObjDictNode;
struct PdoConnectRequest;
struct PdoObjectConnection;

class CCanOpen3Model : public DiagramModel {
    DECLARE_SERIAL(CCanOpen3Model)

public:
    // Node ids of devices.
    static constexpr int MIN_NODE_ID = 1;
    static constexpr int MAX_NODE_ID = 127;

    CCanOpen3Model();
    ~CCanOpen3Model() override;

    // ---- registry and lookups ----
    // The device registered under nodeId; null when absent or not a device.
    CCanDevice* FindDevice(int nodeId) const;
    // The group registered under id; null otherwise.
    CCanGroup* FindGroup(int id) const;
    int GetDeviceCount() const;
    // The first device in registry order that is NMT master; null when none.
    CCanDevice* GetMasterDevice() const;
    BOOL HasMasterDevice() const;
    // Appends, in child order, every device whose DeviceInfo has
    // SimpleBootUpSlave set; TRUE when devices is not empty afterwards.
    BOOL GetSlaveDevices(std::vector<CCanDevice*>& devices) const;
    // Empties devices, then adds at the front every device whose object
    // 0x1005 sub 0 exists and is writable.
    void GetSyncCapableDevices(std::list<CCanDevice*>& devices) const;
    // Appends every device of the group, each followed by its link to the
    // group when it has one.
    void CollectGroupMembers(int groupId, std::vector<DiagramComponent*>& members) const;
    // Empties ids and fills it with the node ids 1 to 127 no device uses, in
    // ascending order; returns -1. A null list throws CCanException 500.
    int GetFreeNodeIds(std::vector<WORD>* ids) const;
    // The devices in child order.
    std::vector<CCanDevice*> GetDevices() const;

    CCanOpen4Doc* GetDocument() const { return document; }
    void SetDocument(CCanOpen4Doc* doc) { document = doc; }

    DWORD GetBaudrate() const { return baudRate; }
    DWORD GetSaveOnlyDifference() const { return saveOnlyDifference; }
    DWORD GetIncludeMappable() const { return includeMappable; }
    DWORD GetDisableUnusedPdo() const { return disableUnusedPdo; }

    // ---- children ----
    // Appends through the diagram, then announces a device with
    // WM_DEVICE_ADDED and returns the message's result; for other nodes
    // returns their kind (a link: the diagram's result). A device is
    // registered under its node id. 0 when the diagram refused the
    // component (it is then destroyed and nothing is announced).
    int AppendChild(std::unique_ptr<DiagramComponent> component) override;
    // Announces a device with WM_DEVICE_REMOVED, then takes it out.
    std::unique_ptr<DiagramComponent> RemoveChild(DiagramComponent* component) override;

    // ---- configuration export ----
    // Writes <project>.asc and <project>.bin next to the project file (the
    // NMT master's configuration first, then the other devices by node id)
    // and the PLC block files that devices ask for. A project without a file
    // is first saved into one the user chooses. Every file that cannot be
    // written is reported by name. True when every file was written; false
    // when the user cancelled or the export failed.
    bool ExportNetwork();

    // ---- project record ----
    // The diagram's record (groups, devices, links), then the options.
    // Loading reads into a new model and takes its contents over only when
    // the whole record was read and is consistent, so a damaged file leaves
    // this model as it was; then devices get their model, document, PDOs and
    // pins back, links are attached to their devices and PDO partners are
    // found again. Throws ArchiveError (or CCanException) on a bad record.
    void Serialize(CArchive& ar) override;

    // Exchanges the whole network (diagram and options) with other; each
    // keeps its document.
    void Swap(CCanOpen3Model& other);

    // ---- PDO connections ----
    // The COB-ID of PDO n (0-based) of a node in the predefined connection
    // set (11-bit).
    static DWORD GetPredefinedCobId(int nodeId, int n, int direction);
    // Connects the request's PDOs (producer first or null, then consumers)
    // under one COB-ID, which is written back into the request; match also
    // asks for equal numbers of mapped objects. A refusal is shown and rolls
    // every PDO back from its backup. TRUE when connected.
    BOOL ConnectPdos(PdoConnectRequest& request, int match);
    // Shows the reason and returns FALSE when the PDOs may not be connected.
    BOOL CheckPdoPartners(CCanPdo* producer, const std::list<CCanPdo*>* consumers, int match) const;
    // A free COB-ID within every PDO's limits, starting from requested (or
    // the PDOs' own); a read-only COB-ID is taken as it is. 0 after showing
    // why none can be had. PDOs of the connection itself do not count as
    // users of an identifier.
    DWORD AllocateCobId(CCanPdo* producer, const std::list<CCanPdo*>* consumers, DWORD requested,
                        int force29Bit) const;
    // TRUE when no connected PDO of the network uses the identifier.
    BOOL IsCobIdFree(DWORD cobId) const;
    // Disconnects the PDO and every PDO connected with it; 0 for null.
    int DisconnectPdo(CCanPdo* pdo);
    int DisconnectPdos(const std::vector<CCanPdo*>& pdos);
    // State of a matrix crossing: 1 a PDO of it is in use, 2 the objects
    // fit, 3 not connectable, 4 the objects differ.
    int ClassifyConnection(const PdoObjectConnection& connection) const;
    BOOL AreObjectsConnected(const CCanPdo* pdoA, const CObjDictNode* objA, const CCanPdo* pdoB,
                             const CObjDictNode* objB) const;
    // Finds or makes the PDOs that can carry the two objects (mapping them
    // where needed) and writes their indexes into connection; 1 when the
    // pair can be connected, 0 (nothing changed) when not.
    int ConnectObjects(PdoObjectConnection& connection);
    // A free PDO of device in the direction opposite to otherPdo with object
    // mapped into it; null when there is none or it cannot take the object.
    CCanPdo* CreatePartnerPdo(CObjDictNode* object, CCanDevice* device, CCanDevice* otherDevice, CCanPdo* otherPdo,
                              CObjDictNode* otherObject);
    // Gives every PDO with fewer mapping entries than the longest one a
    // network variable for each object of the longest (devices with dynamic
    // channels only).
    void AlignPdoMappings(const std::vector<CCanPdo*>& pdos);

    // ---- default connection ----
    // Asks for the naming of the master's network variables, then connects
    // every unconnected I/O PDO of slave with a PDO of master. Returns 0.
    int DefaultConnect(CCanDevice* master, CCanDevice* slave);
    // Disconnects every PDO of slave. Returns 0.
    int RemoveDefaultConnection(CCanDevice* master, CCanDevice* slave);

    // ---- NMT master, guarding and heartbeat ----
    // Makes device the only NMT master, handing over the slave entries of
    // the previous one; bit 0 of its 0x1F80 afterwards (0 when refused).
    int SetMasterDevice(CCanDevice* device);
    // The slave's entry in the master and its guarding or heartbeat.
    void SetupSlaveMonitoring(CCanDevice* slave);
    // The master forgets a deleted device.
    void RemoveSlaveFromMaster(CCanDevice* device);

    // ---- options (the project settings pages edit them directly) ----
    CCanOpen4Doc* document = nullptr;  // not stored
    DWORD disableUnusedPdo = 0;        // "Disable unused PDO"
    DWORD exportReadOnly = 0;          // export read-only entries too; not stored
    DWORD saveOnlyDifference = 1;      // "Save only difference to default"
    DWORD syncGlobal = 0;              // SYNC "Global"
    DWORD includeMappable = 0;         // "Include mappable"
    DWORD reserved1 = 0;
    DWORD syncWindowLength = 0;  // microseconds
    DWORD syncCyclePeriod = 0;   // microseconds
    // 0 = 1000, 1 = 500, 2 = 250, 3 = 125, 4 = 100, 5 = 50, 6 = 20, 7 = 10,
    // 8 = 800 kbit/s.
    DWORD baudRate = 1;
    DWORD reserved2 = 0;
    DWORD reserved3 = 0;
    std::string description;
    std::string language;  // "English" or "German"
    std::string reservedText;
    std::string syncProducerName;  // not stored

private:
    // Checks that the registry of a model just read is sound: an id in the
    // node-id range belongs to the device with that node id, and every device
    // with a node id sits under it. Throws ArchiveError when not.
    void CheckRegistry() const;
    // What a project record does not carry: model and document of every
    // device, its PDOs and pins, the links of the devices, the PDO partners.
    void ReattachAfterLoad();
    // IsCobIdFree, not counting the PDOs in ignore.
    BOOL IsCobIdFree(DWORD cobId, const std::vector<const CCanPdo*>& ignore) const;
};
