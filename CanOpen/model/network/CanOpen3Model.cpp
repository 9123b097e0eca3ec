/*
 * Keeps the CANopen network's diagram. Devices are registered under their node id, and groups,
 * links and other components under ids the diagram hands out. Lookups walk that registry or the
 * child list with dynamic casts. AppendChild and RemoveChild keep that id rule and announce
 * devices to the panes with WM_DEVICE_ADDED and WM_DEVICE_REMOVED. Saving writes the diagram and
 * then the network settings. Loading reads everything into a separate model, checks its registry,
 * swaps it in and then rewires the devices to this model, then their links, then their PDO
 * partners, in that order.
 */
#include "CanOpen3Model.h"

#include <algorithm>
#include <cstdint>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanException.h"
#include "CanGroup.h"
#include "CanLink.h"
#include "CanLinkComponent.h"
#include "CanPdo.h"
#include "DiagramLink.h"

IMPLEMENT_SERIAL(CCanOpen3Model, 0)

namespace {

// The first word of the settings block after the diagram; on load it is read into a local and not
// compared with anything.
constexpr DWORD kModelRecordVersion = 0;
const char* const kModelName = "Model";
// The COB-ID SYNC object; a device whose sub-index 0 here is writable counts as able to take part
// in SYNC.
constexpr WORD kSyncCobIdIndex = 0x1005;

// Every class a project record may name. Reading a project creates them by
// name, so each must be part of any program that reads one.
const CRuntimeClass* const kProjectClasses[] = {
    &CCanComponent::classRuntime, &CCanGroup::classRuntime, &CCanDevice::classRuntime,
    &CanLinkComponent::classRuntime, &CanLink::classRuntime,
};

// An inclusive range; ids outside it are left to groups, links and other non-device components.
bool IsNodeId(int id) { return id >= CCanOpen3Model::MIN_NODE_ID && id <= CCanOpen3Model::MAX_NODE_ID; }

// Every registry fault raises an ArchiveError of kind BadData, so a load fails before Swap touches
// this model.
[[noreturn]] void Damaged(const std::string& what)
{
    throw ArchiveError(ArchiveError::Kind::BadData, "damaged network record: " + what);
}

}  // namespace

// ReattachAfterLoad sets the name again after a load.
CCanOpen3Model::CCanOpen3Model() { SetName(kModelName); }

CCanOpen3Model::~CCanOpen3Model() = default;

// ---- registry and lookups --------------------------------------------------

CCanDevice* CCanOpen3Model::FindDevice(int nodeId) const { return dynamic_cast<CCanDevice*>(FindComponent(nodeId)); }

// Null when the id is free or its component is not a group.
CCanGroup* CCanOpen3Model::FindGroup(int id) const { return dynamic_cast<CCanGroup*>(FindComponent(id)); }

int CCanOpen3Model::GetDeviceCount() const
{
    int count = 0;
    for (const auto& [id, component] : ComponentTable()) {
        if (dynamic_cast<const CCanDevice*>(component) != nullptr) ++count;
    }
    return count;
}

// Returns the first NMT master in the table's iteration order; with several masters, the others
// are never returned.
CCanDevice* CCanOpen3Model::GetMasterDevice() const
{
    for (const auto& [id, component] : ComponentTable()) {
        auto* device = dynamic_cast<CCanDevice*>(component);
        if (device != nullptr && device->IsNmtMaster()) return device;
    }
    return nullptr;
}

BOOL CCanOpen3Model::HasMasterDevice() const { return GetMasterDevice() != nullptr ? TRUE : FALSE; }

// Appends without clearing devices, so the TRUE result also counts entries the caller passed in.
BOOL CCanOpen3Model::GetSlaveDevices(std::vector<CCanDevice*>& devices) const
{
    for (CCanDevice* device : GetDevices()) {
        if (device->GetDeviceInfo().SimpleBootUpSlave != 0) devices.push_back(device);
    }
    return devices.empty() ? FALSE : TRUE;
}

// Unlike GetSlaveDevices, the list is cleared first; push_front leaves the devices in reverse
// table order.
void CCanOpen3Model::GetSyncCapableDevices(std::list<CCanDevice*>& devices) const
{
    devices.clear();
    for (const auto& [id, component] : ComponentTable()) {
        auto* device = dynamic_cast<CCanDevice*>(component);
        if (device == nullptr) continue;
        const CObjDictNode* sync = device->FindNode(kSyncCobIdIndex, 0);
        if (sync != nullptr && sync->IsWritable(FALSE)) devices.push_front(device);
    }
}

