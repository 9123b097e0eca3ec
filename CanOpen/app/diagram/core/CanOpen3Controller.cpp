/*
 * Extends the generic diagram controller with the CANopen network's rules. Commands arrive through
 * Run, which checks GetCommandState first and then dispatches to the On* handlers. Inserting takes
 * two steps: OnNewNode or OnNewGroup arms a pending component, and the next left press places it
 * through the node's dialog, the model and the group link. The armed_ flag, the current node and
 * the selection are shared by the handlers, and changes reach the project window through host_,
 * which may be null. Deletes walk the selection from its end so that removals do not shift the
 * positions still to visit.
 */
#include "CanOpen3Controller.h"

#include <algorithm>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanLinkComponent.h"
#include "CanOpen3Model.h"
#include "DiagramDialogs.h"
#include "MessageBox.h"
#include "StringTable.h"

namespace {

// String-table ids read with LoadStringById; the two delete ids go through Format, which fills a
// node's name into a "%s".
constexpr UINT IDS_SELECT_GROUP = 6259;
constexpr UINT IDS_DELETE_NODE = 32829;
constexpr UINT IDS_DELETE_GROUP = 32830;

// Only the first "%s" is replaced; a text without one comes back unchanged and value is dropped.
// Example: "Delete %s?" with "Node1" gives "Delete Node1?".
std::string Format(UINT id, const std::string& value)
{
    std::string text = LoadStringById(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The device, its link and its children: what goes when the device goes.
std::vector<DiagramComponent*> DeviceSet(CCanDevice* device)
{
    // The device comes first, then its link when it has one, then its own children; OnDelete
    // passes this list to RemoveFromSelection before deleting.
    std::vector<DiagramComponent*> set{device};
    if (DiagramLink* link = device->GetLinkComponent()) set.push_back(link);
    for (const auto& child : device->Children()) set.push_back(child.get());
    return set;
}

}  // namespace

CCanOpen3Controller::CCanOpen3Controller(CCanOpen3Model* model) : DiagramController(model)
{
    // Every state notification of the base is forwarded to StatesChanged, so menus and toolbar
    // follow base changes as well.
    SetStateListener([this] { StatesChanged(); });
}

// The listener captures this; clearing it keeps the base from calling into a controller that is
// being destroyed.
CCanOpen3Controller::~CCanOpen3Controller() { SetStateListener({}); }

// The constructor only accepts a CCanOpen3Model, which makes the unchecked downcast hold for the
// model passed there.
CCanOpen3Model* CCanOpen3Controller::GetCanModel() const { return static_cast<CCanOpen3Model*>(GetModel()); }

void CCanOpen3Controller::StatesChanged()
{
    // host_ stays null until SetHost; notifications before that are dropped, here and in Changed.
    if (host_ != nullptr) host_->CommandStatesChanged();
}

void CCanOpen3Controller::Changed()
{
    if (host_ != nullptr) host_->SetModified();
}

CCanComponent* CCanOpen3Controller::GetCurrentComponent() const
{
    // The node may have gone by another road.
    return IsInModel(current_) ? current_ : nullptr;
}

void CCanOpen3Controller::SetCurrentComponent(DiagramComponent* component)
{
    // A component that is not a CCanComponent makes current_ null; ShowDevice then gets null, as
    // it does for a group.
    current_ = dynamic_cast<CCanComponent*>(component);
    if (host_ != nullptr) host_->ShowDevice(dynamic_cast<CCanDevice*>(current_));
    StatesChanged();
}

void CCanOpen3Controller::ResetAfterLoad()
{
    // Disarm and forget the current node before the base Reset, so no handler acts on a node of
    // the previous project.
    armed_ = false;
    current_ = nullptr;
    Reset();
}

std::vector<CCanGroup*> CCanOpen3Controller::Groups() const
{
    // Only direct children of the model that are groups, in child order; OnObjectDictionary uses
    // this order as the dialog's index.
    std::vector<CCanGroup*> groups;
    if (GetModel() != nullptr)
        for (const auto& child : GetModel()->Children())
            if (auto* group = dynamic_cast<CCanGroup*>(child.get())) groups.push_back(group);
    return groups;
}

// ---- lookups ----

CCanDevice* CCanOpen3Controller::GetSelectedDevice(int* index)
{
    // The selection is pruned before positions are counted, as in the other lookups here.
    PruneSelection();
    // Without an index the current device wins; otherwise exactly one selected device is needed,
    // and a second one makes the answer null.
    if (index == nullptr) {
        if (auto* device = dynamic_cast<CCanDevice*>(GetCurrentComponent())) return device;
        CCanDevice* found = nullptr;
        for (DiagramComponent* c : GetSelection())
            if (auto* device = dynamic_cast<CCanDevice*>(c)) {
                if (found != nullptr) return nullptr;
                found = device;
            }
        return found;
    }
    // With an index, positions count devices only. Example: selection [group, A, B] with *index 1
    // returns B; with *index -1 it writes 2 and returns A.
    int position = 0;
    CCanDevice* first = nullptr;
    for (DiagramComponent* c : GetSelection()) {
        auto* device = dynamic_cast<CCanDevice*>(c);
        if (device == nullptr) continue;
        if (*index >= 0 && position == *index) return device;
        if (first == nullptr) first = device;
        ++position;
    }
    // A position past the last device gives null; any negative index falls through and receives
    // the count.
    if (*index >= 0) return nullptr;
    *index = position;
    return first;
}

CCanGroup* CCanOpen3Controller::GetSelectedGroup(int* index)
{
    PruneSelection();
    // Without an index a current group answers at once; a current device does not, the loop
    // handles it.
    if (index == nullptr)
        if (auto* group = dynamic_cast<CCanGroup*>(GetCurrentComponent())) return group;
    CCanGroup* found = nullptr;
    int position = 0;
    for (DiagramComponent* c : GetSelection()) {
        auto* node = dynamic_cast<CCanComponent*>(c);
        if (node == nullptr) continue;
        // The first selected device for which GetSelectedDevice finds a device ends the search
        // with that device's group, looked up by group id, even when groups were seen before.
        // Example: selection [group G, device D] with no index gives D's group, not G. Two devices
        // and no current one make the lookup fail, and the device is skipped.
        if (dynamic_cast<CCanDevice*>(node) != nullptr) {
            // The same lookup for a device; a copy, so that a count it writes
            // does not change the group index.
            int deviceIndex = index != nullptr ? *index : 0;
            if (CCanDevice* device = GetSelectedDevice(index != nullptr ? &deviceIndex : nullptr))
                return GetCanModel()->FindGroup(device->GetGroupId());
            continue;
        }
        auto* group = dynamic_cast<CCanGroup*>(node);
        if (group == nullptr) continue;
        // Null index: a second group makes the answer null; index >= 0: the group at that
        // position; negative: the last group seen is kept.
        if (index == nullptr) {
            if (found != nullptr) return nullptr;
            found = group;
        } else if (*index >= 0) {
            if (position == *index) return group;
        } else {
            found = group;
        }
        ++position;
    }
    // Only -1 receives the count; devices either return or are skipped, so they never reach the
    // counter.
    if (index != nullptr && *index == -1) *index = position;
    return index != nullptr && *index >= 0 && found == nullptr ? nullptr : found;
}

CCanGroup* CCanOpen3Controller::SelectedGroupOnly(int index)
{
    // Unlike GetSelectedGroup, devices never answer and nothing is pruned, so OnDelete gets
    // exactly the groups selected themselves; an index past the last group gives null.
    int position = 0;
    for (DiagramComponent* c : GetSelection())
        if (auto* group = dynamic_cast<CCanGroup*>(c)) {
            if (position == index) return group;
            ++position;
        }
    return nullptr;
}

CCanGroup* CCanOpen3Controller::GetTargetGroup()
{
    const std::vector<CCanGroup*> groups = Groups();
    // A network with a single group needs no selection; with none or several, the selection
    // decides and may give null.
    if (groups.size() == 1) return groups.front();
    return GetSelectedGroup();
}

// ---- insertion ----

void CCanOpen3Controller::OnNewNode()
{
    // An armed insert blocks a second one, whatever its kind.
    if (armed_ || GetModel() == nullptr) return;
    // A device needs a group to join, so the insert is refused before arming.
    if (GetTargetGroup() == nullptr) {
        AfxMessageBox(LoadStringById(IDS_SELECT_GROUP), MB_ICONINFORMATION | MB_OK);
        return;
    }
    // The next left press sees both armed_ and IsInserting and places the node.
    armed_ = true;
    BeginInsert(std::make_unique<CCanDevice>(FALSE));
}

void CCanOpen3Controller::OnNewGroup()
{
    if (armed_ || GetModel() == nullptr) return;
    armed_ = true;
    BeginInsert(std::make_unique<CCanGroup>(0, FALSE));
}

int CCanOpen3Controller::CreateDefaultGroup()
{
    if (GetModel() == nullptr) return 0;
    // TRUE here, FALSE in OnNewGroup; a group that is not configured after construction is not
    // placed and 0 is returned.
    auto group = std::make_unique<CCanGroup>(0, TRUE);
    if (!group->IsConfigured()) return 0;
    // Placed at once with FinishInsert, with no dialog and without arming, so OnLButtonDown plays
    // no part.
    BeginInsert(std::move(group));
    return FinishInsert(DEFAULT_GROUP_POINT) != nullptr ? 1 : 0;
}

int CCanOpen3Controller::AddNodeFromDeviceFile(__eds_info__ info)
{
    // A group insert armed before the double click would otherwise place a
    // group here.
    if (armed_ && dynamic_cast<CCanGroup*>(GetPendingComponent()) != nullptr) {
        CancelInsert();
        armed_ = false;
    }
    // Success is measured by the model's child count, since the press below reports nothing.
    const size_t before = GetModel() != nullptr ? GetModel()->GetChildCount() : 0;
    // Set before the press: PlaceDevice hands it to the node dialog when its edsPath is not empty.
    pendingFile_ = std::move(info);
    // Without a target group OnNewNode does not arm, the press then does only the base handling
    // and 0 is returned; a device insert already armed is kept and placed by the same press.
    OnNewNode();
    // The point is passed as window coordinates, the same road as a user's click.
    OnLButtonDown(DEVICE_FILE_POINT.x, DEVICE_FILE_POINT.y, MK_LBUTTON);
    // Cleared whatever happened, so a later manual New Node does not get this file.
    pendingFile_.Empty();
    return GetModel() != nullptr && GetModel()->GetChildCount() > before ? 1 : 0;
}

void CCanOpen3Controller::OnLButtonDown(int x, int y, UINT flags)
{
    // Base handling runs first for every press, armed or not.
    DiagramController::OnLButtonDown(x, y, flags);
    if (GetModel() == nullptr || !armed_ || !IsInserting()) return;
    // Disarmed before placing, so a refused dialog or placement leaves the controller ready for
    // the next New Node or New Group.
    armed_ = false;

    DiagramComponent* toSelect = nullptr;
    bool placed = false;
    auto* node = dynamic_cast<CCanComponent*>(GetPendingComponent());
    // A pending component of neither kind leaves placed false and is cancelled below.
    if (node != nullptr && node->GetNodeKind() == CCanComponent::KindGroup)
        placed = PlaceGroup(x, y, toSelect);
    else if (node != nullptr && node->GetNodeKind() == CCanComponent::KindDevice)
        placed = PlaceDevice(x, y, toSelect);

    if (!placed || toSelect == nullptr) {
        CancelInsert();
        StatesChanged();
        return;
    }
    SetCurrentComponent(toSelect);
    // Selecting at the centre of the new bounds, in window pixels, goes through this class's
    // SelectAtPoint, which also makes the pressed node current.
    const DiagramRect r = toSelect->GetBounds();
    SelectAtPoint(GetTransform().DiagramToWindow(r.Center()), 0);
    Changed();
}

bool CCanOpen3Controller::PlaceGroup(int x, int y, DiagramComponent*& toSelect)
{
    auto* group = static_cast<CCanGroup*>(GetPendingComponent());
    const auto& open = GetDiagramDialogs().groupProperties;
    // A missing or cancelled dialog aborts; true is passed here, false when OnObjectDictionary
    // edits an existing group.
    if (!open || !open(*group, true)) return false;
    // Centred on the click; the label style is applied only after the group has its place.
    if (PlacePendingCentered({x, y}) == nullptr) return false;
    group->ApplyLabelStyle();
    GetModel()->UpdateAll();
    toSelect = group;
    return true;
}

bool CCanOpen3Controller::PlaceDevice(int x, int y, DiagramComponent*& toSelect)
{
    CCanOpen3Model* model = GetCanModel();
    const auto& open = GetDiagramDialogs().nodeProperties;
    if (!open) return false;
    // The limit is checked before the dialog, so no one fills in a node that cannot be added.
    if (!model->CanAddDevice()) {
        AfxMessageBox("Can not add more then 127 nodes", MB_OK);
        return false;
    }
    auto* pending = static_cast<CCanDevice*>(GetPendingComponent());
    // The device file reaches the dialog only when it names an EDS path; a cancelled dialog leaves
    // the device pending, and OnLButtonDown cancels it.
    if (!open(*pending, *model, true, pendingFile_.edsPath.empty() ? nullptr : &pendingFile_)) return false;

    // The network takes the device: limit, node id, configured flag, place,
    // NMT role and label style. A refused device is gone.
    std::unique_ptr<CCanDevice> taken(static_cast<CCanDevice*>(TakePendingComponent().release()));
    // Converted once, for both the placement and the hit test below.
    const DiagramPoint at = GetTransform().WindowToDiagram({x, y});
    CCanDevice* device = model->AddDevice(std::move(taken), &at);
    if (device == nullptr) return false;
    Select(device);

    // The node under the click decides the group; the device just placed
    // lies there too and does not count.
    CCanGroup* target = GetTargetGroup();
    // A hit that is not a group makes target null, so the device stays unlinked and is itself
    // selected; no hit keeps the target from GetTargetGroup.
    if (DiagramComponent* hit = HitTest(at, device)) {
        SetCurrentComponent(hit);
        target = dynamic_cast<CCanGroup*>(hit);
    }
    toSelect = device;
    if (target != nullptr) {
        model->LinkDeviceToGroup(*device, *target);
        // When linked, the group rather than the device becomes the component to select.
        toSelect = target;
    }
    if (host_ != nullptr) {
        // The added hint goes first, then the refresh, both naming the device.
        host_->UpdateAllViews(HINT_DEVICE_ADDED, device);
        host_->UpdateAllViews(HINT_REFRESH, device);
    }
    return true;
}

void CCanOpen3Controller::MoveDeviceToGroup(CCanDevice* device, CCanGroup* group)
{
    if (device == nullptr || group == nullptr || GetModel() == nullptr) return;
    // The old link leaves the selection before the model moves the device, and the selection is
    // pruned after the move.
    if (DiagramLink* link = device->GetLinkComponent()) RemoveFromSelection({link});
    GetCanModel()->MoveDeviceToGroup(*device, *group);
    PruneSelection();
    GetModel()->UpdateAll();
}

void CCanOpen3Controller::OnDeletingLink(DiagramLink* link)
{
    // Every device holding the link is detached before it goes, so no device keeps a pointer to a
    // deleted link.
    for (CCanDevice* device : GetCanModel()->GetDevices())
        if (device->GetLinkComponent() == link) device->AttachLink(nullptr);
}

// Moving nodes marks the project modified.
void CCanOpen3Controller::OnSelectionMoved() { Changed(); }

// ---- delete ----

void CCanOpen3Controller::AnnounceDeleted(CCanDevice* device)
{
    // Called while the device still exists; without a host it goes without notification.
    if (host_ == nullptr) return;
    host_->FireDeviceDeleted(device);
    host_->UpdateAllViews(HINT_DEVICE_REMOVED, device);
}

void CCanOpen3Controller::OnDelete()
{
    CCanOpen3Model* model = GetCanModel();
    // Both a model and a host are required; without a host nothing is deleted.
    if (model == nullptr || host_ == nullptr) return;
    PruneSelection();
    bool changed = false;

    // Groups, only when a group is current; only groups that are selected
    // themselves (a selected member must not bring its group down).
    if (dynamic_cast<CCanGroup*>(GetCurrentComponent()) != nullptr) {
        // Groups are visited from the last selected position down to 0: a deleted group leaves the
        // selection and only later positions shift, which were visited already. Example: three
        // groups give indices 2, 1, 0.
        int count = 0;
        for (DiagramComponent* c : GetSelection())
            if (dynamic_cast<CCanGroup*>(c) != nullptr) ++count;
        int index = count - 1;
        CCanGroup* group = SelectedGroupOnly(index);
        while (group != nullptr) {
            std::vector<DiagramComponent*> set;
            // An empty group goes without a question; otherwise one yes/no per group.
            model->CollectGroupMembers(group->GetId(), set);
            const bool confirmed =
                set.empty() || AfxMessageBox(Format(IDS_DELETE_GROUP, group->GetName()), MB_YESNO) == IDYES;
            if (confirmed) {
                // Besides the members, the group itself and its children; each device in the set
                // is disconnected when it has connected PDOs and announced before the model
                // deletes anything.
                set.push_back(group);
                for (const auto& child : group->Children()) set.push_back(child.get());
                for (DiagramComponent* c : set)
                    if (auto* device = dynamic_cast<CCanDevice*>(c)) {
                        if (device->HasConnectedPdo()) device->DisconnectAll(model);
                        AnnounceDeleted(device);
                    }
                RemoveFromSelection(set);
                // Every member as a single device delete, so the master
                // forgets them too.
                model->DeleteGroup(*group);
                PruneSelection();
                changed = true;
            }
            // A declined group stays selected, and the positions below it are still valid.
            if (index < 1) break;
            --index;
            group = SelectedGroupOnly(index);
        }
    }

    // Devices: the first, then from the last backwards (each leaves the
    // selection whatever the answer).
    int index = -1;
    // With -1 the call writes the device count into index and returns the first device; after the
    // decrement index is count-1.
    CCanDevice* device = GetSelectedDevice(&index);
    --index;
    // Example with devices A, B, C: A goes (index 2), then position 1 of [B, C] is C, then
    // position 0 of [B] is B; each removal shortens the list by one, matching the decrement.
    while (device != nullptr) {
        bool confirmed = false;
        // A device with connected PDOs gets its own question and is disconnected only on yes.
        if (device->HasConnectedPdo()) {
            const std::string question = "You attempt to delete connected device\n " + device->GetProductName() +
                                         ".\n Are you sure to disconnect and delete this device?";
            if (AfxMessageBox(question, MB_YESNO) == IDYES) {
                device->DisconnectAll(model);
                confirmed = true;
            }
        } else {
            confirmed = AfxMessageBox(Format(IDS_DELETE_NODE, device->GetProductName()), MB_YESNO) == IDYES;
        }
        // The set leaves the selection even when declined, which keeps the position count right
        // for the next lookup.
        const std::vector<DiagramComponent*> set = DeviceSet(device);
        RemoveFromSelection(set);
        if (confirmed) {
            AnnounceDeleted(device);
            model->DeleteDevice(*device);
            PruneSelection();
            changed = true;
        }
        if (index < 1) break;
        --index;
        device = GetSelectedDevice(&index);
    }

    // The press at the window origin goes through this class's SelectAtPoint; current is then
    // cleared explicitly.
    SelectAtPoint({0, 0}, 0);
    // The panes must drop a device that is gone.
    SetCurrentComponent(nullptr);
    // The refresh is sent even when every question was declined; only a real deletion marks the
    // project modified.
    host_->UpdateAllViews(HINT_REFRESH, nullptr);
    if (changed) Changed();
}

// ---- dialog commands ----

void CCanOpen3Controller::OnObjectDictionary()
{
    const DiagramDialogs& dialogs = GetDiagramDialogs();
    // A selected device takes precedence; without the device dialog it stops here and the group
    // properties are not tried.
    if (CCanDevice* device = GetSelectedDevice()) {
        if (!dialogs.deviceAccess) return;
        const std::vector<CCanGroup*> groups = Groups();
        const auto it = std::find(groups.begin(), groups.end(), GetCanModel()->FindGroup(device->GetGroupId()));
        // -1 when the device's group is not a direct child group of the model.
        const int initial = it == groups.end() ? -1 : static_cast<int>(it - groups.begin());
        int chosen = initial;
        if (!dialogs.deviceAccess(*device, groups, chosen)) return;
        // The move needs a changed, in-range choice, but the project is marked modified whenever
        // the dialog returns true.
        if (chosen != initial && chosen >= 0 && chosen < static_cast<int>(groups.size()))
            MoveDeviceToGroup(device, groups[static_cast<size_t>(chosen)]);
        Changed();
        return;
    }
    if (CCanGroup* group = GetSelectedGroup()) {
        if (dialogs.groupProperties && dialogs.groupProperties(*group, false)) {
            GetModel()->UpdateAll();
            Changed();
        }
    }
}

void CCanOpen3Controller::OnDeviceInfo()
{
    CCanDevice* device = GetSelectedDevice();
    const auto& open = GetDiagramDialogs().nodeProperties;
    if (device == nullptr || !open) return;
    // Copied before the dialog, which may replace the EDS path.
    const std::string edsBefore = device->GetEdsPath();
    if (!open(*device, *GetCanModel(), false, nullptr)) return;
    // A new EDS replaced the device's PDOs: the views must rebuild it.
    if (device->GetEdsPath() != edsBefore && host_ != nullptr) {
        host_->SendToMainFrame(WM_SHOW_DEVICE, 1, reinterpret_cast<std::intptr_t>(device));
        host_->UpdateAllViews(HINT_DEVICE_CHANGED, device);
    }
    GetModel()->UpdateAll();
    Changed();
}

void CCanOpen3Controller::OnPlcParameters()
{
    auto* device = dynamic_cast<CCanDevice*>(GetCurrentComponent());
    const auto& open = GetDiagramDialogs().plcParameters;
    if (device == nullptr || !open) return;
    PlcParams& plc = device->GetPlcParams();
    // Both fields are set from the device before each opening: DeviceType 1 for an NMT master, 0
    // otherwise, and owner the device itself.
    plc.DeviceType = device->IsNmtMaster() ? 1 : 0;
    plc.owner = device;
    if (open(*device, plc)) Changed();
}

void CCanOpen3Controller::OnModuleConfiguration()
{
    auto* device = dynamic_cast<CCanDevice*>(GetCurrentComponent());
    const auto& open = GetDiagramDialogs().deviceModules;
    if (device == nullptr || !open) return;
    if (!open(*device, *GetCanModel())) return;
    // Announced as in OnDeviceInfo, but after every confirmed dialog.
    if (host_ != nullptr) {
        host_->SendToMainFrame(WM_SHOW_DEVICE, 1, reinterpret_cast<std::intptr_t>(device));
        host_->UpdateAllViews(HINT_DEVICE_CHANGED, device);
    }
    Changed();
}

void CCanOpen3Controller::OnCanOpenManager()
{
    // Acts on the current node, not the selection, matching its command state.
    auto* device = dynamic_cast<CCanDevice*>(GetCurrentComponent());
    const auto& open = GetDiagramDialogs().canopenManager;
    if (device != nullptr && open && open(*device, *GetCanModel())) Changed();
}

void CCanOpen3Controller::OnHeartbeatConfig()
{
    // The command is enabled for the selected device, so it acts on it.
    CCanDevice* device = GetSelectedDevice();
    const auto& open = GetDiagramDialogs().heartbeat;
    if (device != nullptr && open && open(*device, *GetCanModel())) Changed();
}

void CCanOpen3Controller::OnExport()
{
    // The command is always enabled; without a model nothing is exported.
    if (GetCanModel() != nullptr) GetCanModel()->ExportNetwork();
}

void CCanOpen3Controller::OnSelectTool()
{
    // Any pending insert is dropped before the tool changes.
    CancelInsert();
    SetTool(Tool::Select);
    // Always disarm: an armed insert with nothing pending would leave New
    // Node and New Group dead.
    if (armed_) {
        armed_ = false;
        if (GetCurrentComponent() != nullptr) SetCurrentComponent(nullptr);
    }
    StatesChanged();
}

void CCanOpen3Controller::OnRButtonDown(int x, int y, UINT flags)
{
    DiagramController::OnRButtonDown(x, y, flags);
    // Disarmed after the base handling, whatever the base did with the pending insert.
    armed_ = false;
    StatesChanged();
}

bool CCanOpen3Controller::SelectAtPoint(DiagramPoint window, UINT flags)
{
    const bool hit = DiagramController::SelectAtPoint(window, flags);
    // The current node follows the base's pressed component after each selection at a point.
    SetCurrentComponent(GetPressedComponent());
    return hit;
}

int CCanOpen3Controller::GetContextMenuId() const
{
    CCanComponent* current = GetCurrentComponent();
    // Groups are tested first; a node of neither kind, or none, has no menu.
    if (dynamic_cast<CCanGroup*>(current) != nullptr) return DIAGRAM_MENU_GROUP;
    if (dynamic_cast<CCanDevice*>(current) != nullptr) return DIAGRAM_MENU_DEVICE;
    return DIAGRAM_MENU_NONE;
}

// ---- command table ----

DiagramCommandState CCanOpen3Controller::GetCommandState(DiagramCommand command)
{
    // Each dialog-backed command is enabled only when its dialog is registered in
    // GetDiagramDialogs().
    const DiagramDialogs& dialogs = GetDiagramDialogs();
    const bool hasModel = GetModel() != nullptr;
    // The armed kinds come from the pending component, so New Node and New Group exclude each
    // other while one is armed and each shows checked while its own insert waits.
    const bool deviceArmed = armed_ && dynamic_cast<CCanDevice*>(GetPendingComponent()) != nullptr;
    const bool groupArmed = armed_ && dynamic_cast<CCanGroup*>(GetPendingComponent()) != nullptr;
    auto* currentDevice = dynamic_cast<CCanDevice*>(GetCurrentComponent());
    switch (command) {
    case DiagramCommand::NewNode:
        return {hasModel && !groupArmed && static_cast<bool>(dialogs.nodeProperties), deviceArmed};
    case DiagramCommand::NewGroup:
        return {hasModel && !deviceArmed && static_cast<bool>(dialogs.groupProperties), groupArmed};
    case DiagramCommand::Delete: {
        // Enabled by any selected CCanComponent that is not KindPlain; other components alone
        // leave Delete off.
        PruneSelection();
        for (DiagramComponent* c : GetSelection())
            if (dynamic_cast<CCanComponent*>(c) != nullptr &&
                static_cast<CCanComponent*>(c)->GetNodeKind() != CCanComponent::KindPlain)
                return {true, false};
        return {};
    }
    case DiagramCommand::ObjectDictionary:
        // A group's "&Properties..." shares the id and must be reachable.
        return {(GetSelectedDevice() != nullptr && static_cast<bool>(dialogs.deviceAccess)) ||
                    (GetSelectedGroup() != nullptr && static_cast<bool>(dialogs.groupProperties)),
                false};
    case DiagramCommand::DeviceInfo:
        return {GetSelectedDevice() != nullptr && static_cast<bool>(dialogs.nodeProperties), false};
    case DiagramCommand::PlcParameters:
        // Only for a current device with Generate_WLD set.
        return {currentDevice != nullptr && currentDevice->GetPlcParams().Generate_WLD != 0 &&
                    static_cast<bool>(dialogs.plcParameters),
                false};
    case DiagramCommand::ModuleConfiguration:
        return {currentDevice != nullptr && !currentDevice->GetModules().empty() &&
                    static_cast<bool>(dialogs.deviceModules),
                false};
    case DiagramCommand::CanOpenManager:
        // Only for a current device whose GetSimpleBootUpMaster value is nonzero.
        return {currentDevice != nullptr && currentDevice->GetSimpleBootUpMaster() != 0 &&
                    static_cast<bool>(dialogs.canopenManager),
                false};
    case DiagramCommand::HeartbeatConfig:
        return {GetSelectedDevice() != nullptr && static_cast<bool>(dialogs.heartbeat), false};
    case DiagramCommand::Export:
        return {true, false};
    case DiagramCommand::Select:
        return {true, GetTool() == Tool::Select};
    case DiagramCommand::Pan:
        return {true, GetTool() == Tool::Pan};
    case DiagramCommand::Zoom:
        return {true, GetTool() == Tool::Zoom};
    case DiagramCommand::ZoomToFit:
        return {hasModel, false};
    case DiagramCommand::ZoomToSelection:
        // Pruned first, as for Delete.
        PruneSelection();
        return {!GetSelection().empty(), false};
    }
    return {};
}

void CCanOpen3Controller::Run(DiagramCommand command)
{
    // A command runs only when its state is enabled, so callers that skip the menu update still
    // meet the same rules.
    if (!GetCommandState(command).enabled) return;
    switch (command) {
    case DiagramCommand::NewNode: OnNewNode(); break;
    case DiagramCommand::NewGroup: OnNewGroup(); break;
    case DiagramCommand::Delete: OnDelete(); break;
    case DiagramCommand::ObjectDictionary: OnObjectDictionary(); break;
    case DiagramCommand::DeviceInfo: OnDeviceInfo(); break;
    case DiagramCommand::PlcParameters: OnPlcParameters(); break;
    case DiagramCommand::ModuleConfiguration: OnModuleConfiguration(); break;
    case DiagramCommand::CanOpenManager: OnCanOpenManager(); break;
    case DiagramCommand::HeartbeatConfig: OnHeartbeatConfig(); break;
    case DiagramCommand::Export: OnExport(); break;
    case DiagramCommand::Select: OnSelectTool(); break;
    case DiagramCommand::Pan: SetTool(Tool::Pan); break;
    case DiagramCommand::Zoom: SetTool(Tool::Zoom); break;
    case DiagramCommand::ZoomToFit: ZoomToFit(); break;
    case DiagramCommand::ZoomToSelection: ZoomToSelection(); break;
    }
}
