#pragma once
// One CANopen node of the network: a diagram node that is at the same time
// the node's object dictionary. It holds everything the program learned from
// the node's EDS file (description records, PLC block, modules, network
// variables, DUMMYUSAGE), its node id and its picture.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CanComponent.h"
#include "CanModule.h"
#include "CanNetworkVar.h"
#include "DevicePins.h"
#include "DeviceRecords.h"
#include "EdsIni.h"
#include "EdsInfo.h"
#include "EdsSectionNames.h"
#include "ObjectDictionary.h"
#include "PDOHolder.h"

struct CONS_ASCII;
struct ExportFiles;
class CCanOpen3Model;
class PdoCobIdIndex;
class CCanOpen4Doc;
class DiagramLink;
class DiagramModel;

// An item of the object-dictionary tree, filled by the device and shown by
// a view.
struct DictionaryTreeItem {
    std::string text;
    int image = 0;
    DWORD data = 0;
    bool expanded = false;
    std::vector<DictionaryTreeItem> children;
};

// A PDO of the PDO list: the communication parameter index (0x1400 + n
// receive, 0x1800 + n transmit) with the direction, the PDO number n and the
// direction (0 receive, 1 transmit).
struct PdoListEntry {
    int number = 0;
    int direction = 0;
};

class CCanDevice : public CCanComponent, public ObjectDictionary, public PDOHolder {
    DECLARE_SERIAL(CCanDevice)

public:
    // The creation used when a project is read passes TRUE; a device made in
    // the diagram passes FALSE.
    explicit CCanDevice(BOOL noInit = TRUE);
    ~CCanDevice() override;

    // ---- EDS import ----
    // Imports the EDS file at path. On success the device's content read from
    // an EDS (dictionary, PDO list, modules, network variables, records) is
    // replaced by the file's; on failure the device is left exactly as it
    // was. Throws CCanException 501 (the file cannot be measured or opened)
    // or 502 (the content is rejected; a numbered message was logged first).
    void ReloadEds(const std::string& path);
    // The same; beforeAdopt runs once the file was read without a fault and
    // before the device takes it over (it may still see the old content, for
    // example to disconnect the PDOs that are about to be replaced).
    void ReloadEds(const std::string& path, const std::function<void()>& beforeAdopt);

    // The steps of the import, public for the tests of each reader; they
    // work on this device and are meant to run inside ReloadEds only.
    void CheckEdsLines();
    void CheckSectionNames();
    void MarkSectionRead(const std::string& section);
    void ReadDeviceInfo();
    void ReadFileInfo();
    int ReadObjectList(const std::string& list, int kind);
    // The positions in GetSectionNameList() of the unread sections of the
    // sub-objects of index ("<index>SUB..."), in name order.
    int FindSubSections(WORD index, std::vector<size_t>& positions) const;
    void ReadDynamicChannels();
    int ReadPlcSection();
    void CreateCompactPdos();
    void CreateCompactPdo(int n, int direction);
    void BuildPdoList();
    int ReadSupportedModules();
    void ReadObjectLinks();
    void ReadDummyUsage();

    // Object-list kinds.
    enum ObjectListKind : int { ManufacturerList = 1, OptionalList = 2, MandatoryList = 3 };

    // ---- dictionary ----
    CObjDictNode* CreateNode(CArchive& ar) override;
    BOOL AddNode(CObjDictNode* entry) override;
    BOOL RemoveNode(ObjDictKey key, BOOL del) override;
    const std::string& GetEdsPath() const override { return m_edsPath; }
    // The number an EDS value text stands for on this device: "$NODEID+n",
    // "n+$NODEID" and "$NODEID" alone add the node id to n (with cobId, bit 31
    // of n is set first when clear); n and every other text are read "0x"
    // hexadecimal, with a leading "0" octal, else decimal.
    int EvaluateValue(const std::string& text, BOOL cobId) const override;

    // Keys of the entries a transmit / receive PDO may map.
    void CollectTxMappable(std::set<ObjDictKey>& keys) const;
    void CollectRxMappable(std::set<ObjDictKey>& keys) const;
    // The same entries (direction 1: transmit, 0: receive) with their keys,
    // in key order, as the pin builders walk them.
    void CollectMappable(int direction, std::vector<std::pair<ObjDictKey, CObjDictNode*>>& entries) const;

    // Bit 0 of the value of 0x1F80 (NMT startup); FALSE without the entry.
    BOOL IsNmtMaster() const;

    // A module extends the object: its sub-entries 1 to 127 go, sub-index 0
    // is flagged sub-extended with one sub-object, and mapping entries of the
    // device's PDOs that map the object are removed.
    void ClearSubExtended(WORD index);

    // Fills tree with the dictionary: the product name as root, an item per
    // object (sorted), and below compound objects one item per sub-index.
    // With followLinks, linked objects appear below the object linking them.
    // Nothing happens for a null tree.
    void FillDictionaryTree(DictionaryTreeItem* tree, BOOL followLinks);