// Each matching device is followed directly by its group link when it has one; members are
// appended to what the caller passed.
void CCanOpen3Model::CollectGroupMembers(int groupId, std::vector<DiagramComponent*>& members) const
{
    for (const auto& [id, component] : ComponentTable()) {
        auto* device = dynamic_cast<CCanDevice*>(component);
        if (device == nullptr || device->GetGroupId() != groupId) continue;
        members.push_back(device);
        if (DiagramLink* link = device->GetLinkComponent()) members.push_back(link);
    }
}

int CCanOpen3Model::GetFreeNodeIds(std::vector<WORD>* ids) const
{
    // A null list raises CCanException::NoList instead of returning a count.
    if (ids == nullptr) ThrowCanException(CCanException::NoList);
    ids->clear();
    // Starts from every id in the node range; each device's node id is then erased, and a node id
    // outside the range (such as -1) erases nothing. The result is always -1.
    for (int id = MIN_NODE_ID; id <= MAX_NODE_ID; ++id) ids->push_back(static_cast<WORD>(id));
    for (const auto& [id, component] : ComponentTable()) {
        const auto* device = dynamic_cast<const CCanDevice*>(component);
        if (device == nullptr) continue;
        const int nodeId = device->GetNodeId();
        ids->erase(std::remove(ids->begin(), ids->end(), static_cast<WORD>(nodeId)), ids->end());
    }
    return -1;
}

// Uses child order, unlike the table-based lookups above; GetSlaveDevices relies on it.
std::vector<CCanDevice*> CCanOpen3Model::GetDevices() const
{
    std::vector<CCanDevice*> devices;
    for (const auto& child : Children()) {
        if (auto* device = dynamic_cast<CCanDevice*>(child.get())) devices.push_back(device);
    }
    return devices;
}

// ---- children ----------------------------------------------------------------

int CCanOpen3Model::AppendChild(std::unique_ptr<DiagramComponent> component)
{
    // A null component, or one that already has a parent, skips the id rules and goes straight to
    // the base.
    if (!component || component->GetParent() != nullptr) return DiagramModel::AppendChild(std::move(component));
    DiagramComponent* raw = component.get();
    auto* node = dynamic_cast<CCanComponent*>(raw);
    auto* device = dynamic_cast<CCanDevice*>(raw);

    // Devices sit under their node id; nothing else may take an id of that
    // range or one already taken, so it gets a new one from the diagram.
    if (device != nullptr && IsNodeId(device->GetNodeId())) {
        // A holder equal to raw lets the same device through with its id unchanged.
        const DiagramComponent* holder = FindComponent(device->GetNodeId());
        if (holder != nullptr && holder != raw) return 0;  // a second device with that node id
        raw->SetId(device->GetNodeId());
    } else if (IsNodeId(raw->GetId()) || (raw->GetId() != 0 && FindComponent(raw->GetId()) != nullptr)) {
        // Id 0 is the request for a new id: a group carrying an id inside the node range, or an id
        // already registered, is renumbered.
        raw->SetId(0);
    }

    const int result = DiagramModel::AppendChild(std::move(component));
    // The base refused the child; no announcement goes out.
    if (result == 0) return 0;
    // The panes' answer to the announcement says nothing about the device
    // having been added; the result must, so a caller can trust it.
    if (device != nullptr) AppSendMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(device));
    // Non-CCanComponent children and components of kind 0 get the base's result.
    return node != nullptr && node->GetNodeKind() != 0 ? node->GetNodeKind() : result;
}

std::unique_ptr<DiagramComponent> CCanOpen3Model::RemoveChild(DiagramComponent* component)
{
    // Only a direct child device is announced, and before the base detaches it, while it is still
    // part of this model.
    if (component != nullptr && component->GetParent() == this) {
        if (auto* device = dynamic_cast<CCanDevice*>(component)) {
            AppSendMessage(WM_DEVICE_REMOVED, 0, reinterpret_cast<std::intptr_t>(device));
        }
    }
    return DiagramModel::RemoveChild(component);
}

// ---- project record ------------------------------------------------------------

