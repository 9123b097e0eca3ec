/*
 * Turns the model into PaneNode trees for the PDO list, the connected PDO view and the EDS View,
 * and finds model objects again from the addresses those nodes keep. The builders only read the
 * model and fill in text, image, overlay, state, and the object, device and key fields. The
 * resolve functions compare a kept address with what a model holds now and dereference it only
 * after a match. A global IPaneProjects pointer, set with SetPaneProjects, holds the projects the
 * trees look in.
 */
#include "PaneTree.h"

#include <algorithm>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "ObjDictNode.h"
#include "PaneText.h"
#include "PropertyBase.h"

namespace {

// These are image and overlay indexes within the trees' image lists. kEntryReadOnlyOverlay is the
// overlay number the EDS View registers for read-only items.
constexpr int kPdoImage = 4;
constexpr int kMappingImage = 2;
constexpr int kPdoListCommImage = 1;
constexpr int kConnectedCommImage = 0;
constexpr int kPdoListReadOnlyOverlay = 2;
constexpr int kObjectImage = 0;
constexpr int kSubObjectImage = 2;
constexpr int kPropertyImage = 4;
constexpr int kEntryReadOnlyOverlay = 1;

// object, device, key and state keep their defaults; callers set them where a line stands for a
// model object.
PaneNode Line(PaneItemKind kind, std::string text, int image, int overlay = 0)
{
    PaneNode node;
    node.kind = kind;
    node.text = std::move(text);
    node.image = image;
    node.overlay = overlay;
    return node;
}

void AppendCommLine(PaneNode& node, const CCanPdo& pdo, int image)
{
    node.children.push_back(Line(PaneItemKind::CommLine, panetext::PdoCommLine(pdo), image));
}

PaneNode PdoNode(const CCanPdo& pdo, PdoKey key, std::string text)
{
    PaneNode node;
    node.kind = PaneItemKind::Pdo;
    node.text = std::move(text);
    node.image = kPdoImage;
    node.object = &pdo;
    node.device = pdo.GetDevice();
    node.key = key;
    return node;
}

}  // namespace

PaneNode BuildPdoListPdo(const CCanPdo& pdo, PdoKey key, bool connected)
{
    PaneNode node = PdoNode(pdo, key, panetext::PdoLabel(&pdo, connected));
    // The checked state image marks a connected PDO; an unconnected PDO gets no state image.
    node.state = connected ? kCheckedState : 0;
    AppendCommLine(node, pdo, kPdoListCommImage);
    const int lines = panetext::MappingLineCount(pdo);
    for (int n = 1; n <= lines; ++n)
        node.children.push_back(Line(PaneItemKind::MappingLine, panetext::PdoMappingLine(n, pdo.GetMappingValue(n)),
                                     kMappingImage,
                                     panetext::MappingLineReadOnly(pdo, n) ? kPdoListReadOnlyOverlay : 0));
    return node;
}

PaneNode BuildPdoListDevice(const CCanDevice& device, const PdoListImages& images)
{
    PaneNode root;
    root.kind = PaneItemKind::Device;
    root.text = panetext::PdoListDeviceText(device);
    root.image = 0;
    root.object = &device;
    root.device = &device;
    // The folder is pushed first, so front() stays the folder while connected PDOs are appended
    // after it.
    root.children.push_back(Line(PaneItemKind::UnconnectedFolder, "Unconnected PDO", images.unconnected));
    for (const auto& [key, pdo] : device.GetPdoMap()) {
        const bool connected = pdo->IsConnected() != FALSE;
        PaneNode item = BuildPdoListPdo(*pdo, key, connected);
        if (connected)
            root.children.push_back(std::move(item));
        else
            root.children.front().children.push_back(std::move(item));
    }
    return root;
}

PaneNode BuildCobIdNode(DWORD key, int cobIdImage)
{
    PaneNode node = Line(PaneItemKind::CobId, panetext::CobIdNodeText(key), cobIdImage);
    node.key = key;
    node.state = kCheckedState;
    return node;
}

PaneNode BuildConnectedPdo(const CCanPdo& pdo, PdoKey key)
{
    PaneNode node = PdoNode(pdo, key, panetext::ConnectedPdoLine(pdo));
    AppendCommLine(node, pdo, kConnectedCommImage);
    const int lines = panetext::MappingLineCount(pdo);
    for (int n = 1; n <= lines; ++n)
        node.children.push_back(Line(PaneItemKind::MappingLine, panetext::PdoMappingLine(n, pdo.GetMappingValue(n)),
                                     kMappingImage, pdo.IsMappingEntryReadOnly(n) ? kConnectedReadOnlyOverlay : 0));
    // Mapping lines start with two-digit numbers and the communication line with "TType=", and
    // digits sort before letters. So the communication line ends up last, and the zero padding
    // makes "02" come before "10".
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const PaneNode& a, const PaneNode& b) { return panetext::TextLess(a.text, b.text); });
    return node;
}

namespace {

// The entry's overlay and its seven properties under node.
void AddProperties(PaneNode& node, CObjDictNode& entry, panetext::EntryItem item)
{
    node.object = &entry;
    // The node's overlay reflects only the entry's writability; each property line then applies
    // its own read-only rule.
    node.overlay = entry.PropertyHolder::IsWritable() ? 0 : kEntryReadOnlyOverlay;
    std::vector<CPropertyBase*> properties;
    // The list filled with FALSE comes before the list filled with TRUE, because both are appended
    // to the same vector.
    entry.GetPropertyList(properties, FALSE);
    entry.GetPropertyList(properties, TRUE);
    node.children.reserve(node.children.size() + properties.size());
    for (CPropertyBase* property : properties) {
        PaneNode line = Line(PaneItemKind::Property, panetext::EdsPropertyText(*property, item), kPropertyImage,
                             panetext::EdsPropertyReadOnly(*property, entry) ? kEntryReadOnlyOverlay : 0);
        line.object = property;
        node.children.push_back(std::move(line));
    }
}

}  // namespace