    // ---- diagram ----
    void OnAttach(DiagramComponent* container) override;

    // ---- project record ----
    // The node record, then (only in an archive attached to a file) the
    // device record; version 4 is written, versions 0 to 4 are read. Loading
    // ends with the pins rebuilt and the import flag cleared; the PDOs are
    // not stored, the network rebuilds them once every device is read.
    void Serialize(CArchive& ar) override;

    // ---- the PDO list of the import ----
    // Number and direction of every PDO, keyed by its PdoKey.
    std::map<DWORD, PdoListEntry> GetPdoList() const;
    // Number of PDOs of the direction (0 receive, 1 transmit).
    int CountPdos(int direction) const;

    // ---- PDOs, pins, network variables ----
    // Rebuild the transmit / receive pins of the connection matrix.
    int UpdateTxPins();
    int UpdateRxPins();
    DevicePins& GetTxPins() { return m_txPins; }
    DevicePins& GetRxPins() { return m_rxPins; }
    // FALSE when a connected PDO of the device uses the identifier of cobId.
    BOOL IsCobIdFree(DWORD cobId) const;
    // An unconnected PDO of the direction whose mapping can take an object:
    // the first that maps nothing yet, else the first with a writable mapping.
    CCanPdo* FindFreePdo(int direction) const;
    CCanPdo* FindUnconnectedPdo(int direction) const;
    // Upper bound of the communication indexes of the direction to search.
    WORD GetPdoIndexBound(int direction) const;
    // index << 16 | sub << 8 | bit size of entry (index, sub); 0 without it.
    DWORD MakeMappingEntry(WORD index, WORD sub) const;
    // Copies the network-variable segments (still owned by the device).
    void GetNetworkVars(std::map<WORD, CCanNetworkVar*>& vars) const;
    // Creates variable "NV_" + name in the segment for dataType and access,
    // else in the first compatible one; its key, 0 when none takes it.
    ObjDictKey AddNetworkVariable(int dataType, int access, const std::string& name);
    // Lays the network variables of the connected PDOs out as the device's
    // process image (devices with dynamic channels only).
    void RebuildProcessImage();
    void RemoveProcessImageEntries();
    void AddUnusedNv(WORD index, WORD sub);
    // Appends to every PDO's partner list the network's PDOs of the same
    // COB-ID. The index form serves a whole network from one index.
    void RelinkPdoPartners();
    void RelinkPdoPartners(const PdoCobIdIndex& index);
    __eds_info__ GetEdsInfo() const;
    // The module parameter entries of one linked module.
    void CollectModulePrmNodes(DWORD moduleKey, std::list<CObjDictNode*>& nodes) const;
    BOOL HasModifiedModulePrms(DWORD moduleKey) const;

    // ---- heartbeat ----
    // Puts value (node << 16 | time in ms) into the consumer heartbeat entry
    // (0x1016) that already watches that node, else into the first unused
    // one; nothing when neither exists.
    void SetConsumerHeartbeat(DWORD value);

    // ---- configuration export ----
    // Collects the device's configuration records, appends its text block to
    // files.listing and (when there are records) its stream to files.stream,
    // and for a slave that asks for one writes its PLC block file. stream
    // receives the device's stream; returns its length (0 when it could not
    // be built).
    int ExportConfiguration(const std::string& projectPath, std::vector<BYTE>& stream, ExportFiles& files);
    // Appends the records of one entry: its value, preceded by its default
    // when the network writes full configurations.
    void ExportEntry(const CObjDictNode& entry, std::list<CONS_ASCII>& records) const;
    // Writes the device's PLC block file next to the project file; the
    // master's carries payload, a slave's a placeholder. 1 when written, 0
    // when the device asks for none or it failed (the user was told why).
    int WriteBlockFile(const BYTE* payload, int length, const std::string& projectPath);

    // ---- link to the group ----
    void AttachLink(DiagramLink* link);
    // Routes the link: from the group's port across, then down to the device.
    void AttachLinkGeometry();
    void Refresh() override;
    // The text of the device's label under its symbol: the name the user gave
    // it, or the product name while it has none.
    std::string GetDiagramName() const;
    // Shows GetDiagramName in that label.
    void ShowDiagramName();

