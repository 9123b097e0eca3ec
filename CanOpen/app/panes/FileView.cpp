/*
 * Lists every device of the active project as a top-level item in ascending node-id order. Each
 * device item holds its connected PDOs directly and the others under an "Unconnected PDO" folder.
 * Device messages add or remove the top-level items. A connection change rebuilds the PDO's item
 * under its new parent, re-sorts both levels and rebuilds the lines of all the device's PDOs,
 * since mappings of the other PDOs change too. A click on a checked PDO box only asks
 * DisconnectPdo, and the tree follows through the change messages that call fires.
 */
#include "FileView.h"

#include <algorithm>

#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "PaneText.h"

namespace {
constexpr UINT kReadOnlyOverlay = 148;
constexpr UINT kMappingOverlay = 206;
constexpr UINT kUnconnectedIcon = 218;
}  // namespace

FileView::FileView(QWidget* parent) : ProjectPaneBase(parent) {}

void FileView::SetupImageList()
{
    ProjectPaneBase::SetupImageList();
    SetOverlayImage(AddImage(AppIcon(kReadOnlyOverlay)), 1);
    // Two overlays: slot 1 read-only, slot 2 mapping.
    SetOverlayImage(AddImage(AppIcon(kMappingOverlay)), 2);
    unconnectedImage = AddImage(AppIcon(kUnconnectedIcon));
    SetupStateImages();
}

// Adds label editing to the base tree style.
DWORD FileView::GetTreeStyle() const { return ProjectPaneBase::GetTreeStyle() | TVS_EDITLABELS; }

std::string FileView::GetPdoLabel(const CCanPdo* pdo, bool connected) { return panetext::PdoLabel(pdo, connected); }

std::intptr_t FileView::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    // lParam carries the device's address for both messages.
    case WM_DEVICE_ADDED: return AddDevice(lParam);
    case WM_DEVICE_REMOVED: return RemoveDevice(lParam);
    default: return ProjectPaneBase::OnAppMessage(msg, wParam, lParam);
    }
}

QTreeWidgetItem* FileView::FindDeviceItem(const void* device) const
{
    // A null device matches no item.
    if (device == nullptr) return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (KindOf(topLevelItem(i)) == PaneItemKind::Device && ObjectOf(topLevelItem(i)) == device)
            return topLevelItem(i);
    return nullptr;
}

std::intptr_t FileView::AddDevice(std::intptr_t lParam)
{
    // ResolveDevice checks the address against the active network; -1 when it is not one of its
    // devices.
    CCanDevice* device = ResolveDevice(Projects().ActiveModel(), reinterpret_cast<const void*>(lParam));
    if (device == nullptr) return -1;
    // A device already listed is not listed twice.
    if (FindDeviceItem(device) != nullptr) return 0;

    PaneNode node = BuildPdoListDevice(*device, PdoListImages{unconnectedImage});
    // The node id as key drives the ordered insertion below.
    node.key = static_cast<DWORD>(device->GetNodeId());
    // Painting is suspended and then restored to what it was, not forced on.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    QTreeWidgetItem* item = MakeItem(node);
    // Ascending node id; a device after those with the same id.
    int at = topLevelItemCount();
    while (at > 0 && static_cast<int>(KeyOf(topLevelItem(at - 1))) > device->GetNodeId()) --at;
    insertTopLevelItem(at, item);
    item->setExpanded(false);
    setUpdatesEnabled(updates);
    return 0;
}

std::intptr_t FileView::RemoveDevice(std::intptr_t lParam)
{
    const void* device = reinterpret_cast<const void*>(lParam);
    QTreeWidgetItem* item = FindDeviceItem(device);
    // No item: 0 when the device still belongs to the active network, else -1.
    if (item == nullptr) return ResolveDevice(Projects().ActiveModel(), device) != nullptr ? 0 : -1;
    delete item;
    return 0;
}

