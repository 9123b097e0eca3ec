/*
 * Shared tree behaviour for the project workspace panes. Each item keeps its kind, object and
 * device addresses, key, image, overlay and state in data roles on column 0. A delegate draws the
 * state image in front of the icon, and the mouse handlers turn clicks on it into
 * OnStateImageClicked. Images live in one vector indexed by number; overlays are drawn over the
 * base image when needed and cached per image/overlay pair. Subclasses call Create, then
 * OnInitialUpdate, and override the virtual hooks. The helpers build, refresh, sort and find items
 * and confirm PDO disconnection.
 */
#include "ProjectPaneBase.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "AppResources.h"
#include "CanOpen4App.h"
#include "CanDevice.h"
#include "CanOpen4Doc.h"
#include "CanPdo.h"
#include "DisplayText.h"
#include "MessageBox.h"
#include "PaneText.h"
#include "QSNotifyMngr.h"
#include "StringTable.h"

namespace {
// The bitmap id is cut into six 20 x 16 slices by SetupImageList.
constexpr UINT kImageStrip = 186;  // six 20 x 16 images
constexpr int kStripImages = 6;
constexpr UINT kReadOnlyOverlay = 148;
constexpr int kStateImageSize = 16;

// Draws an item's state image left of its icon, as the platform's trees do,
// and keeps every label as it was when an in-place edit ends (no pane takes
// a new text).
class StateImageDelegate : public QStyledItemDelegate {
public:
    explicit StateImageDelegate(ProjectPaneBase* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A missing or non-positive state paints the item normally, with no reserved space.
        const int state = index.data(ProjectPaneBase::StateRole).toInt();
        if (state <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QVector<QPixmap>& images = m_tree->StateImages();
        // A state beyond the loaded images draws nothing but still shifts the text, leaving a
        // blank 16-pixel gap.
        if (state <= images.size()) {
            // The image is centred vertically: in a 20-pixel row, top + (20 - 16) / 2 puts it 2
            // pixels down.
            const QRect box(option.rect.left(), option.rect.top() + (option.rect.height() - kStateImageSize) / 2,
                            kStateImageSize, kStateImageSize);
            painter->drawPixmap(box, images[state - 1]);
        }
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(option.rect.left() + kStateImageSize);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(ProjectPaneBase::StateRole).toInt() > 0) size.rwidth() += kStateImageSize;
        return size;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyleOptionViewItem rest(option);
        // The editor starts after the state image, like the painted text, so it does not cover the
        // check box.
        if (index.data(ProjectPaneBase::StateRole).toInt() > 0) rest.rect.setLeft(option.rect.left() + kStateImageSize);
        QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
    }

    // Left empty on purpose: edited text is never written back to the model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    ProjectPaneBase* m_tree;
};

// The open projects of the running program; the active one is shown.
class ApplicationProjects : public IPaneProjects {
public:
    CCanOpen3Model* ActiveModel() const override
    {
        // With no active document there is no model, and callers get null.
        CCanOpen4Doc* doc = CCanOpen4Doc::GetActiveDoc();
        return doc != nullptr ? doc->GetModel() : nullptr;
    }
    bool IsHeldByOpenProject(const void* device) const override
    {
        CCanOpen4App* app = CCanOpen4App::Instance();
        return app != nullptr && app->FindDocumentHolding(device) != nullptr;
    }
};

}  // namespace

ProjectPaneBase::ProjectPaneBase(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(20, 16));
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setItemDelegate(new StateImageDelegate(this));
}

ProjectPaneBase::~ProjectPaneBase()
{
    // The manager of the running program outlives its windows; a pane of a
    // program already gone has nothing left to leave.
    CCanOpen4App* app = CCanOpen4App::Instance();
    // The pane leaves only the manager it subscribed to, and only while that manager still belongs
    // to the running application.
    if (m_notifyMngr != nullptr && app != nullptr && &app->GetNotifyMngr() == m_notifyMngr)
        m_notifyMngr->Unsubscribe(this);
}

