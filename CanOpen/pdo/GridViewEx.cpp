/*
 * Hosts the PDO connection matrix in a scroll area. MatrixArea passes paint, resize, scroll, mouse
 * and key events to CGridViewEx, which keeps the MatrixTable layout, the scroll bars and the
 * QSViewport surface in step. Document hints and commands only mark the layout dirty and queue one
 * deferred relayout. Every paint and input handler first calls EnsureLayoutNow, so hit tests see
 * the current layout and scroll position. A repeating timer shows a header's caption once the
 * cursor rests. Clicks go to the pair editor, and the navigator is asked to refresh after
 * relayouts, scrolls and hot-cell changes.
 */
#include "GridViewEx.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "AppResources.h"
#include "CanOpen3Model.h"
#include "CanOpen4App.h"
#include "CanOpen4Doc.h"
#include "CommandIds.h"
#include "MainFrame.h"
#include "OutputControlBar.h"
#include "PdoTabView.h"

// ---------------------------------------------------------------- area

MatrixArea::MatrixArea(CGridViewEx& view) : QAbstractScrollArea(&view), m_view(view)
{
    // PaintArea fills the whole viewport through FillBackground, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events must arrive with no button held, or hot cells and the hover timer would only
    // work while dragging.
    viewport()->setMouseTracking(true);
    // Strong focus lets the arrow and page keys reach keyPressEvent after a click or a tab.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
}

void MatrixArea::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    m_view.PaintArea(painter);
}

void MatrixArea::resizeEvent(QResizeEvent* event)
{
    // The base class runs first so the viewport already has its new size, which EnsureLayoutNow
    // reads for the scroll ranges and the source rectangle.
    QAbstractScrollArea::resizeEvent(event);
    m_view.EnsureLayoutNow();
}

void MatrixArea::scrollContentsBy(int, int)
{
    // The pixels are not shifted; the whole viewport is repainted, and PaintArea draws at the
    // scroll bars' new values.
    viewport()->update();
    // The navigator's frame marks the visible part of the table, so it must follow every scroll.
    if (CNavigator* navigator = m_view.GetNavigator()) navigator->PostRefresh();
}

void MatrixArea::mouseMoveEvent(QMouseEvent* event) { m_view.OnMouseMove(event->position().toPoint()); }

void MatrixArea::mousePressEvent(QMouseEvent* event)
{
    // Ctrl with the left button toggles a link instead of opening the pair; buttons other than
    // left and right are ignored.
    if (event->button() == Qt::LeftButton)
        m_view.OnLeftDown(event->position().toPoint(), (event->modifiers() & Qt::ControlModifier) != 0);
    else if (event->button() == Qt::RightButton)
        m_view.OnRightDown(event->position().toPoint());
}

void MatrixArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_view.OnLeftDoubleClick(event->position().toPoint());
}

void MatrixArea::keyPressEvent(QKeyEvent* event)
{
    // Keys the view does not handle go to the base class, so its default key handling still
    // applies.
    if (!m_view.OnKey(event->key(), (event->modifiers() & Qt::ControlModifier) != 0))
        QAbstractScrollArea::keyPressEvent(event);
}

void MatrixArea::leaveEvent(QEvent* event)
{
    // Leaving the viewport drops the hot cells and any hover caption.
    m_view.ClearHover();
    QAbstractScrollArea::leaveEvent(event);
}

// ---------------------------------------------------------------- view

CGridViewEx::CGridViewEx(QWidget* parent) : CView(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new MatrixArea(*this);
    layout->addWidget(m_area);
    // The surface draws into an off-screen buffer that Present copies to the painter in one step.
    m_surface.SetDoubleBuffered(true);
    m_collapsedBox = AppBitmap(231, QSize(16, 16));
    m_expandedBox = AppBitmap(230, QSize(16, 16));
    // A bitmap that fails to load leaves the context's image null rather than pointing at an empty
    // pixmap.
    GetCellContext().collapsedImage = m_collapsedBox.isNull() ? nullptr : &m_collapsedBox;
    GetCellContext().expandedImage = m_expandedBox.isNull() ? nullptr : &m_expandedBox;
    // The timer repeats, so OnHoverTick runs every kHoverMs until it is stopped. OnMouseMove
    // restarts it, so the first tick comes kHoverMs after the last move.
    m_hoverTimer.setInterval(kHoverMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CGridViewEx::OnHoverTick);

    // Each filter command runs through the table's RunCommand, and its enabled, checked and radio
    // state comes from Filters().Update.
    const UINT filterIds[] = {cmd::ID_SHOW_PDOS,       cmd::ID_SHOW_MAPPED, cmd::ID_SHOW_COMM,
                              cmd::ID_PDO_ALL,         cmd::ID_PDO_MAPPED_ONLY, cmd::ID_PDO_NONE,
                              cmd::ID_COMM_OBJECTS};
    for (UINT id : filterIds)
        OnCommand(
            id,
            [this, id] {
                RunCommand(id);
                // A filter changes which rows and columns exist, so a relayout is needed.
                ScheduleRelayout();
            },
            [this, id](CCmdUI& ui) {
                const MatrixCommandState s = Filters().Update(id);
                ui.enabled = s.enabled;
                ui.checked = s.checked;
                ui.radio = s.radio;
            });
    OnCommand(cmd::ID_COLLAPSE_ALL, [this] {
        CollapseAll();
        ScheduleRelayout();
    });
    OnCommand(cmd::ID_EXPAND_ALL, [this] {
        ExpandAll();
        ScheduleRelayout();
    });

    // m_navigator is a QPointer, so it reads null if the navigator is destroyed; the checks below
    // rely on that.
    m_navigator = new CNavigator(this, this);
    OnCommand(
        cmd::ID_VIEW_NAVIGATOR, [this] { m_navigator->setVisible(!m_navigator->isVisible()); },
        [this](CCmdUI& ui) { ui.checked = m_navigator->isVisible(); });
}