void CCanOpen3Model::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DiagramModel::Serialize(ar);
        // The baud-rate code follows the two reserved words, although it comes
        // before them among the members.
        ar << kModelRecordVersion << disableUnusedPdo << saveOnlyDifference << syncGlobal << includeMappable
           << reserved1 << syncWindowLength << syncCyclePeriod << reserved2 << reserved3 << baudRate;
        // exportReadOnly and syncProducerName are not written, so a load gives them a freshly
        // constructed model's values through Swap.
        ar << description << language << reservedText;
        return;
    }

    // Checked before anything is read, so a program lacking one of the classes fails with BadClass
    // rather than partway through the record.
    for (const CRuntimeClass* cls : kProjectClasses) {
        if (CRuntimeClass::FromName(cls->m_lpszClassName) == nullptr) {
            throw ArchiveError(ArchiveError::Kind::BadClass, "class " + std::string(cls->m_lpszClassName) +
                                                                 " is not known");
        }
    }

    // Into a network of its own, taken over only when all of it was read.
    CCanOpen3Model loaded;
    // The qualified call reads only the diagram part into loaded, without re-entering this
    // override.
    loaded.DiagramModel::Serialize(ar);
    DWORD version = 0;
    // The order mirrors the storing order, with baudRate last.
    ar >> version >> loaded.disableUnusedPdo >> loaded.saveOnlyDifference >> loaded.syncGlobal >>
        loaded.includeMappable >> loaded.reserved1 >> loaded.syncWindowLength >> loaded.syncCyclePeriod >>
        loaded.reserved2 >> loaded.reserved3 >> loaded.baudRate;
    ar >> loaded.description >> loaded.language >> loaded.reservedText;
    // Throws on a bad entry; this model is still untouched then, and loaded is destroyed with what
    // it read.
    loaded.CheckRegistry();

    // The old contents move into loaded and are destroyed with it when this function returns.
    Swap(loaded);
    ReattachAfterLoad();
}

// Ids in the node range may hold only devices. A device with an in-range node id must sit under
// exactly that id. Any other device must have node id -1 and an id outside the range; a device
// with node id n registered under another id fails.
void CCanOpen3Model::CheckRegistry() const
{
    for (const auto& [id, component] : ComponentTable()) {
        const auto* device = dynamic_cast<const CCanDevice*>(component);
        if (device == nullptr) {
            if (IsNodeId(id)) Damaged("a component other than a device under node id " + std::to_string(id));
            continue;
        }
        const int nodeId = device->GetNodeId();
        if (IsNodeId(nodeId) ? id != nodeId : (nodeId != -1 || IsNodeId(id))) {
            Damaged("device with node id " + std::to_string(nodeId) + " registered under id " + std::to_string(id));
        }
    }
}

void CCanOpen3Model::ReattachAfterLoad()
{
    // Swap may have brought in the record's name.
    SetName(kModelName);

    std::vector<CCanDevice*> devices;
    for (const auto& [id, component] : ComponentTable()) {
        if (auto* device = dynamic_cast<CCanDevice*>(component)) devices.push_back(device);
    }
    // Every device's PDOs exist before any partner is looked for.
    for (CCanDevice* device : devices) {
        device->SetNetworkModel(this);
        device->SetDocument(document);
        device->BuildPdoList();
    }

    // The tail's owner is tried first; a link whose tail is a group port falls back to its head's
    // device.
    for (const auto& child : Children()) {
        auto* link = dynamic_cast<DiagramLink*>(child.get());
        if (link == nullptr) continue;
        CCanDevice* device = nullptr;
        if (DiagramPort* tail = link->GetTailPort()) device = dynamic_cast<CCanDevice*>(tail->GetOwner());
        if (device == nullptr) {
            if (DiagramPort* head = link->GetHeadPort()) device = dynamic_cast<CCanDevice*>(head->GetOwner());
        }
        if (device != nullptr) device->AttachLink(link);
    }

    // Partners are found again on every device, with or without a group link,
    // and once per device so that no partner is listed twice. One index of
    // the network's COB-IDs serves them all: relinking stays linear in the
    // number of PDOs.
    const PdoCobIdIndex index(this);
    for (CCanDevice* device : devices) device->RelinkPdoPartners(index);
}

// Every setting is swapped, including those the record lacks; document stays with each model, and
// each side's devices are pointed back at their own model and document.
void CCanOpen3Model::Swap(CCanOpen3Model& other)
{
    SwapContents(other);
    std::swap(disableUnusedPdo, other.disableUnusedPdo);
    std::swap(exportReadOnly, other.exportReadOnly);
    std::swap(saveOnlyDifference, other.saveOnlyDifference);
    std::swap(syncGlobal, other.syncGlobal);
    std::swap(includeMappable, other.includeMappable);
    std::swap(reserved1, other.reserved1);
    std::swap(syncWindowLength, other.syncWindowLength);
    std::swap(syncCyclePeriod, other.syncCyclePeriod);
    std::swap(baudRate, other.baudRate);
    std::swap(reserved2, other.reserved2);
    std::swap(reserved3, other.reserved3);
    description.swap(other.description);
    language.swap(other.language);
    reservedText.swap(other.reservedText);
    syncProducerName.swap(other.syncProducerName);
    // Devices moved over by SwapContents would otherwise still name the model they came from.
    for (CCanDevice* device : GetDevices()) {
        device->SetNetworkModel(this);
        device->SetDocument(document);
    }
    for (CCanDevice* device : other.GetDevices()) {
        device->SetNetworkModel(&other);
        device->SetDocument(other.document);
    }
}