void ProjectPaneBase::Create()
{
    m_style = GetTreeStyle();
    // The default style has both button bits, so roots are decorated. It has TVS_DISABLEDRAGDROP,
    // so dragging is off. It has WS_TABSTOP, so focus is StrongFocus. It lacks TVS_EDITLABELS, so
    // no edit triggers are set.
    setRootIsDecorated((m_style & (TVS_HASBUTTONS | TVS_LINESATROOT)) != 0);
    setDragEnabled((m_style & TVS_DISABLEDRAGDROP) == 0);
    setFocusPolicy((m_style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    setEditTriggers((m_style & TVS_EDITLABELS) != 0 ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                                     : QAbstractItemView::NoEditTriggers);
}

void ProjectPaneBase::OnInitialUpdate()
{
    SetupImageList();
    if (CCanOpen4App* app = CCanOpen4App::Instance()) {
        QSNotifyMngr& notify = app->GetNotifyMngr();
        m_notifyMngr = &notify;
        // Three subscriptions are made; the single Unsubscribe(this) in the destructor ends them
        // all.
        notify.Subscribe(NOTIFY_UNUSED, this);
        notify.Subscribe(NOTIFY_DEVICE_DELETED, this);
        notify.Subscribe(NOTIFY_DEVICE_SELECTED, this);
    }
}

void ProjectPaneBase::SetupImageList()
{
    m_imageList.clear();
    m_overlays.clear();
    // The cache is keyed by image index, so it is emptied whenever the indices are rebuilt.
    m_iconCache.clear();
    const QPixmap strip = AppBitmap(kImageStrip, QSize(20 * kStripImages, 16));
    for (int i = 0; i < kStripImages; ++i)
        m_imageList.push_back(strip.isNull() ? QIcon() : QIcon(strip.copy(i * 20, 0, 20, 16)));
    firstImage = 0;
    secondImage = firstImage + 1;
    thirdImage = firstImage + 2;
    // The overlay icon is appended after the strip (index 6 on a fresh list) and registered as
    // overlay overlayNumber.
    SetOverlayImage(AddImage(AppIcon(kReadOnlyOverlay)), overlayNumber);
}

DWORD ProjectPaneBase::GetTreeStyle() const
{
    return WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP;
}

std::intptr_t ProjectPaneBase::OnPdoConnectionChanged(std::uintptr_t, CCanPdo*) { return 0; }

int ProjectPaneBase::OnNotify(int, CObject*) { return 0; }

std::intptr_t ProjectPaneBase::OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (msg) {
    case WM_RESET_PANES:
        clear();
        viewport()->update();
        return 0;
    case WM_PDO_CONNECTION_CHANGED:
        return OnPdoConnectionChanged(wParam, reinterpret_cast<CCanPdo*>(lParam));
    default:
        return 0;
    }
}

int ProjectPaneBase::AddImage(const QIcon& icon)
{
    m_imageList.push_back(icon);
    return static_cast<int>(m_imageList.size()) - 1;
}

void ProjectPaneBase::SetOverlayImage(int image, int overlay)
{
    // Overlay numbers below 1 are ignored. Growing the vector fills gaps with -1, meaning no
    // image: overlay 3 on an empty vector gives [-1, -1, image].
    if (overlay < 1) return;
    if (m_overlays.size() < overlay) m_overlays.resize(overlay, -1);
    m_overlays[overlay - 1] = image;
}

QIcon ProjectPaneBase::ImageWithOverlay(int image, int overlay) const
{
    if (overlay > 0) {
        // The key packs the image into the low 16 bits and the overlay above them, so image 2 with
        // overlay 1 gives 0x10002. Being const, this method only reads the cache; SetImage fills
        // it.
        auto cached = m_iconCache.constFind(image | (overlay << 16));
        if (cached != m_iconCache.constEnd()) return *cached;
    }
    if (image < 0 || image >= m_imageList.size()) return QIcon();
    // An unknown or unregistered overlay falls back to the plain image.
    if (overlay < 1 || overlay > m_overlays.size() || m_overlays[overlay - 1] < 0) return m_imageList[image];
    // The overlay is painted at the top-left over a copy of the base at the tree's icon size.
    QPixmap base = m_imageList[image].pixmap(iconSize());
    const QPixmap mark = m_imageList[m_overlays[overlay - 1]].pixmap(iconSize());
    QPainter painter(&base);
    painter.drawPixmap(0, 0, mark);
    painter.end();
    return QIcon(base);
}

IPaneProjects& ProjectPaneBase::Projects()
{
    // A non-null set from GetPaneProjects takes precedence; otherwise the function-local static
    // serves every caller.
    static ApplicationProjects application;
    IPaneProjects* set = GetPaneProjects();
    return set != nullptr ? *set : application;
}

PaneItemKind ProjectPaneBase::KindOf(const QTreeWidgetItem* item)
{
    // An item without KindRole reads back 0 and is cast to the PaneItemKind with value 0.
    return item != nullptr ? static_cast<PaneItemKind>(item->data(0, KindRole).toInt()) : PaneItemKind::None;
}

const void* ProjectPaneBase::ObjectOf(const QTreeWidgetItem* item)
{
    // Addresses are stored as quintptr and only converted back for comparison.
    return item != nullptr ? reinterpret_cast<const void*>(item->data(0, ObjectRole).value<quintptr>()) : nullptr;
}

const void* ProjectPaneBase::DeviceOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? reinterpret_cast<const void*>(item->data(0, DeviceRole).value<quintptr>()) : nullptr;
}

