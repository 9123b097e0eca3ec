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
#include <map>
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
class CanLinkComponent;
class DiagramLink;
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
    // Empties devices, then enters every device under its node id (so the
    // map runs in ascending node id).
    void GetDevicesByNodeId(std::map<int, CCanDevice*>& devices) const;

    CCanOpen4Doc* GetDocument() const { return document; }
    void SetDocument(CCanOpen4Doc* doc) { document = doc; }

    DWORD GetBaudrate() const { return baudRate; }
    DWORD GetSaveOnlyDifference() const { return saveOnlyDifference; }
    DWORD GetIncludeMappable() const { return includeMappable; }
    DWORD GetDisableUnusedPdo() const { return disableUnusedPdo; }

    // ---- children ----
    // Appends through the diagram, then announces a device with
    // WM_DEVICE_ADDED. A device is registered under its node id. Returns 0
    // when the component was refused (a second device under one node id, or
    // what the diagram refuses: it is then destroyed and nothing is
    // announced); otherwise the node's kind (a device 2, a group 1) or, for
    // anything whose kind is 0, the diagram's result.
    int AppendChild(std::unique_ptr<DiagramComponent> component) override;
    // Announces a device with WM_DEVICE_REMOVED, then takes it out.
    std::unique_ptr<DiagramComponent> RemoveChild(DiagramComponent* component) override;

    // ---- adding and deleting devices and groups ----
    // The model's part of the diagram's New Node and Delete commands, kept
    // in one place so that the diagram controller and netscript take the
    // same steps:
    //   AddDevice            limit, placement, NMT role, label style
    //   SetUpNewDeviceNmt    the NMT step AddDevice runs for a new device
    //   LinkDeviceToGroup    group id, a routed link, the group's layout
    //   MoveDeviceToGroup    the old link goes, a new one to the new group
    //   LeavePdoConnections  a deleted device's PDOs leave their connections
    //   DeleteDevice         master entries, link and device go
    //   DeleteGroup          every member as DeleteDevice, then the group
    // What the user sees stays with the caller: questions, dialogs, the
    // views' hints (device added / removed / refresh), the device-deleted
    // notification, selection and the modified flag. The window messages of
    // AppendChild and RemoveChild are sent as always.
    static constexpr int MAX_DEVICES = 127;
    // True while the network holds fewer than 127 devices.
    bool CanAddDevice() const { return GetDeviceCount() + 1 <= MAX_DEVICES; }
    // Adds a device whose EDS is loaded and whose node id is set. Refused
    // (null; the device is destroyed) when the network already holds 127
    // devices, when another device has its node id, and when it is not
    // configured once attached (it is then taken out again, so the panes see
    // it come and go). Otherwise it is centred on *centre when one is given,
    // gets its NMT role (SetUpNewDeviceNmt) and its label style, and the
    // diagram is repainted. Returns the device, now owned by the network.
    CCanDevice* AddDevice(std::unique_ptr<CCanDevice> device, const DiagramPoint* centre = nullptr);
    // The NMT role of a device that has just joined the network. Whether the
    // network has a master is decided without it, so its EDS default of
    // 0x1F80 cannot decide it: without a master, a device that may be
    // master becomes it (SetMasterDevice, which also sets up the slaves
    // already there); with one, the device gives up bit 0 of its 0x1F80
    // and gets its slave entries (SetupSlaveMonitoring).
    void SetUpNewDeviceNmt(CCanDevice& device);
    // Makes device a member of group: the device takes the group's id; when
    // both have a port, a link joins the group's port (tail) to the
    // device's (head), routed, and the device records it; then the group
    // lays the device out (which routes its link again). A link the device
    // had before is deleted first. Returns the new link, null without ports.
    CanLinkComponent* LinkDeviceToGroup(CCanDevice& device, CCanGroup& group);
    // Moves device to group: its link is deleted (the device forgets it at
    // once), it is linked to group as above, and the old group (when there
    // is one) and the new one lay out their members.
    void MoveDeviceToGroup(CCanDevice& device, CCanGroup& group);
    // A device about to be deleted leaves its PDO connections: a connection
    // whose producer stays and that keeps at least two PDOs stays connected
    // with its COB-ID and parameters, its PDOs only forget the device's
    // PDOs; any other connection of the device is disconnected whole
    // (DisconnectPdo). TRUE when every connection was dealt with.
    BOOL LeavePdoConnections(CCanDevice& device);
    // Same for the connection of one PDO of a device about to be deleted
    // (every PDO of that device in the connection leaves it); 0 for null.
    int LeavePdoConnection(CCanPdo* pdo);
    // Deletes a device: connections it still has are left as above, the
    // master forgets it (RemoveSlaveFromMaster), no device watches its
    // heartbeat any more (ForgetHeartbeatOf), its link is deleted, and it
    // is taken out (WM_DEVICE_REMOVED) and destroyed. Nothing happens when
    // it is not a device of this network.
    void DeleteDevice(CCanDevice& device);
    // Deletes a group with all its member devices, each as DeleteDevice, in
    // the order CollectGroupMembers gives them; any link still joined to
    // the group goes too. Nothing happens when it is not in this network.
    void DeleteGroup(CCanGroup& group);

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
    // The first identifier from first to last that no connected PDO uses,
    // PDOs in ignore not counted; last + 1 when every one is taken. The
    // network is walked once, whatever the number of identifiers tried.
    DWORD FirstFreeIdentifier(DWORD first, DWORD last, const std::vector<const CCanPdo*>& ignore = {}) const;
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
    // No other device of the network keeps watching the heartbeat of a
    // device that leaves it: every consumer heartbeat entry naming its node
    // gets its default back.
    void ForgetHeartbeatOf(const CCanDevice& device);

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
    // Deletes a link of this network: a device that records it forgets it,
    // its ports are released, and it is taken out and destroyed.
    void DeleteLink(DiagramLink* link);
    // Deletes every link joined to a port of node.
    void DeleteLinksAt(const DiagramComponent& node);
    // IsCobIdFree, not counting the PDOs in ignore.
    BOOL IsCobIdFree(DWORD cobId, const std::vector<const CCanPdo*>& ignore) const;
};
