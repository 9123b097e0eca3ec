/*
 * Shows the EDS View tree and rebuilds it from BuildEdsTree nodes when a show-device message or a
 * device-selected notification names a device. A mouse pick of a device item fires that
 * notification, which comes back here and rebuilds the tree around the picked device.
 * currentDevice and m_shown decide whether a rebuild is needed. loading and m_byMouse keep the
 * selection changes made by a rebuild, or by the keyboard, from firing the notification.
 */
#include "ResourceView.h"

#include <QMouseEvent>
#include <QPointer>

#include "AppResources.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanOpen4App.h"
#include "QSNotifyMngr.h"

namespace {
constexpr UINT kReadOnlyOverlay = 206;
constexpr UINT kDeviceIcon = 229;
}  // namespace

ResourceView::ResourceView(QWidget* parent) : ProjectPaneBase(parent)
{
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
}

void ResourceView::SetupImageList()
{
    ProjectPaneBase::SetupImageList();
    // Overlay number 1 is the one the EDS node builder sets on read-only entries and properties.
    // The base images are added first so the new ones follow them.
    SetOverlayImage(AddImage(AppIcon(kReadOnlyOverlay)), 1);
    deviceImage = AddImage(AppIcon(kDeviceIcon));
}

std::intptr_t ResourceView::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_SHOW_DEVICE: {
        // The address is treated as a device only after an open project is found to hold it;
        // otherwise LoadTree gets null.
        const void* raw = reinterpret_cast<const void*>(lParam);
        CCanDevice* device = Projects().IsHeldByOpenProject(raw) ? static_cast<CCanDevice*>(const_cast<void*>(raw))
                                                                 : nullptr;
        // The earlier updates setting is restored rather than forced on, and painting stays off
        // while the tree is cleared and refilled.
        const bool updates = updatesEnabled();
        setUpdatesEnabled(false);
        LoadTree(device, wParam != 0 ? 1 : 0);
        setUpdatesEnabled(updates);
        return 0;
    }
    case WM_RESET_PANES:
        // The reset empties the tree, so the next show of the same device must rebuild it.
        m_shown = false;
        return ProjectPaneBase::OnAppMessage(msg, wParam, lParam);
    default:
        return ProjectPaneBase::OnAppMessage(msg, wParam, lParam);
    }
}

void ResourceView::ForgetStaleDevice()
{
    if (currentDevice != nullptr && !Projects().IsHeldByOpenProject(currentDevice)) {
        currentDevice = nullptr;
        m_shown = false;
    }
}

void ResourceView::LoadTree(CCanDevice* device, int force)
{
    ForgetStaleDevice();
    // Showing the device again changes nothing, unless a reset emptied the
    // tree meanwhile.
    if (device == currentDevice && force == 0 && m_shown) return;
    // A null device still clears currentDevice, so showing the former device again afterwards
    // rebuilds the tree.
    currentDevice = device;
    if (device == nullptr) return;

    // loading stays 1 while clear() and addTopLevelItems change the current item, so
    // OnCurrentItemChanged ignores those changes.
    loading = 1;
    clear();
    std::vector<CCanDevice*> devices;
    if (CCanOpen3Model* model = Projects().ActiveModel()) devices = DevicesByNodeId(*model);
    const std::vector<PaneNode> nodes = BuildEdsTree(devices, *device, deviceImage);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    QTreeWidgetItem* deviceItem = nullptr;
    for (const PaneNode& node : nodes) {
        items.push_back(MakeItem(node));
        if (node.kind == PaneItemKind::Device && node.object == device) deviceItem = items.back();
    }
    addTopLevelItems(items);
    if (deviceItem != nullptr) deviceItem->setExpanded(true);
    viewport()->update();
    m_shown = true;
    loading = 0;
}

void ResourceView::mousePressEvent(QMouseEvent* event)
{
    // Only selection changes made during a mouse press count as the user's choice.
    m_byMouse = true;
    ProjectPaneBase::mousePressEvent(event);
    m_byMouse = false;
}

void ResourceView::OnCurrentItemChanged(QTreeWidgetItem* current)
{
    if (loading != 0 || !m_byMouse || KindOf(current) != PaneItemKind::Device) return;
    const void* device = ObjectOf(current);
    // The announcement rebuilds this tree; it runs once the tree has
    // finished handling the press that selected the item.
    QPointer<ResourceView> self(this);
    // The QPointer drops the call if the view is gone. The address is looked up in the active
    // model only when the call runs, so nothing is fired for a device removed in the meantime.
    QMetaObject::invokeMethod(
        this,
        [self, device] {
            if (self == nullptr) return;
            CCanDevice* selected = ResolveDevice(Projects().ActiveModel(), device);
            CCanOpen4App* app = CCanOpen4App::Instance();
            if (selected == nullptr || app == nullptr) return;
            app->GetNotifyMngr().Fire(NOTIFY_DEVICE_SELECTED, selected);
        },
        Qt::QueuedConnection);
}

int ResourceView::OnNotify(int id, CObject* object)
{
    // The notifier holds the device while it fires.
    CCanDevice* device = dynamic_cast<CCanDevice*>(object);
    if (device == nullptr) return 0;
    switch (id) {
    case NOTIFY_DEVICE_DELETED:
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = topLevelItem(i);
            if (KindOf(item) == PaneItemKind::Device && ObjectOf(item) == device) {
                delete item;
                break;
            }
        }
        if (currentDevice == device) {
            currentDevice = nullptr;
            m_shown = false;
        }
        return 0;
    case NOTIFY_DEVICE_SELECTED:
        // This is also reached from this view's own mouse selection, which therefore rebuilds with
        // force 1.
        if (Projects().IsHeldByOpenProject(device)) LoadTree(device, 1);
        return 0;
    default:
        return 0;
    }
}