DWORD ProjectPaneBase::KeyOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? item->data(0, KeyRole).toUInt() : 0;
}

int ProjectPaneBase::StateOf(const QTreeWidgetItem* item) { return item != nullptr ? item->data(0, StateRole).toInt() : 0; }

int ProjectPaneBase::ImageOf(const QTreeWidgetItem* item) { return item != nullptr ? item->data(0, ImageRole).toInt() : 0; }

int ProjectPaneBase::OverlayOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? item->data(0, OverlayRole).toInt() : 0;
}

void ProjectPaneBase::SetState(QTreeWidgetItem* item, int state) const
{
    if (item == nullptr) return;
    // A non-positive state removes the role, so the delegate neither draws an image nor widens the
    // row.
    if (state > 0)
        item->setData(0, StateRole, state);
    else
        item->setData(0, StateRole, QVariant());
}

void ProjectPaneBase::SetImage(QTreeWidgetItem* item, int image, int overlay)
{
    item->setData(0, ImageRole, image);
    item->setData(0, OverlayRole, overlay);
    const QIcon icon = ImageWithOverlay(image, overlay);
    // Only overlaid icons are cached; plain images are already in m_imageList.
    if (overlay > 0) m_iconCache.insert(image | (overlay << 16), icon);
    item->setIcon(0, icon);
}

QTreeWidgetItem* ProjectPaneBase::MakeItem(const PaneNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList(ToDisplayText(node.text)));
    item->setData(0, KindRole, static_cast<int>(node.kind));
    if (node.object != nullptr) item->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.object)));
    if (node.device != nullptr) item->setData(0, DeviceRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.device)));
    // PDO and COB-ID items keep even key 0, since 0 is a valid key for them; other items omit it
    // and read back 0 anyway.
    if (node.key != 0 || node.kind == PaneItemKind::Pdo || node.kind == PaneItemKind::CobId)
        item->setData(0, KeyRole, static_cast<uint>(node.key));
    SetImage(item, node.image, node.overlay);
    SetState(item, node.state);
    // Items become editable only when the style has TVS_EDITLABELS; the default style does not.
    if ((m_style & TVS_EDITLABELS) != 0) item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!node.children.empty()) {
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<qsizetype>(node.children.size()));
        // Children are built recursively, so the whole subtree of node is created before anything
        // is added.
        for (const PaneNode& child : node.children) children.push_back(MakeItem(child));
        item->addChildren(children);
    }
    return item;
}

void ProjectPaneBase::ReplaceChildren(QTreeWidgetItem* item, const PaneNode& fresh)
{
    // Only the child count, texts and overlays are compared. When they all match, the existing
    // children and their expansion state stay untouched.
    bool same = item->childCount() == static_cast<int>(fresh.children.size());
    for (int i = 0; same && i < item->childCount(); ++i)
        same = item->child(i)->text(0) == ToDisplayText(fresh.children[i].text) &&
               OverlayOf(item->child(i)) == fresh.children[i].overlay;
    if (same) return;
    // The old children are detached and then deleted before the new ones are added.
    qDeleteAll(item->takeChildren());
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(fresh.children.size()));
    for (const PaneNode& child : fresh.children) children.push_back(MakeItem(child));
    item->addChildren(children);
}

QRect ProjectPaneBase::StateImageRect(const QTreeWidgetItem* item) const
{
    if (item == nullptr || StateOf(item) <= 0) return QRect();
    const QRect row = visualItemRect(item);
    // Uses the same geometry as the delegate, so hit testing matches what is drawn.
    return QRect(row.left(), row.top() + (row.height() - kStateImageSize) / 2, kStateImageSize, kStateImageSize);
}

bool ProjectPaneBase::HitsStateImage(const QTreeWidgetItem* item, const QPoint& point) const
{
    const QRect box = StateImageRect(item);
    return !box.isEmpty() && box.contains(point);
}

