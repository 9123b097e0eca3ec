/*
 * Keeps one top-level node for each COB-ID key, holding the PDO lines of every device that shares
 * that identifier, with nodes and their children kept in text order. Connection-change messages
 * add a PDO to its node or delete the whole node that holds it, and a deleted device takes out
 * every node that has one of its lines. A click on a checked identifier box disconnects through
 * the network model while a program-wide busy flag makes every ClassView ignore the change
 * messages this fires. The pane then removes the node and rebuilds the lines of the connection's
 * devices itself.
 */
#include "ClassView.h"

#include <list>
#include <vector>

#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "PaneText.h"
#include "QSNotifyMngr.h"

namespace {
constexpr UINT kReadOnlyOverlay = 148;
constexpr UINT kCobIdIcon = 194;
constexpr UINT kMappingOverlay = 206;

// One flag for the whole program, not one per pane; it is set only inside a BusyScope.
bool g_busy = false;

// The destructor clears the flag even when an exception leaves the scope.
struct BusyScope {
    BusyScope() { g_busy = true; }
    ~BusyScope() { g_busy = false; }
};
}  // namespace

ClassView::ClassView(QWidget* parent) : ProjectPaneBase(parent) {}

bool ClassView::IsBusy() { return g_busy; }

void ClassView::SetupImageList()
{
    ProjectPaneBase::SetupImageList();
    SetOverlayImage(AddImage(AppIcon(kReadOnlyOverlay)), 1);
    cobIdImage = AddImage(AppIcon(kCobIdIcon));
    SetupStateImages();
    if (!m_stateImages.isEmpty()) SetOverlayImage(AddImage(AppIcon(kMappingOverlay)), 1);
}

QTreeWidgetItem* ClassView::FindCobIdItem(DWORD key) const
{
    // Linear scan of the top level; the first node of the kind and key wins.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (KindOf(topLevelItem(i)) == PaneItemKind::CobId && KeyOf(topLevelItem(i)) == key) return topLevelItem(i);
    return nullptr;
}

void ClassView::InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    // Binary search for the position after all equal texts: with children A, B, B, C and a new B,
    // mid 2 gives low 3, then mid 3 (C) gives high 3, so the item goes in at 3.
    int low = 0;
    int high = parent != nullptr ? parent->childCount() : topLevelItemCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        QTreeWidgetItem* at = parent != nullptr ? parent->child(mid) : topLevelItem(mid);
        if (TextLess(item, at))
            high = mid;
        else
            low = mid + 1;
    }
    if (parent != nullptr)
        parent->insertChild(low, item);
    else
        insertTopLevelItem(low, item);
}

void ClassView::RefreshDeviceLines(const CCanDevice& device)
{
    for (int i = 0; i < topLevelItemCount(); ++i) RefreshPdoChildren(topLevelItem(i), device, BuildConnectedPdo);
}

void ClassView::AddPdo(CCanPdo* pdo)
{
    // A PDO without a device is never listed.
    if (pdo == nullptr || pdo->GetDevice() == nullptr) return;
    const DWORD key = panetext::CobIdKey(*pdo);
    QTreeWidgetItem* node = FindCobIdItem(key);
    // The identifier node is created on the first PDO that uses the key.
    if (node == nullptr) {
        node = MakeItem(BuildCobIdNode(key, cobIdImage));
        InsertSorted(nullptr, node);
    }
    // Announcing the same PDO again adds no second line.
    if (FindPdoChild(node, pdo) != nullptr) return;
    InsertSorted(node, MakeItem(BuildConnectedPdo(*pdo, KeyOfPdo(*pdo))));
}

void ClassView::RemovePdo(CCanPdo* pdo)
{
    if (pdo == nullptr) return;
    QTreeWidgetItem* node = FindCobIdItem(panetext::CobIdKey(*pdo));
    // Only the connection the PDO belongs to goes: a PDO that was never
    // connected (a refused connection rolled back) may share the
    // identifier of another, live connection.
    if (FindPdoChild(node, pdo) == nullptr) return;
    // The current item is cleared before the whole node, identifier and every partner line, is
    // deleted.
    setCurrentItem(nullptr);
    delete node;
}

std::intptr_t ClassView::OnPdoConnectionChanged(std::uintptr_t connected, CCanPdo* raw)
{
    // Messages fired by DisconnectPdo inside OnStateImageClicked are dropped here; that method
    // updates the tree afterwards.
    if (g_busy) return 0;
    // Any exception while updating gives -3; otherwise the result is 0.
    try {
        CCanPdo* pdo = ResolvePdo(Projects().ActiveModel(), raw);
        // Only bit 0 counts: connected 3 adds, 2 removes.
        if ((connected & 1) != 0)
            AddPdo(pdo);
        else
            RemovePdo(pdo);
        // A disconnection rewrites mappings of the device's other PDOs (its
        // process image) without announcing them.
        if ((connected & 1) == 0 && pdo != nullptr && pdo->GetDevice() != nullptr) RefreshDeviceLines(*pdo->GetDevice());
    } catch (...) {
        return -3;
    }
    return 0;
}

int ClassView::OnNotify(int id, CObject* object)
{
    if (id != NOTIFY_DEVICE_DELETED) return 0;
    // The notifier holds the device while it fires; items are compared
    // with it by address only.
    const void* device = dynamic_cast<CCanDevice*>(object);
    if (device == nullptr) return 0;
    // i advances only when the node stays, because deleting a node moves the following ones up by
    // one.
    for (int i = 0; i < topLevelItemCount();) {
        QTreeWidgetItem* node = topLevelItem(i);
        bool part = false;
        // The inner loop stops at the first line that belongs to the device.
        for (int c = 0; c < node->childCount() && !part; ++c) part = DeviceOf(node->child(c)) == device;
        if (part)
            delete node;
        else
            ++i;
    }
    return 0;
}

void ClassView::OnStateImageClicked(QTreeWidgetItem* item)
{
    // Only a checked identifier node with at least one line reacts; its first line stands for the
    // connection in the question.
    if (KindOf(item) != PaneItemKind::CobId || StateOf(item) != kCheckedState || item->childCount() == 0) return;
    CCanPdo* pdo = ConfirmDisconnect(item->child(0), item->text(0).toStdString());
    if (pdo == nullptr) return;
    CCanOpen3Model* network = pdo->GetDevice()->GetModel();
    // The devices of the connection, by node id: their lines are rebuilt
    // below, as the change messages this pane ignores would rebuild them.
    std::vector<int> nodeIds;
    // The partners and the PDO itself are gathered before DisconnectPdo runs, and only their node
    // ids are kept.
    std::list<CCanPdo*> partners;
    pdo->GetPartners(partners);
    partners.push_back(pdo);
    for (const CCanPdo* member : partners)
        if (member != nullptr && member->GetDevice() != nullptr) nodeIds.push_back(member->GetDevice()->GetNodeId());
    int result = 0;
    {
        BusyScope busy;
        result = network->DisconnectPdo(pdo);
        // A nonzero result means the connection went; its node is removed while the flag is still
        // set.
        if (result != 0) RemovePdo(pdo);
    }
    // On 0 nothing changed: no lines are rebuilt and the document is not marked modified.
    if (result == 0) return;
    for (int nodeId : nodeIds)
        if (const CCanDevice* device = network->FindDevice(nodeId)) RefreshDeviceLines(*device);
    if (CCanOpen4Doc* doc = network->GetDocument()) doc->SetModifiedFlag();
}
