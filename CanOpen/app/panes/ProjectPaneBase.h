#pragma once
// Common base of the three trees of the "Project Workspace" pane: a tree
// that empties itself on WM_RESET_PANES, passes WM_PDO_CONNECTION_CHANGED to
// a virtual operation, shares one image list, and subscribes to the
// program's device notifications.
#include <QIcon>
#include <QTreeWidget>
#include <QVector>

#include "AppMessageTarget.h"
#include "QSINotifyTarget.h"
#include "WinTypes.h"

class CCanPdo;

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

    // The images of the tree: the six images of the strip (firstImage ..
    // firstImage + 5), then the overlay images and whatever a subclass adds.
    const QVector<QIcon>& Images() const { return m_imageList; }
    int AddImage(const QIcon& icon);
    // Registers image index as overlay number (1-based).
    void SetOverlayImage(int image, int overlay);
    // image with overlay drawn over it (overlay 0: the image alone).
    QIcon ImageWithOverlay(int image, int overlay) const;

protected:
    QVector<QIcon> m_imageList;
    QVector<int> m_overlays;  // image index of overlay 1, 2, ...
    int firstImage = 0;
    int secondImage = 1;
    int thirdImage = 2;
    int overlayNumber = 1;
    DWORD m_style = 0;
};