std::intptr_t FileView::OnPdoConnectionChanged(std::uintptr_t connected, CCanPdo* raw)
{
    CCanPdo* pdo = ResolvePdo(Projects().ActiveModel(), raw);
    if (pdo == nullptr || pdo->GetDevice() == nullptr) return 0;
    const CCanDevice& device = *pdo->GetDevice();
    QTreeWidgetItem* deviceItem = FindDeviceItem(&device);
    if (deviceItem == nullptr) return 0;
    const bool nowConnected = (connected & 1) != 0;
    // The key is taken before the item moves, so the rebuilt item gets the same key.
    const PdoKey key = KeyOfPdo(*pdo);

    // Where the item stands before the move: under "Unconnected PDO" when it
    // is being connected, directly under the device when being disconnected.
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < deviceItem->childCount() && folder == nullptr; ++i)
        if (KindOf(deviceItem->child(i)) == PaneItemKind::UnconnectedFolder) folder = deviceItem->child(i);
    // Only the old place is searched, so a PDO already where it belongs gives null and nothing
    // moves.
    QTreeWidgetItem* item = FindPdoChild(nowConnected ? folder : deviceItem, pdo);

    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    bool moved = false;
    if (item != nullptr) {
        QTreeWidgetItem* oldParent = item->parent();
        QTreeWidgetItem* newParent = nowConnected ? deviceItem : folder;
        // Without an unconnected folder a disconnected PDO is not moved.
        if (newParent != nullptr) {
            const bool wasCurrent = currentItem() == item;
            // A new item is built with the new state instead of reparenting; expansion and current
            // item carry over to it.
            QTreeWidgetItem* fresh = MakeItem(BuildPdoListPdo(*pdo, key, nowConnected));
            newParent->insertChild(0, fresh);
            fresh->setExpanded(item->isExpanded());
            delete item;
            if (wasCurrent) setCurrentItem(fresh);
            moved = true;
            // It was inserted at 0, so both levels are re-sorted to put it in key order.
            SortPdoLevel(oldParent);
            SortPdoLevel(newParent);
        }
    }
    // Connecting and disconnecting rewrite mappings of the device's PDOs
    // (network variables, the process image), also after the first message
    // of a disconnection; a connected PDO announced again changes nothing.
    if (moved || !nowConnected) RefreshPdoLines(deviceItem, device);
    setUpdatesEnabled(updates);
    return 0;
}

void FileView::SortPdoLevel(QTreeWidgetItem* parent)
{
    if (parent == nullptr) return;
    // "Unconnected PDO" first, then the PDOs by key.
    SortChildren(parent, [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const bool aPdo = KindOf(a) == PaneItemKind::Pdo;
        const bool bPdo = KindOf(b) == PaneItemKind::Pdo;
        // A non-PDO (the folder) sorts before every PDO; two non-PDOs compare as equal.
        if (aPdo != bPdo) return !aPdo;
        return aPdo && KeyOf(a) < KeyOf(b);
    });
}

void FileView::RefreshPdoLines(QTreeWidgetItem* deviceItem, const CCanDevice& device)
{
    // build(connected) makes a line builder that labels each PDO as connected or not.
    auto build = [](bool connected) {
        return [connected](const CCanPdo& pdo, PdoKey key) { return BuildPdoListPdo(pdo, key, connected); };
    };
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        QTreeWidgetItem* child = deviceItem->child(i);
        // Lines under the folder are rebuilt as unconnected, and those directly under the device
        // as connected.
        if (KindOf(child) == PaneItemKind::UnconnectedFolder) RefreshPdoChildren(child, device, build(false));
    }
    RefreshPdoChildren(deviceItem, device, build(true));
}

void FileView::OnStateImageClicked(QTreeWidgetItem* item)
{
    if (KindOf(item) != PaneItemKind::Pdo || StateOf(item) != kCheckedState) return;
    // The COB-ID shown in the question is read back from the item's label.
    CCanPdo* pdo = ConfirmDisconnect(item, panetext::CobIdOfLabel(item->text(0).toStdString()));
    if (pdo == nullptr) return;
    // The disconnection moves the items through its change messages; the
    // clicked item is gone afterwards.
    CCanOpen3Model* network = pdo->GetDevice()->GetModel();
    // A nonzero result means the PDO was disconnected, and only then is the document marked
    // modified.
    if (network->DisconnectPdo(pdo) != 0)
        if (CCanOpen4Doc* doc = network->GetDocument()) doc->SetModifiedFlag();
}
