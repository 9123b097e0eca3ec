/*
 * Implements the navigator, a tool window showing the whole matrix scaled down, with a red frame
 * over the part visible in the owner's viewport; dragging the frame scrolls the owner. CNavWnd
 * reads the owner's client size, scroll position and table rectangles into m_geometry. When the
 * overview size changes, CNavWnd emits fitRequested, and CNavigator resizes to fit. CNavigator
 * folds refresh requests into one per event-loop turn. While it is shown, a timer switches its
 * opacity to kHoverAlpha when the cursor enters and back to the configured transparency outside.
 * Closing only hides it.
 */
#include "Navigator.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include "QSTable.h"

// ---------------------------------------------------------------- overview

CNavWnd::CNavWnd(INavigatorOwner* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.SetDoubleBuffered(true);
    // The background is white, matching the fill in paintEvent.
    m_surface.SetBkColor(MakeRgb(255, 255, 255));
}

void CNavWnd::Refresh(QSize frameSize)
{
    if (m_owner == nullptr) return;
    const QSize client = m_owner->NavClientSize();
    const QPoint scroll = m_owner->NavScrollPosition();
    QSTable& table = m_owner->NavTable();
    const TSize before = m_geometry.overview;
    m_geometry.Refresh({client.width(), client.height()}, {frameSize.width(), frameSize.height()},
                       table.GetTableRect(), table.GetDataRect(), {scroll.x(), scroll.y()});
    // A fit is requested when the overview size changed, or when the widget's size no longer
    // matches it.
    if (!(m_geometry.overview == before) || size() != QSize(m_geometry.overview.cx, m_geometry.overview.cy))
        emit fitRequested(QSize(m_geometry.overview.cx, m_geometry.overview.cy));
    // A repaint always follows, so the frame moves with each scroll.
    update();
}

void CNavWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Until the geometry has a positive size and the table is non-empty, only the white fill
    // shows.
    if (m_owner == nullptr || m_geometry.overview.cx <= 0 || m_geometry.overview.cy <= 0) return;
    QSTable& table = m_owner->NavTable();
    const TRect tableRect = table.GetTableRect();
    if (tableRect.IsEmpty()) return;
    // The table is drawn scaled into a buffer of the overview's size, never
    // 1:1: a large matrix would need gigabytes.
    m_surface.SetLogicalRect(tableRect);
    m_surface.SetDeviceRect({0, 0, m_geometry.overview.cx, m_geometry.overview.cy});
    m_surface.SetStretchRect({0, 0, m_geometry.overview.cx, m_geometry.overview.cy});
    m_surface.SetTargetDC(&painter);
    // The scaled table is redrawn into the buffer only when the buffer is new or the table
    // rectangle changed. Otherwise the cached buffer is presented, so a scroll redraws just the
    // frame. m_drawn counts the redraws.
    if (m_surface.IsBufferNew() || !(m_drawnTable == tableRect)) {
        m_surface.FillBackground();
        m_surface.SelectPen(MakeRgb(128, 128, 128), 1, PenStyle::Dot);
        table.DrawOverview(m_surface);
        m_surface.RestoreGdiObjects();
        m_surface.SetBufferNew(false);
        m_drawnTable = tableRect;
        ++m_drawn;
    }
    m_surface.Present();
    m_surface.SetTargetDC(nullptr);
    const TRect f = m_geometry.frame;
    QPen pen(QColor(180, 0, 0));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(f.left, f.top, f.Width(), f.Height()));
}

void CNavWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A drag starts only with the left button, at a point that PressStartsDrag accepts.
    if (event->button() != Qt::LeftButton || m_owner == nullptr || !m_geometry.PressStartsDrag({p.x(), p.y()})) return;
    m_dragging = true;
    m_dragStart = p;
}

void CNavWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || m_owner == nullptr) return;
    const QPoint p = event->position().toPoint();
    // Each move turns the pixel delta since the previous event into a scroll of the owner. The
    // start point then advances, so deltas do not add up twice.
    const TPoint scroll = m_geometry.ScrollForDrag({p.x() - m_dragStart.x(), p.y() - m_dragStart.y()});
    m_dragStart = p;
    m_owner->NavScrollBy(scroll.x, scroll.y);
    m_owner->NavRepaint();
}

void CNavWnd::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

// ---------------------------------------------------------------- window

CNavigator::CNavigator(INavigatorOwner* owner, QWidget* parent) : QDialog(parent), m_owner(owner)
{
    setWindowTitle(QStringLiteral("Navigator"));
    // A tool window with a title and a close box only.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_overview = new CNavWnd(owner, this);
    m_overview->move(0, 0);
    connect(m_overview, &CNavWnd::fitRequested, this, [this](QSize size) { Fit(size); });
    m_fader.Attach(this);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CNavigator::Tick);
    // The navigator starts hidden; the view's navigator command toggles it.
    hide();
}

int CNavigator::ConfiguredAlpha()
{
    const QSettings settings(QStringLiteral("TARN"), QStringLiteral("Dorvane"));
    // An unset value reads as 80 before TransparencyFromSetting converts it.
    return TransparencyFromSetting(settings.value(QLatin1String(kTransparencyKey), 80).toInt());
}

void CNavigator::PostRefresh()
{
    // Many posts in one turn lead to a single RefreshNow.
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        RefreshNow();
    });
}

void CNavigator::RefreshNow()
{
    // The window's frame size minus the overview's size is the space taken by the title bar and
    // borders, clamped at zero. A 220x260 frame around a 200x200 overview gives 20x60.
    const QSize frame = frameGeometry().size() - m_overview->size();
    m_overview->Refresh(QSize(std::max(0, frame.width()), std::max(0, frame.height())));
}

void CNavigator::Fit(QSize overview)
{
    // An empty size is ignored, so the window never collapses to nothing.
    if (overview.isEmpty()) return;
    m_overview->resize(overview);
    resize(overview);
    m_overview->update();
}

void CNavigator::Tick()
{
    const bool inside = frameGeometry().contains(QCursor::pos());
    const bool entered = inside && !m_hovered;
    m_hovered = inside;
    // Outside, the setting is read anew on every tick: a transparency
    // changed on the settings page shows without the mouse passing over.
    if (entered) {
        m_fader.SetAlpha(kHoverAlpha);
    } else if (!inside) {
        const int alpha = ConfiguredAlpha();
        // The fade runs only when the current opacity, scaled to 0..255, differs from the setting.
        // An opacity of 0.8 reads as 204.
        if (qRound(windowOpacity() * 255) != alpha) m_fader.SetAlpha(alpha);
    }
}

void CNavigator::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Resetting the mark makes a cursor already inside count as entering on the first tick.
    m_hovered = false;
    m_fader.SetAlpha(ConfiguredAlpha());
    // The timer runs only while the navigator is shown; hideEvent stops it.
    m_timer.start();
    // Refreshing at once, not posted, gives the first shown frame the right size.
    RefreshNow();
}

void CNavigator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QDialog::hideEvent(event);
}

void CNavigator::closeEvent(QCloseEvent* event)
{
    // The close box only hides the navigator.
    event->ignore();
    hide();
    if (m_owner != nullptr) m_owner->NavRepaint();
}

// An empty reject keeps the dialog from closing through its reject path.
void CNavigator::reject() {}

void CNavigator::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Return, Enter and Escape are consumed, so QDialog's default-button and reject handling never
    // runs.
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}