CGridViewEx::~CGridViewEx() = default;

IPdoPairEditor* CGridViewEx::GetEditor() const
{
    // An editor set through SetEditor wins. Otherwise the chain app, main frame, output bar, PDO
    // view is followed, and any missing link gives null, in which case callers skip editing.
    if (m_editor != nullptr) return m_editor;
    CCanOpen4App* app = CCanOpen4App::Instance();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    OutputControlBar* output = frame != nullptr ? frame->GetOutputBar() : nullptr;
    return output != nullptr ? output->GetPdoView() : nullptr;
}

void CGridViewEx::OnInitialUpdate()
{
    CCanOpen4Doc* doc = GetDocument();
    // With no document the model stays null; OnUpdate tries again later.
    SetModel(doc != nullptr ? doc->GetModel() : nullptr);
    // The full rebuild and an immediate layout make the first paint use current trees, without
    // waiting for a deferred relayout.
    OnHint(HINT_REBUILD_ALL, nullptr);
    EnsureLayoutNow();
}

void CGridViewEx::OnUpdate(const void*, ViewHint hint, CObject* object)
{
    if (GetModel() == nullptr && GetDocument() != nullptr) SetModel(GetDocument()->GetModel());
    // When OnHint returns false, neither the connections tab nor the layout is touched.
    if (!OnHint(hint, object)) return;
    if (CCanOpen4Doc* doc = GetDocument()) doc->UpdateConnectionsTab();
    ScheduleRelayout();
}

void CGridViewEx::OnActivateView(bool activate)
{
    if (activate) {
        if (CCanOpen4Doc* doc = GetDocument()) doc->SendMessage(WM_SELECT_PANE_TAB, 1, 0);
    } else {
        // On deactivation a stale caption or hot crossing must not remain, and the navigator is
        // hidden with the view.
        ClearHover();
        if (m_navigator) m_navigator->hide();
    }
}

QSize CGridViewEx::NavClientSize() const { return m_area->viewport()->size(); }

void CGridViewEx::NavRepaint() { m_area->viewport()->repaint(); }

void CGridViewEx::ScheduleRelayout()
{
    // The layout is marked dirty at once, so a paint or click before the queued call still lays
    // out first.
    SetLayoutDirty();
    m_area->viewport()->update();
    // Several calls in one event-loop turn queue a single relayout; for example, three hints give
    // one singleShot.
    if (m_relayoutPending) return;
    m_relayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before laying out, so a relayout scheduled during EnsureLayoutNow
        // queues again.
        m_relayoutPending = false;
        EnsureLayoutNow();
    });
}

void CGridViewEx::EnsureLayoutNow()
{
    if (IsLayoutDirty()) {
        RecalcLayout(&m_surface);
        // The table's size may have changed, so the overview must be redrawn.
        if (m_navigator) m_navigator->PostRefresh();
    }
    // Scroll sizes are set even without a relayout, because a resize changes the client size
    // alone.
    UpdateScrollSizes();
    // Hit tests map window points through the surface: it must know the
    // scroll position now, not the one of the last paint, or a click right
    // after a scroll lands on the cell that used to be there.
    const TRect table = GetTableRect();
    const QSize client = m_area->viewport()->size();
    const QPoint scroll = GetScrollPosition();
    // Logical and device rectangles are equal, so the surface maps 1:1. The source is the visible
    // window in table coordinates: with scroll (100, 40) and a 600x400 client it is {100, 40, 700,
    // 440}.
    m_surface.SetLogicalRect(table);
    m_surface.SetDeviceRect(table);
    m_surface.SetSourceRect({scroll.x(), scroll.y(), scroll.x() + client.width(), scroll.y() + client.height()});
}