std::vector<PaneNode> BuildEdsTree(const std::vector<CCanDevice*>& devicesByNodeId, CCanDevice& current,
                                   int deviceImage)
{
    std::vector<PaneNode> roots;
    roots.reserve(devicesByNodeId.size() + 1);
    int currentItem = -1;
    for (CCanDevice* device : devicesByNodeId) {
        PaneNode node = Line(PaneItemKind::Device, panetext::EdsDeviceText(*device), deviceImage);
        node.object = device;
        node.device = device;
        if (device == &current) currentItem = static_cast<int>(roots.size());
        roots.push_back(std::move(node));
    }
    // Without an item of its own the device's dictionary stands at top level.
    std::vector<PaneNode> topLevel;
    // objects refers into roots, which gains no elements until the loop ends, so the reference
    // stays valid.
    std::vector<PaneNode>& objects = currentItem >= 0 ? roots[currentItem].children : topLevel;
    objects.reserve(current.GetNodes().size());
    int lastObject = -1;
    for (const auto& [key, entryPtr] : current.GetNodes()) {
        CObjDictNode& entry = *entryPtr;
        // Entries arrive in GetNodes order: a sub-index-0 entry opens an object, and later entries
        // with the same index hang under it.
        if (entry.GetSubIndex() == 0) {
            PaneNode object = Line(PaneItemKind::Object, panetext::EdsEntryText(entry.GetIndex(),
                                                                                 entry.GetParameterName()),
                                   kObjectImage);
            AddProperties(object, entry, panetext::EntryItem::Object);
            if (entry.IsCompound()) {
                // The counter line shows the compound object's own entry again, but with the
                // counter's type texts.
                PaneNode counter = Line(PaneItemKind::NrOfObjects, "0x0000 - NrOfObjects", kSubObjectImage);
                AddProperties(counter, entry, panetext::EntryItem::NrOfObjects);
                object.children.push_back(std::move(counter));
            }
            objects.push_back(std::move(object));
            lastObject = static_cast<int>(objects.size()) - 1;
            continue;
        }
        PaneNode sub = Line(PaneItemKind::SubObject, panetext::EdsEntryText(entry.GetSubIndex(), entry.GetParameterName()),
                            kSubObjectImage);
        AddProperties(sub, entry, panetext::EntryItem::SubObject);
        // A sub-object whose object is missing (a damaged project) stands
        // beside the objects instead of under a foreign index.
        const bool underObject = lastObject >= 0 && static_cast<const CObjDictNode*>(objects[lastObject].object)
                                                            ->GetIndex() == entry.GetIndex();
        if (underObject)
            objects[lastObject].children.push_back(std::move(sub));
        else
            objects.push_back(std::move(sub));
    }
    // Only when current has no device item is its dictionary appended after the device items.
    if (currentItem < 0)
        for (PaneNode& node : topLevel) roots.push_back(std::move(node));
    return roots;
}

std::size_t CountNodes(const std::vector<PaneNode>& nodes)
{
    std::size_t count = nodes.size();
    // For one root with two children, one of which has a child of its own, the count is 1 + 2 + 1
    // = 4.
    for (const PaneNode& node : nodes) count += CountNodes(node.children);
    return count;
}

namespace {
// Null until SetPaneProjects is called; GetPaneProjects returns whatever was last set.
IPaneProjects* g_projects = nullptr;
}

void SetPaneProjects(IPaneProjects* projects) { g_projects = projects; }

IPaneProjects* GetPaneProjects() { return g_projects; }

CCanDevice* ResolveDevice(const CCanOpen3Model* model, const void* device)
{
    if (model == nullptr || device == nullptr) return nullptr;
    // A linear scan of addresses; device is never dereferenced, so a freed address simply fails to
    // match.
    for (CCanDevice* held : model->GetDevices())
        if (held == device) return held;
    return nullptr;
}

CCanPdo* ResolvePdo(const CCanOpen3Model* model, const void* pdo)
{
    if (model == nullptr || pdo == nullptr) return nullptr;
    for (CCanDevice* device : model->GetDevices())
        for (const auto& [key, held] : device->GetPdoMap())
            if (held.get() == pdo) return held.get();
    return nullptr;
}

CCanPdo* ResolvePdo(const CCanOpen3Model* model, const void* device, PdoKey key, const void* pdo)
{
    CCanDevice* held = ResolveDevice(model, device);
    if (held == nullptr || pdo == nullptr) return nullptr;
    // Both checks must pass. A PDO replaced under the same key gives null, and so does the same
    // address now held under another key.
    CCanPdo* found = held->FindPdoByKey(key);
    return found == pdo ? found : nullptr;
}

PdoKey KeyOfPdo(const CCanPdo& pdo)
{
    const CCanDevice* device = pdo.GetDevice();
    if (device == nullptr) return 0;
    for (const auto& [key, held] : device->GetPdoMap())
        if (held.get() == &pdo) return key;
    return 0;
}

std::vector<CCanDevice*> DevicesByNodeId(const CCanOpen3Model& model)
{
    std::vector<CCanDevice*> devices = model.GetDevices();
    // stable_sort keeps the model's order among devices that share a node id.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const CCanDevice* a, const CCanDevice* b) { return a->GetNodeId() < b->GetNodeId(); });
    return devices;
}
