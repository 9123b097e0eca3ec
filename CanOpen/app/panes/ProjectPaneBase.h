#pragma once
// Common base of the three trees of the "Project Workspace" pane: a tree
// that empties itself on WM_RESET_PANES, passes WM_PDO_CONNECTION_CHANGED to
// a virtual operation, shares one image list, and subscribes to the
// program's device notifications (and leaves them when destroyed).
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <QVector>
#include <functional>

#include "AppMessageTarget.h"
#include "PaneTree.h"
#include "QSINotifyTarget.h"
#include "WinTypes.h"

class CCanPdo;
class QSNotifyMngr;

class ProjectPaneBase : public QTreeWidget, public AppMessageTarget, public QSINotifyTarget {
    Q_OBJECT
public:
    // Window style bits of the tree (buttons, lines, lines at root, no drag
    // and drop, tab stop, child).
    static constexpr DWORD TVS_HASBUTTONS = 0x0001;
    static constexpr DWORD TVS_HASLINES = 0x0002;
    static constexpr DWORD TVS_LINESATROOT = 0x0004;
    static constexpr DWORD TVS_EDITLABELS = 0x0008;
    static constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
    static constexpr DWORD WS_TABSTOP = 0x00010000;
    static constexpr DWORD WS_CHILD = 0x40000000;

    explicit ProjectPaneBase(QWidget* parent = nullptr);
    ~ProjectPaneBase() override;

    // Applies the style of GetTreeStyle; called once, right after construction.
    void Create();
    // Builds the images and subscribes to the notifications; called once the
    // pane is in place.
    virtual void OnInitialUpdate();

    virtual void SetupImageList();
    virtual DWORD GetTreeStyle() const;
    virtual std::intptr_t OnPdoConnectionChanged(std::uintptr_t connected, CCanPdo* pdo);

    int OnNotify(int id, CObject* object) override;
    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // What an item keeps: its kind, the address of what it shows (compared,
    // never used unresolved), for PDO items the device and the PDO key, for
    // connection nodes the COB-ID key.
    enum ItemRole {
        KindRole = Qt::UserRole + 1,
        ObjectRole,
        DeviceRole,
        KeyRole,
        ImageRole,
        OverlayRole,
        StateRole,
    };
    static PaneItemKind KindOf(const QTreeWidgetItem* item);
    static const void* ObjectOf(const QTreeWidgetItem* item);
    static const void* DeviceOf(const QTreeWidgetItem* item);
    static DWORD KeyOf(const QTreeWidgetItem* item);
    static int StateOf(const QTreeWidgetItem* item);
    static int ImageOf(const QTreeWidgetItem* item);
    static int OverlayOf(const QTreeWidgetItem* item);
    void SetState(QTreeWidgetItem* item, int state) const;
    void SetImage(QTreeWidgetItem* item, int image, int overlay);

    // A new item (with its subtree) showing node; not yet in the tree.
    QTreeWidgetItem* MakeItem(const PaneNode& node);
    // Gives item the children of fresh when their texts or overlays differ;
    // unchanged children stay, so a repeated message costs little.
    void ReplaceChildren(QTreeWidgetItem* item, const PaneNode& fresh);
    // The state images (1-based: state 1 is the first piece of the strip).
    const QVector<QPixmap>& StateImages() const { return m_stateImages; }
    // Whether point (viewport coordinates) lies on item's state image.
    bool HitsStateImage(const QTreeWidgetItem* item, const QPoint& point) const;
    // The rectangle of item's state image in viewport coordinates (empty
    // when it shows none).
    QRect StateImageRect(const QTreeWidgetItem* item) const;

    // Orders the children of parent (the top level when null) by less; only
    // that one level moves, with their subtrees.
    void SortChildren(QTreeWidgetItem* parent, const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less);
    // The PDO item of pdo (compared by address) among parent's children, or
    // null.
    static QTreeWidgetItem* FindPdoChild(QTreeWidgetItem* parent, const void* pdo);
    // Rebuilds the lines under every PDO item among parent's children that
    // still names a PDO of device: a connection change rewrites mappings of
    // the device's other PDOs without announcing them.
    void RefreshPdoChildren(QTreeWidgetItem* parent, const CCanDevice& device,
                            const std::function<PaneNode(const CCanPdo&, PdoKey)>& build);
    // The PDO of pdoItem when the user confirms its disconnection (the
    // question names shown); it is found from the item's keys before the
    // question and again after it, since anything may change meanwhile.
    // Null when declined or when it can no longer be disconnected. pdoItem
    // is not used once the question is asked.
    static CCanPdo* ConfirmDisconnect(const QTreeWidgetItem* pdoItem, const std::string& shown);
    // Whether a click may disconnect pdo: it is connected and its device
    // sits in a network.
    static bool CanDisconnect(const CCanPdo* pdo);
    // Text order of the trees (case-insensitive).
    static bool TextLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b);

    // The projects the pane shows (the application's unless a test set its
    // own).
    static IPaneProjects& Projects();

    // The images of the tree: the six images of the strip (firstImage ..
    // firstImage + 5), then the overlay images and whatever a subclass adds.
    const QVector<QIcon>& Images() const { return m_imageList; }
    int AddImage(const QIcon& icon);
    // Registers image index as overlay number (1-based).
    void SetOverlayImage(int image, int overlay);
    // image with overlay drawn over it (overlay 0: the image alone).
    QIcon ImageWithOverlay(int image, int overlay) const;

protected:
    // Loads the check-box strip as the tree's state images.
    void SetupStateImages();
    // A click on the state image of an item; the base does nothing.
    virtual void OnStateImageClicked(QTreeWidgetItem* item);
    // Whether event is a left button on an item's state image.
    bool OnStateImage(const QMouseEvent* event) const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    QVector<QIcon> m_imageList;
    QVector<QPixmap> m_stateImages;
    QHash<int, QIcon> m_iconCache;  // image | overlay << 16
    QVector<int> m_overlays;  // image index of overlay 1, 2, ...
    int firstImage = 0;
    int secondImage = 1;
    int thirdImage = 2;
    int overlayNumber = 1;
    DWORD m_style = 0;
    // Where the pane subscribed; it leaves when it is destroyed.
    QSNotifyMngr* m_notifyMngr = nullptr;
};
