#pragma once
// The workspace trees as plain nodes, built from the model, so their shape is
// tested without a window; the tree widgets copy the nodes into items.
//
// Items keep what they show as keys: the object's address (compared, never
// used before it was found again in the active project), for PDO items also
// the owning device and the PDO key. An EDS re-import or a closed project
// frees the objects behind the items while the items stay.
#include <string>
#include <vector>

#include "PDOHolder.h"
#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;
class CCanPdo;

enum class PaneItemKind : int {
    None = 0,
    Device,
    UnconnectedFolder,
    Pdo,
    CommLine,
    MappingLine,
    CobId,
    Object,
    NrOfObjects,
    SubObject,
    Property,
};

struct PaneNode {
    PaneItemKind kind = PaneItemKind::None;
    std::string text;
    int image = 0;
    int overlay = 0;  // overlay number, 0 none
    int state = 0;    // state image, 0 none
    const void* object = nullptr;
    const CCanDevice* device = nullptr;  // owner of a PDO item
    DWORD key = 0;                       // PDO key of a PDO item, key of a COB-ID node
    std::vector<PaneNode> children;
};

// The state image of a connected PDO and of a connection node (the checked
// box of the state strip).
constexpr int kCheckedState = 2;

// ---- PDO list ----
// Image of the "Unconnected PDO" node.
struct PdoListImages {
    int unconnected = 0;
};
// A device with its "Unconnected PDO" node first, its connected PDOs under
// it and the others under that node, each in key order.
PaneNode BuildPdoListDevice(const CCanDevice& device, const PdoListImages& images);
// One PDO of the list with its communication and mapping lines.
PaneNode BuildPdoListPdo(const CCanPdo& pdo, PdoKey key, bool connected);

// ---- Connected PDO ----
constexpr int kConnectedReadOnlyOverlay = 1;
// "0x181" with its key and the checked box.
PaneNode BuildCobIdNode(DWORD key, int cobIdImage);
// A PDO line of a connection: its lines sorted by text (mapping lines before
// the communication line).
PaneNode BuildConnectedPdo(const CCanPdo& pdo, PdoKey key);

// ---- EDS View ----
// One top-level item per device (ascending node id); the dictionary of
// current under its item, or at top level when it has none.
std::vector<PaneNode> BuildEdsTree(const std::vector<CCanDevice*>& devicesByNodeId, CCanDevice& current,
                                   int deviceImage);
// Number of nodes of a tree, the roots included.
std::size_t CountNodes(const std::vector<PaneNode>& nodes);

// ---- finding objects again ----
// What the trees show is the active project. The application supplies the
// projects; tests set their own.
class IPaneProjects {
public:
    virtual ~IPaneProjects() = default;
    // The network of the active project, or null.
    virtual CCanOpen3Model* ActiveModel() const = 0;
    // Whether any open project holds device (addresses only).
    virtual bool IsHeldByOpenProject(const void* device) const = 0;
};
// Sets the projects the trees look objects up in (null: the application's).
void SetPaneProjects(IPaneProjects* projects);
IPaneProjects* GetPaneProjects();

// The device of model at that address, else null (compares addresses only).
CCanDevice* ResolveDevice(const CCanOpen3Model* model, const void* device);
// The PDO of a device of model at that address, else null.
CCanPdo* ResolvePdo(const CCanOpen3Model* model, const void* pdo);
// The PDO an item keeps, when device is still in model and still holds that
// very PDO under key; else null.
CCanPdo* ResolvePdo(const CCanOpen3Model* model, const void* device, PdoKey key, const void* pdo);
// The key of pdo in its device's set, 0 when it is not there.
PdoKey KeyOfPdo(const CCanPdo& pdo);
// The devices of model by ascending node id.
std::vector<CCanDevice*> DevicesByNodeId(const CCanOpen3Model& model);