    // ---- accessors ----
    int GetNodeId() const { return m_nodeId; }
    void SetNodeId(int nodeId) { m_nodeId = nodeId; }
    int GetGroupId() const { return m_groupId; }
    void SetGroupId(int groupId) { m_groupId = groupId; }
    const std::string& GetProductName() const { return m_deviceInfo.ProductName; }
    const std::string& GetPictureFile() const { return m_pictureFile; }
    void SetPictureFile(const std::string& path) { m_pictureFile = path; }
    int GetDynamicChannelsSupported() const { return m_deviceInfo.DynamicChannelsSupported; }
    int GetSimpleBootUpMaster() const { return m_deviceInfo.SimpleBootUpMaster; }
    const DeviceInfo& GetDeviceInfo() const { return m_deviceInfo; }
    const FileInfo& GetFileInfo() const { return m_fileInfo; }
    PlcParams& GetPlcParams() { return m_plc; }
    const PlcParams& GetPlcParams() const { return m_plc; }
    GsdInfo GetGsdInfo() const { return m_gsd; }
    ModuleParamList& GetModuleParams() { return m_moduleParams; }
    const std::map<WORD, std::unique_ptr<CCanModule>>& GetModules() const { return m_modules; }
    const std::map<WORD, std::unique_ptr<CCanNetworkVar>>& GetNetVars() const { return m_netVars; }
    const std::map<WORD, WORD>& GetDummyUsage() const { return m_dummyUsage; }
    // Section header name -> its line number in decimal, as the line check
    // found them.
    std::map<std::string, std::string> GetEdsLines() const { return m_edsLines.Map(); }
    // The sections not read (yet), each name mapped to itself.
    SectionNameMap GetSectionNames() const { return m_sectionNames.UnreadMap(); }
    const EdsSectionNames& GetSectionNameList() const { return m_sectionNames; }
    DWORD GetEdsFileSize() const { return m_edsFileSize; }
    int GetDictChanged() const { return m_dictChanged; }
    void SetDictChanged(int changed) { m_dictChanged = changed; }
    // Set once the device took part in a default connection; not stored.
    int GetDefaultConnected() const { return m_defaultConnected; }
    void SetDefaultConnected(int connected) { m_defaultConnected = connected; }
    DiagramLink* GetLinkComponent() const { return m_link; }
    DiagramModel* GetNetworkModel() const { return m_model; }
    // The network the device sits in (its diagram parent); null when none.
    CCanOpen3Model* GetParentModel() const;
    // The network the device was attached to or loaded in; null before.
    CCanOpen3Model* GetModel() const;
    // Set again by the network after a project was read.
    void SetNetworkModel(DiagramModel* model) { m_model = model; }
    CCanOpen4Doc* GetDocument() const { return m_document; }
    void SetDocument(CCanOpen4Doc* document) { m_document = document; }
    const std::string& GetDialogText1() const { return m_dialogText1; }
    const std::string& GetDialogText2() const { return m_dialogText2; }
    void SetDialogTexts(const std::string& text1, const std::string& text2)
    {
        m_dialogText1 = text1;
        m_dialogText2 = text2;
    }

private:
    // Makes PDO number of the direction under key (a PDO under the key is
    // replaced).
    void AddPdoListEntry(DWORD key, int number, int direction);
    void UpdatePins(DevicePins& pins, WORD first, WORD end, int direction);
    // The import proper, run on a fresh device.
    void ImportEds(const std::string& path);
    // Takes over what a successful import into fresh produced.
    void AdoptImport(CCanDevice& fresh);
    void ReportLeftoverKeys(const EdsKeyList& keys, const std::string& section) const;
    // The bracket rules of the line check for line n (trimmed); logs and
    // throws on the first rule broken.
    void CheckBrackets(std::string_view line, int n) const;
    // The line check of a header that is not plain, or of a key line with a
    // bracket in its name; the rest carries what the check learnt of the
    // headers so far.
    void CheckOtherLine(std::string_view line, int n, bool hasEquals, bool& followsSections,
                        std::set<std::string, std::less<>>& headers, std::string& name);
    void InsertTreeItem(DictionaryTreeItem& parent, CObjDictNode* entry, int image, BOOL followLinks,
                        std::vector<WORD>& path);

    ModuleParamList m_moduleParams;
    DevicePins m_txPins;
    DevicePins m_rxPins;
    DiagramLink* m_link = nullptr;
    PlcParams m_plc;
    EdsLineNumbers m_edsLines;
    DWORD m_edsFileSize = 0;
    std::string m_edsPath;
    DeviceInfo m_deviceInfo;
    FileInfo m_fileInfo;
    GsdInfo m_gsd;
    std::map<WORD, std::unique_ptr<CCanNetworkVar>> m_netVars;
    std::map<WORD, std::unique_ptr<CCanModule>> m_modules;
    std::map<WORD, DWORD> m_tools;  // never filled; stored in the project
    int m_reserved = 0;
    EdsSectionNames m_sectionNames;
    int m_nodeId = -1;
    std::string m_pictureFile;
    std::string m_dialogText1;
    std::string m_dialogText2;
    int m_dictChanged = 1;
    // Set on the scratch device an import reads into: its pins would never be
    // seen, as the device that takes the import over builds its own.
    bool m_skipPins = false;
    int m_groupId = 0;
    std::map<WORD, WORD> m_dummyUsage;
    CCanOpen4Doc* m_document = nullptr;
    DiagramModel* m_model = nullptr;
    int m_rangeLo1 = 0, m_rangeHi1 = 0, m_rangeLo2 = 0, m_rangeHi2 = 0, m_rangeSpare = 0;
    int m_defaultConnected = 0;
};