void CGridViewEx::UpdateScrollSizes()
{
    const TRect table = GetTableRect();
    const QSize client = m_area->viewport()->size();
    // Scroll bars take 32-bit pixel positions: no scaling is needed even for
    // the largest networks.
    const TRect data = GetDataRect();
    // A page is the visible data part: the client size capped at the table's edge, minus the
    // header area. For example, a client width of 800, table.right of 1200 and data.left of 150
    // give 650; with table.right at 500 they give 350. The result is at least 1.
    const int pageW = std::max(1, std::min(client.width(), table.right) - data.left);
    const int pageH = std::max(1, std::min(client.height(), table.bottom) - data.top);
    QScrollBar* h = m_area->horizontalScrollBar();
    QScrollBar* v = m_area->verticalScrollBar();
    // The range is how far the table extends beyond the client, 0 when it fits. A 1200-wide table
    // in an 800-wide client scrolls 0..400.
    h->setRange(0, std::max(0, table.Width() - client.width()));
    v->setRange(0, std::max(0, table.Height() - client.height()));
    h->setPageStep(pageW);
    v->setPageStep(pageH);
    // Scroll-bar arrows step the same kLineSize pixels as the arrow keys in OnKey.
    h->setSingleStep(kLineSize);
    v->setSingleStep(kLineSize);
}

QPoint CGridViewEx::GetScrollPosition() const
{
    return {m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value()};
}

void CGridViewEx::ScrollBy(int dx, int dy)
{
    QScrollBar* h = m_area->horizontalScrollBar();
    QScrollBar* v = m_area->verticalScrollBar();
    const QPoint before = GetScrollPosition();
    h->setValue(std::clamp(h->value() + dx, h->minimum(), h->maximum()));
    v->setValue(std::clamp(v->value() + dy, v->minimum(), v->maximum()));
    // The viewport is repainted only when either bar moved; at the end of a range nothing changes.
    if (GetScrollPosition() != before) m_area->viewport()->update();
}

void CGridViewEx::PaintArea(QPainter& painter)
{
    // A pending relayout is done before drawing, so a stale layout is never painted.
    EnsureLayoutNow();
    const QSize client = m_area->viewport()->size();
    const QPoint scroll = GetScrollPosition();
    // The buffer lands at the source's position: window coordinates are the
    // table's, moved by the scroll position.
    painter.save();
    painter.translate(-scroll.x(), -scroll.y());
    m_surface.SetTargetDC(&painter);
    // The background follows the current palette on every paint.
    m_surface.SetBkColor(FromQColor(QApplication::palette().color(QPalette::Button)));
    m_surface.FillBackground();
    Draw(m_surface);
    m_surface.Present();
    // The surface must not keep the painter, which ends with this paint event.
    m_surface.SetTargetDC(nullptr);
    painter.restore();

    // The caption is drawn after restore, in untranslated viewport coordinates, so it stays at the
    // cursor whatever the scroll.
    if (!m_hoverText.isEmpty()) {
        const QFontMetrics metrics(m_surface.GetLogFont());
        const int margin = m_surface.GetMargin();
        QRect box(0, 0, metrics.horizontalAdvance(m_hoverText) + 2 * margin, metrics.height() + 2 * margin);
        // The box's bottom-left sits at the cursor, and the box is kept inside the viewport. With
        // the cursor at y 5 and a box 20 high, the top would be -15, so the box moves to 0.
        box.moveTo(m_hoverAt.x(), m_hoverAt.y() - box.height());
        if (box.top() < 0) box.moveTop(0);
        if (box.right() >= client.width()) box.moveRight(client.width() - 1);
        const QPalette palette = QApplication::palette();
        painter.fillRect(box, palette.color(QPalette::ToolTipBase));
        painter.setPen(palette.color(QPalette::ToolTipText));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setFont(m_surface.GetLogFont());
        painter.drawText(box, Qt::AlignCenter, m_hoverText);
    }
}

void CGridViewEx::OnMouseMove(QPoint at)
{
    // Moving hides any caption at once and restarts the rest countdown.
    m_hoverTimer.stop();
    EnsureLayoutNow();
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    HitTest(at.x(), at.y(), m_surface, column, row, 0);
    // Only a crossing, with both a column and a row, is hot; a header alone clears the hot cells.
    if (!IsCrossing(column, row)) column = row = nullptr;
    // The navigator is refreshed only when SetHotCells returns true.
    if (SetHotCells(column, row) && m_navigator) m_navigator->PostRefresh();
    m_cursor = at;
    m_hoverText.clear();
    m_hoverTimer.start();
    m_area->viewport()->update();
}

