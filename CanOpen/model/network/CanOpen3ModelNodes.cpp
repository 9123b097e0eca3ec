// Adding devices to the network and deleting devices and groups: the model's
// steps of the diagram's New Node and Delete commands, shared with netscript.
#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanGroup.h"
#include "CanLinkComponent.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "DiagramLink.h"
#include "ObjDictNode.h"

namespace {

constexpr WORD kNmtStartupIndex = 0x1F80;

std::intptr_t AsParam(CCanPdo* pdo) { return reinterpret_cast<std::intptr_t>(pdo); }

// True when port belongs to node or to one of node's children.
bool PortOf(const DiagramPort* port, const DiagramComponent& node)
{
    for (const DiagramComponent* owner = port != nullptr ? port->GetOwner() : nullptr; owner != nullptr;
         owner = owner->GetParent()) {
        if (owner == &node) return true;
    }
    return false;
}

}  // namespace

void CCanOpen3Model::GetDevicesByNodeId(std::map<int, CCanDevice*>& devices) const
{
    devices.clear();
    for (const auto& [id, component] : ComponentTable()) {
        if (auto* device = dynamic_cast<CCanDevice*>(component)) devices[device->GetNodeId()] = device;
    }
}

// ---- adding ------------------------------------------------------------------

CCanDevice* CCanOpen3Model::AddDevice(std::unique_ptr<CCanDevice> device, const DiagramPoint* centre)
{
    if (!device || !CanAddDevice()) return nullptr;
    // The registry finds devices by node id only.
    if (device->GetNodeId() < MIN_NODE_ID || device->GetNodeId() > MAX_NODE_ID) return nullptr;
    CCanDevice* raw = device.get();
    if (AppendChild(std::move(device)) == 0) return nullptr;

    // A device that did not set itself up when attached (its symbol could
    // not be loaded) is no node of the network.
    if (!raw->IsConfigured()) {
        RemoveChild(raw);
        return nullptr;
    }
    // Bounds exist only once the symbol is loaded, which attaching does.
    if (centre != nullptr) raw->CenterOn(*centre);
    SetUpNewDeviceNmt(*raw);
    raw->ApplyLabelStyle();
    UpdateAll();
    return raw;
}

void CCanOpen3Model::SetUpNewDeviceNmt(CCanDevice& device)
{
    bool hasMaster = false;
    for (CCanDevice* other : GetDevices()) {
        if (other != &device && other->IsNmtMaster()) hasMaster = true;
    }
    if (!hasMaster) {
        if (device.GetSimpleBootUpMaster() != 0) SetMasterDevice(&device);
        return;
    }
    // The network keeps the master it has, whatever the device's EDS says.
    if (device.IsNmtMaster()) {
        CObjDictNode* startup = device.FindNode(kNmtStartupIndex, 0);
        const DWORD value = static_cast<DWORD>(device.EvaluateValue(startup->GetValue(), FALSE));
        startup->SetIntValue(value & 0xFFFEu);
    }
    SetupSlaveMonitoring(&device);
}

CanLinkComponent* CCanOpen3Model::LinkDeviceToGroup(CCanDevice& device, CCanGroup& group)
{
    if (device.GetParent() != this || group.GetParent() != this) return nullptr;
    if (DiagramLink* old = device.GetLinkComponent()) DeleteLink(old);
    device.SetGroupId(group.GetId());

    CanLinkComponent* linked = nullptr;
    if (group.GetPort(0) != nullptr && device.GetPort(0) != nullptr) {
        auto link = std::make_unique<CanLinkComponent>();
        if (link->Connect(group.GetPort(0), device.GetPort(0))) {
            // Connecting leaves the new shape at (0, 0); it must reach both ports.
            link->Route();
            CanLinkComponent* raw = link.get();
            if (AppendChild(std::move(link)) != 0) {
                device.AttachLink(raw);
                linked = raw;
            }
        }
    }
    group.LayoutGroupMembers(&device);
    return linked;
}

