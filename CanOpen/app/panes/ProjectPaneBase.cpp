#include "ProjectPaneBase.h"

#include <QPainter>

#include "AppResources.h"
#include "CanOpen4App.h"
#include "QSNotifyMngr.h"

namespace {
constexpr UINT kImageStrip = 186;  // six 20 x 16 images
constexpr int kStripImages = 6;
constexpr UINT kReadOnlyOverlay = 148;
}  // namespace

ProjectPaneBase::ProjectPaneBase(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(20, 16));
}

ProjectPaneBase::~ProjectPaneBase() = default;

void ProjectPaneBase::Create()
{
    m_style = GetTreeStyle();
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
        notify.Subscribe(NOTIFY_UNUSED, this);
        notify.Subscribe(NOTIFY_DEVICE_DELETED, this);
        notify.Subscribe(NOTIFY_DEVICE_SELECTED, this);
    }
}

void ProjectPaneBase::SetupImageList()
{
    m_imageList.clear();
    m_overlays.clear();
    const QPixmap strip = AppBitmap(kImageStrip, QSize(20 * kStripImages, 16));
    for (int i = 0; i < kStripImages; ++i)
        m_imageList.push_back(strip.isNull() ? QIcon() : QIcon(strip.copy(i * 20, 0, 20, 16)));
    firstImage = 0;
    secondImage = firstImage + 1;
    thirdImage = firstImage + 2;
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
    if (overlay < 1) return;
    if (m_overlays.size() < overlay) m_overlays.resize(overlay, -1);
    m_overlays[overlay - 1] = image;
}

QIcon ProjectPaneBase::ImageWithOverlay(int image, int overlay) const
{
    if (image < 0 || image >= m_imageList.size()) return QIcon();
    if (overlay < 1 || overlay > m_overlays.size() || m_overlays[overlay - 1] < 0) return m_imageList[image];
    QPixmap base = m_imageList[image].pixmap(iconSize());
    const QPixmap mark = m_imageList[m_overlays[overlay - 1]].pixmap(iconSize());
    QPainter painter(&base);
    painter.drawPixmap(0, 0, mark);
    painter.end();
    return QIcon(base);
}