void CGridViewEx::ClearHover()
{
    m_hoverTimer.stop();
    m_hoverText.clear();
    if (SetHotCells(nullptr, nullptr)) m_area->viewport()->update();
}

void CGridViewEx::OnHoverTick()
{
    const QPoint now = m_area->viewport()->mapFromGlobal(QCursor::pos());
    // If the cursor moved inside the viewport since the last move event, the caption waits. It is
    // computed when the cursor rests at m_cursor or has left the viewport.
    if (now != m_cursor && m_area->viewport()->rect().contains(now)) return;
    EnsureLayoutNow();
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    HitTest(m_cursor.x(), m_cursor.y(), m_surface, column, row, 2);
    // Captions are for headers only; over a crossing the tick leaves things as they are.
    if (IsCrossing(column, row)) return;
    QSTableCell* cell = column != nullptr ? column : row;
    const QString text = cell != nullptr ? QString::fromUtf8(cell->GetName().c_str()) : QString();
    // Later ticks over the same header, or over nothing while no caption shows, cause no repaint.
    if (text == m_hoverText) return;
    m_hoverText = text;
    m_hoverAt = m_cursor;
    m_area->viewport()->update();
}

void CGridViewEx::OnLeftDown(QPoint at, bool ctrl)
{
    EnsureLayoutNow();
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    const int hit = HitTest(at.x(), at.y(), m_surface, column, row, 1);
    if (IsLayoutDirty()) {  // a header box was toggled
        ScheduleRelayout();
        return;
    }
    // A click that hits nothing still refreshes the navigator.
    if (!hit && m_navigator) m_navigator->PostRefresh();
    // Only crossings act on a single click.
    if (!hit || !IsCrossing(column, row)) return;
    if (ctrl) {
        // A Ctrl-click toggles the link and opens no editor.
        ToggleLink(row, column);
        ScheduleRelayout();
        return;
    }
    const std::optional<Pair> pair = ClickPair(row, column);
    IPdoPairEditor* editor = GetEditor();
    // Nothing opens when ClickPair finds no pair or there is no editor.
    if (pair && editor != nullptr) editor->EditPair(pair->tx, pair->rx);
}

void CGridViewEx::OnLeftDoubleClick(QPoint at)
{
    EnsureLayoutNow();
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    HitTest(at.x(), at.y(), m_surface, column, row, 1);
    // Unlike a single click, a toggled header box here does not end the handling; a crossing is
    // still checked.
    if (IsLayoutDirty()) ScheduleRelayout();
    if (!IsCrossing(column, row)) return;
    // The model's answers rebuild the trees: no cell is used after this call.
    const DoubleClickResult result = DoubleClick(row, column);
    column = row = nullptr;
    if (result.kind == DoubleClickResult::Nothing) return;
    // Any result other than Nothing changed the network, so the document is flagged modified.
    MarkModified();
    if (result.kind == DoubleClickResult::ObjectsConnected) {
        if (IPdoPairEditor* editor = GetEditor()) {
            editor->EditPair(result.pair.tx, result.pair.rx);
            editor->ConnectShown(0, 1);
        }
    }
    ScheduleRelayout();
}

void CGridViewEx::OnRightDown(QPoint at)
{
    EnsureLayoutNow();
    QSTableCell* column = nullptr;
    QSTableCell* row = nullptr;
    HitTest(at.x(), at.y(), m_surface, column, row, 1);
    // A right click only triggers a relayout, when the hit test dirtied the layout or landed on a
    // crossing.
    if (IsLayoutDirty() || IsCrossing(column, row)) ScheduleRelayout();
}

bool CGridViewEx::OnKey(int key, bool ctrl)
{
    QScrollBar* h = m_area->horizontalScrollBar();
    QScrollBar* v = m_area->verticalScrollBar();
    switch (key) {
    // Ctrl turns PageUp and PageDown into a horizontal page scroll; otherwise they scroll
    // vertically.
    case Qt::Key_PageUp: ctrl ? ScrollBy(-h->pageStep(), 0) : ScrollBy(0, -v->pageStep()); return true;
    case Qt::Key_PageDown: ctrl ? ScrollBy(h->pageStep(), 0) : ScrollBy(0, v->pageStep()); return true;
    case Qt::Key_Left: ScrollBy(-kLineSize, 0); return true;
    case Qt::Key_Right: ScrollBy(kLineSize, 0); return true;
    case Qt::Key_Up: ScrollBy(0, -kLineSize); return true;
    case Qt::Key_Down: ScrollBy(0, kLineSize); return true;
    // Unhandled keys return false, and MatrixArea hands them to QAbstractScrollArea.
    default: return false;
    }
}

void CGridViewEx::MarkModified()
{
    if (CCanOpen4Doc* doc = GetDocument()) doc->SetModifiedFlag(true);
}