void CCanOpen3Model::MoveDeviceToGroup(CCanDevice& device, CCanGroup& group)
{
    if (device.GetParent() != this || group.GetParent() != this) return;
    CCanGroup* old = FindGroup(device.GetGroupId());
    LinkDeviceToGroup(device, group);
    if (old != nullptr && old != &group) old->LayoutGroupMembers(nullptr);
    group.LayoutGroupMembers(nullptr);
}

// ---- deleting ----------------------------------------------------------------

int CCanOpen3Model::LeavePdoConnection(CCanPdo* pdo)
{
    if (pdo == nullptr) return 0;
    if (!pdo->IsConnected()) return 1;
    const CCanDevice* leaving = pdo->GetDevice();

    std::list<CCanPdo*> partners;
    pdo->GetPartners(partners);
    if (std::find(partners.begin(), partners.end(), pdo) == partners.end()) partners.push_back(pdo);
    std::vector<CCanPdo*> own;
    std::vector<CCanPdo*> rest;
    bool producerLeaves = false;
    for (CCanPdo* member : partners) {
        if (member->GetDevice() == leaving) {
            own.push_back(member);
            if (member->IsTransmitPdo()) producerLeaves = true;
        } else {
            rest.push_back(member);
        }
    }
    // Without its producer, or with a single PDO left, there is no
    // connection left to keep.
    if (producerLeaves || rest.size() < 2) return DisconnectPdo(pdo);

    // The others keep COB-ID and parameters and only forget the leaving PDOs.
    CCanPdo* last = nullptr;
    for (CCanPdo* member : rest) {
        member->RemovePartnersOn(leaving);
        AppSendMessage(WM_PDO_CONNECTION_CHANGED, 1, AsParam(member));
        AppUpdateViews(HINT_DEVICE_CHANGED, member);
        last = member;
    }
    AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, last);
    AppUpdateViews(HINT_PDO_REEVALUATE, last);
    for (CCanPdo* member : own) {
        member->Disconnect();
        AppUpdateViews(HINT_PDO_REEVALUATE, member);
        AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0, AsParam(member));
    }
    return 1;
}

BOOL CCanOpen3Model::LeavePdoConnections(CCanDevice& device) { return device.DisconnectAll(this); }

void CCanOpen3Model::DeleteDevice(CCanDevice& device)
{
    if (device.GetParent() != this) return;
    if (device.HasConnectedPdo()) LeavePdoConnections(device);
    RemoveSlaveFromMaster(&device);
    ForgetHeartbeatOf(device);
    if (DiagramLink* link = device.GetLinkComponent()) DeleteLink(link);
    DeleteLinksAt(device);
    std::unique_ptr<DiagramComponent> gone = RemoveChild(&device);
}

void CCanOpen3Model::DeleteGroup(CCanGroup& group)
{
    if (group.GetParent() != this) return;
    // The members are taken first: deleting one deletes its link too.
    std::vector<DiagramComponent*> members;
    CollectGroupMembers(group.GetId(), members);
    std::vector<CCanDevice*> devices;
    for (DiagramComponent* member : members) {
        if (auto* device = dynamic_cast<CCanDevice*>(member)) devices.push_back(device);
    }
    for (CCanDevice* device : devices) DeleteDevice(*device);
    DeleteLinksAt(group);
    std::unique_ptr<DiagramComponent> gone = RemoveChild(&group);
    UpdateAll();
}

void CCanOpen3Model::DeleteLink(DiagramLink* link)
{
    if (link == nullptr || link->GetParent() != this) return;
    for (CCanDevice* device : GetDevices()) {
        if (device->GetLinkComponent() == link) device->AttachLink(nullptr);
    }
    link->Disconnect();
    std::unique_ptr<DiagramComponent> gone = RemoveChild(link);
}

void CCanOpen3Model::DeleteLinksAt(const DiagramComponent& node)
{
    std::vector<DiagramLink*> links;
    for (const auto& child : Children()) {
        auto* link = dynamic_cast<DiagramLink*>(child.get());
        if (link != nullptr && (PortOf(link->GetTailPort(), node) || PortOf(link->GetHeadPort(), node)))
            links.push_back(link);
    }
    for (DiagramLink* link : links) DeleteLink(link);
}
