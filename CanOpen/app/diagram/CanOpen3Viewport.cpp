/*
 * Implements a scroll area that owns the controller for its current model and keeps the
 * controller's DiagramTransform (scroll, zoom, client size) in step with the Qt scroll bars. It
 * paints through DiagramPainter and turns Qt mouse and wheel events into controller calls. A model
 * update only marks the extent dirty; the next paint recomputes it through SyncScrollBars. While
 * SyncScrollBars sets bar values, m_syncing keeps scrollContentsBy from writing them back into the
 * transform.
 */
#include "CanOpen3Viewport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "CanOpen3Controller.h"
#include "CanOpen3Model.h"
#include "LogView.h"

namespace {

// Maps Qt buttons and modifiers to MK_* flags; the middle button and Alt are dropped. For example,
// the left button held with Ctrl gives MK_LBUTTON | MK_CONTROL.
UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Events must not let an exception out into Qt; a failure is logged and the
// event counts as not handled.
template <typename F>
void Guarded(F&& f)
{
    // Only std::exception is caught and logged; other exception types are not handled here.
    try {
        f();
    } catch (const std::exception& e) {
        GetLogView().AddEntry(std::string("Diagram: ") + e.what(), "", 0);
    }
}

}  // namespace

CCanOpen3Viewport::CCanOpen3Viewport(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One arrow click on a scroll bar moves by the transform's line step.
    horizontalScrollBar()->setSingleStep(DiagramTransform::LINE_STEP);
    verticalScrollBar()->setSingleStep(DiagramTransform::LINE_STEP);
    // The viewport paints every pixel itself: no erase, no flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Mouse tracking passes moves without a pressed button to the controller too.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
}

CCanOpen3Viewport::~CCanOpen3Viewport()
{
    // The model lives on in the document; its listener must not call a
    // viewport that is gone.
    if (m_model != nullptr) m_model->SetUpdateListener({});
}

void CCanOpen3Viewport::SetModel(CCanOpen3Model* model)
{
    // The old model stops calling back before it is dropped.
    if (m_model != nullptr) m_model->SetUpdateListener({});
    // The old controller is destroyed here, so anyone holding its pointer must have dropped it
    // before this call.
    m_controller.reset();
    m_model = model;
    if (m_model == nullptr) return;
    m_controller = std::make_unique<CCanOpen3Controller>(m_model);
    // The listener captures this; the destructor clears it for that reason.
    m_model->SetUpdateListener([this](DiagramComponent*) { OnModelUpdate(); });
    // The extent is marked dirty so the scroll ranges reflect the new model.
    m_extentDirty = true;
    SyncScrollBars();
    viewport()->update();
}

void CCanOpen3Viewport::OnModelUpdate()
{
    // Many updates arrive in one turn (a group layout); the extent is
    // worked out once, before the next paint.
    m_extentDirty = true;
    viewport()->update();
}

void CCanOpen3Viewport::SyncScrollBars()
{
    // The guard keeps a nested call, made while the bars are being set, from running a second
    // sync.
    if (m_controller == nullptr || m_syncing) return;
    m_syncing = true;
    DiagramTransform& t = m_controller->GetTransform();
    t.clientWidth = viewport()->width();
    t.clientHeight = viewport()->height();
    const DiagramRect extent = m_controller->GetExtent();
    // The scroll position is clamped into the extent before the ranges are built from it.
    t.ClampScroll(extent);
    // A zero-size viewport still gets a page step of 1.
    horizontalScrollBar()->setPageStep(std::max(1, t.clientWidth));
    verticalScrollBar()->setPageStep(std::max(1, t.clientHeight));
    horizontalScrollBar()->setRange(0, t.MaxScrollX(extent));
    verticalScrollBar()->setRange(0, t.MaxScrollY(extent));
    // The values are set after the ranges, so the old ranges cannot cut them off.
    horizontalScrollBar()->setValue(t.scrollX);
    verticalScrollBar()->setValue(t.scrollY);
    m_extentDirty = false;
    m_syncing = false;
}

void CCanOpen3Viewport::scrollContentsBy(int, int)
{
    // During a sync the transform is the source, so bar changes are ignored. Otherwise the bars'
    // absolute values are copied into the transform, and Qt's dx and dy are not used.
    if (m_controller == nullptr || m_syncing) return;
    DiagramTransform& t = m_controller->GetTransform();
    t.scrollX = horizontalScrollBar()->value();
    t.scrollY = verticalScrollBar()->value();
    viewport()->update();
}

void CCanOpen3Viewport::PaintDiagram(QPainter& painter, const QRect& clip)
{
    // Without a model or a controller, the area is simply filled white.
    if (m_model == nullptr || m_controller == nullptr) {
        painter.fillRect(clip, Qt::white);
        return;
    }
    m_painter.Paint(painter, *m_model, m_controller->GetTransform(), m_controller.get(), clip);
}