void ProjectPaneBase::SortChildren(QTreeWidgetItem* parent,
                                   const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less)
{
    // Taking items out can clear the current item, so it is remembered and restored only if it is
    // back in this tree.
    const bool wasCurrent = currentItem() != nullptr;
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> items;
    if (parent != nullptr) {
        items = parent->takeChildren();
    } else {
        // Top-level items are taken from index 0 until none remain, keeping their order.
        items.reserve(topLevelItemCount());
        while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(0));
    }
    // stable_sort keeps items that compare equal in their previous order.
    std::stable_sort(items.begin(), items.end(), less);
    if (parent != nullptr)
        parent->addChildren(items);
    else
        addTopLevelItems(items);
    if (wasCurrent && current != nullptr && current->treeWidget() == this) setCurrentItem(current);
}

QTreeWidgetItem* ProjectPaneBase::FindPdoChild(QTreeWidgetItem* parent, const void* pdo)
{
    if (parent == nullptr) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (KindOf(child) == PaneItemKind::Pdo && ObjectOf(child) == pdo) return child;
    }
    return nullptr;
}

void ProjectPaneBase::RefreshPdoChildren(QTreeWidgetItem* parent, const CCanDevice& device,
                                         const std::function<PaneNode(const CCanPdo&, PdoKey)>& build)
{
    if (parent == nullptr) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        // Items of other kinds or of other devices are skipped.
        if (KindOf(child) != PaneItemKind::Pdo || DeviceOf(child) != &device) continue;
        const CCanPdo* pdo = device.FindPdoByKey(KeyOf(child));
        // Skips the item when its key no longer finds a PDO, or finds one at a different address
        // than the item stored.
        if (pdo == nullptr || pdo != ObjectOf(child)) continue;
        ReplaceChildren(child, build(*pdo, KeyOf(child)));
    }
}

CCanPdo* ProjectPaneBase::ConfirmDisconnect(const QTreeWidgetItem* pdoItem, const std::string& shown)
{
    constexpr UINT kDisconnectQuestion = 143;
    const void* device = DeviceOf(pdoItem);
    const PdoKey key = KeyOf(pdoItem);
    const void* object = ObjectOf(pdoItem);
    // The item's values are copied first, because the modal question below may delete the item.
    CCanPdo* pdo = ResolvePdo(Projects().ActiveModel(), device, key, object);
    if (!CanDisconnect(pdo)) return nullptr;
    // Without the question string the PDO is returned without asking.
    if (!HasStringId(kDisconnectQuestion)) return pdo;
    std::string question = LoadStringById(kDisconnectQuestion);
    // Only the first "%s" is replaced: "Disconnect %s?" with shown "TPDO1" becomes "Disconnect
    // TPDO1?".
    if (const std::size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, shown);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return nullptr;
    // The PDO is resolved again from the copied values, since the model may have changed while the
    // box was open.
    pdo = ResolvePdo(Projects().ActiveModel(), device, key, object);
    return CanDisconnect(pdo) ? pdo : nullptr;
}

bool ProjectPaneBase::CanDisconnect(const CCanPdo* pdo)
{
    return pdo != nullptr && pdo->IsConnected() && pdo->GetDevice() != nullptr && pdo->GetDevice()->GetModel() != nullptr;
}

bool ProjectPaneBase::TextLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b)
{
    // The comparison ignores case, so "abc" sorts before "ABD".
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
}

void ProjectPaneBase::SetupStateImages()
{
    m_stateImages.clear();
    const QPixmap strip = AppBitmap("CHKBOXS");
    // The strip is cut into 16-pixel squares from the left; a 64-pixel strip gives 4 images, and a
    // remainder narrower than 16 is dropped.
    for (int x = 0; x + kStateImageSize <= strip.width(); x += kStateImageSize)
        m_stateImages.push_back(strip.copy(x, 0, kStateImageSize, kStateImageSize));
}

void ProjectPaneBase::OnStateImageClicked(QTreeWidgetItem*) {}

bool ProjectPaneBase::OnStateImage(const QMouseEvent* event) const
{
    const QPoint at = event->position().toPoint();
    // Other buttons never count. A point over no item gives an empty rectangle, and so false.
    return event->button() == Qt::LeftButton && HitsStateImage(itemAt(at), at);
}

// A press or double click on a state image neither selects nor starts an
// edit; the release decides.
void ProjectPaneBase::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps the base class from selecting the item or starting an edit.
    if (OnStateImage(event))
        event->accept();
    else
        QTreeWidget::mousePressEvent(event);
}

void ProjectPaneBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (!OnStateImage(event)) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The item is looked up again at the release point, which OnStateImage has just checked.
    OnStateImageClicked(itemAt(event->position().toPoint()));
}

void ProjectPaneBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnStateImage(event))
        event->accept();
    else
        QTreeWidget::mouseDoubleClickEvent(event);
}