void CCanOpen3Viewport::PaintWhole(QPainter& painter, const QRect& target)
{
    // The used bounds, widened by FIT_MARGIN, are scaled by the smaller of the two ratios so both
    // sides fit. For example, 400×200 into 800×800 gives min(2, 4) = 2, and scrollX = left×2 −
    // target.left puts the diagram's left edge at the target's left.
    if (m_model == nullptr || m_controller == nullptr || target.isEmpty()) return;
    DiagramRect used = m_controller->GetComponentsBounds();
    if (used.IsEmpty()) return;
    used = used.Inflated(DiagramController::FIT_MARGIN);
    // A fresh transform leaves the controller's on-screen scroll and zoom untouched.
    DiagramTransform t;
    t.zoom = std::min(double(target.width()) / used.Width(), double(target.height()) / used.Height());
    t.scrollX = static_cast<int>(used.left * t.zoom) - target.left();
    t.scrollY = static_cast<int>(used.top * t.zoom) - target.top();
    t.clientWidth = target.width();
    t.clientHeight = target.height();
    // The null controller means no selection handles or rubber band are drawn.
    m_painter.Paint(painter, *m_model, t, nullptr, target);
}

void CCanOpen3Viewport::paintEvent(QPaintEvent* event)
{
    // This is where a dirty extent, marked by model updates, is finally recomputed.
    if (m_extentDirty) SyncScrollBars();
    QPainter painter(viewport());
    PaintDiagram(painter, event->rect());
}

void CCanOpen3Viewport::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SyncScrollBars();
}

void CCanOpen3Viewport::UpdateCursor()
{
    if (m_controller == nullptr) return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The cross cursor shows while inserting, the open hand with the pan tool, and the arrow
    // otherwise.
    if (m_controller->IsInserting())
        shape = Qt::CrossCursor;
    else if (m_controller->GetTool() == DiagramController::Tool::Pan)
        shape = Qt::OpenHandCursor;
    viewport()->setCursor(shape);
}

void CCanOpen3Viewport::mousePressEvent(QMouseEvent* event)
{
    if (m_controller == nullptr) return;
    const QPoint p = event->position().toPoint();
    const UINT flags = KeyFlags(event->buttons(), event->modifiers());
    Guarded([&] {
        // Only left and right presses reach the controller.
        if (event->button() == Qt::LeftButton)
            m_controller->OnLButtonDown(p.x(), p.y(), flags);
        else if (event->button() == Qt::RightButton)
            m_controller->OnRButtonDown(p.x(), p.y(), flags);
    });
    // The scroll bars, cursor and repaint are handled even when the controller threw.
    SyncScrollBars();
    UpdateCursor();
    viewport()->update();
}

void CCanOpen3Viewport::mouseMoveEvent(QMouseEvent* event)
{
    if (m_controller == nullptr) return;
    const QPoint p = event->position().toPoint();
    Guarded([&] { m_controller->OnMouseMove(p.x(), p.y(), KeyFlags(event->buttons(), event->modifiers())); });
    // During a pan drag the scroll position changes, so only then are the bars synced.
    if (m_controller->GetDrag() == DiagramController::Drag::Pan) SyncScrollBars();
}

void CCanOpen3Viewport::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_controller == nullptr) return;
    const QPoint p = event->position().toPoint();
    const UINT flags = KeyFlags(event->buttons(), event->modifiers());
    bool menu = false;
    Guarded([&] {
        if (event->button() == Qt::LeftButton) {
            m_controller->OnLButtonUp(p.x(), p.y(), flags);
        } else if (event->button() == Qt::RightButton) {
            // The tool is read before OnRButtonUp runs, so the menu decision uses the tool the
            // click happened under.
            const bool selectTool = m_controller->GetTool() == DiagramController::Tool::Select;
            m_controller->OnRButtonUp(p.x(), p.y(), flags);
            // A right click that cancelled an insert shows no menu.
            menu = selectTool && !m_controller->LastRightClickCancelledInsert();
        }
    });
    SyncScrollBars();
    UpdateCursor();
    viewport()->update();
    // The menu signal is emitted after the repaint and outside Guarded, at the release point in
    // global coordinates.
    if (menu) emit contextMenuWanted(viewport()->mapToGlobal(p));
}

void CCanOpen3Viewport::wheelEvent(QWheelEvent* event)
{
    if (m_controller == nullptr) return;
    // When only the horizontal bar is visible, the transform is told that only horizontal
    // scrolling is possible.
    const bool onlyHorizontal = horizontalScrollBar()->isVisible() && !verticalScrollBar()->isVisible();
    // The vertical wheel delta wins; the horizontal delta is used only when the vertical one is 0.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    m_controller->GetTransform().Wheel(delta, (event->modifiers() & Qt::ControlModifier) != 0, onlyHorizontal,
                                       m_controller->GetExtent());
    SyncScrollBars();
    viewport()->update();
    // The event is accepted, so it is not passed to parent widgets.
    event->accept();
}
