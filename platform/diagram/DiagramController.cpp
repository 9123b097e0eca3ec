/*
 * Turns mouse input and commands into changes of a DiagramModel's top-level children and of the
 * view transform. The controller keeps raw pointers to the current selection and the last pressed
 * component, an owned component waiting to be inserted, and a drag state that runs from button
 * down through mouse moves to button up. Handlers that follow model changes call PruneSelection
 * first, so stale pointers are dropped before use. Most changes end with a model redraw and
 * NotifyStateChanged to the optional listener.
 */
#include "DiagramController.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// An empty rectangle acts as identity, so folding from a default DiagramRect works: Union({},
// {0,0,10,10}) is {0,0,10,10}.
DiagramRect Union(const DiagramRect& a, const DiagramRect& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Contains(const DiagramRect& outer, const DiagramRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Squared distance from p to the segment a-b.
double SegmentDistance2(DiagramPoint p, DiagramPoint a, DiagramPoint b)
{
    // Projects p onto the line, clamps the parameter to the segment and measures to that point.
    // Example: p (5,5), a (0,0), b (10,0): len2 100, t 0.5, result 25; with p (15,0) t clamps to 1
    // and the result is 25.
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double wx = p.x - a.x, wy = p.y - a.y;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return dx * dx + dy * dy;
}

bool LinkHit(const DiagramLink& link, DiagramPoint p, int tolerance)
{
    const auto& v = link.GetVertices();
    const double tol2 = double(tolerance) * tolerance;
    // A single vertex is tested as a point; with no vertices nothing hits.
    if (v.size() == 1) return SegmentDistance2(p, v[0], v[0]) <= tol2;
    for (size_t i = 1; i < v.size(); ++i)
        if (SegmentDistance2(p, v[i - 1], v[i]) <= tol2) return true;
    return false;
}

// A node's bounds together with the boxes of its labels.
DiagramRect NodeArea(const DiagramComponent& c)
{
    // Labels widen the area even when the node has no bounds of its own.
    DiagramRect r = c.HasPosition() ? c.GetBounds() : DiagramRect{};
    for (const auto& child : c.Children())
        if (const auto* label = dynamic_cast<const DiagramLabel*>(child.get()); label && label->HasPosition())
            r = Union(r, DiagramController::EstimateLabelBox(*label));
    return r;
}

// Starts at the parent, so c itself being in the set does not count.
bool IsAncestorIn(const DiagramComponent* c, const std::unordered_set<const DiagramComponent*>& set)
{
    for (const DiagramComponent* p = c->GetParent(); p != nullptr; p = p->GetParent())
        if (set.count(p) != 0) return true;
    return false;
}

}  // namespace

DiagramController::DiagramController(DiagramModel* model) : model_(model) {}

DiagramController::~DiagramController() = default;

void DiagramController::SetModel(DiagramModel* model)
{
    // Reset runs first, so no selection entry or pressed pointer refers into the old model.
    Reset();
    model_ = model;
}

DiagramRect DiagramController::GetComponentsBounds() const
{
    DiagramRect r;
    if (model_ == nullptr) return r;
    for (const auto& c : model_->Children()) r = Union(r, NodeArea(*c));
    return r;
}

DiagramRect DiagramController::GetExtent() const
{
    // Grows the model's logical size to reach EXTENT_MARGIN past the used area, never shrinking
    // it. Example: logical size (800, 600) and used area ending at right 900, bottom 300 give
    // width max(800, 900 + EXTENT_MARGIN) and height max(600, 300 + EXTENT_MARGIN).
    DiagramPoint size = model_ != nullptr ? model_->GetLogicalSize() : DiagramPoint{0, 0};
    const DiagramRect used = GetComponentsBounds();
    if (!used.IsEmpty()) {
        size.x = std::max(size.x, used.right + EXTENT_MARGIN);
        size.y = std::max(size.y, used.bottom + EXTENT_MARGIN);
    }
    return {0, 0, size.x, size.y};
}

// ---- selection ----

bool DiagramController::IsSelected(const DiagramComponent* component) const
{
    return std::find(selection_.begin(), selection_.end(), component) != selection_.end();
}

void DiagramController::Select(DiagramComponent* component, bool add)
{
    if (!add) selection_.clear();
    if (component != nullptr && !IsSelected(component)) selection_.push_back(component);
    NotifyStateChanged();
}

void DiagramController::RemoveFromSelection(const std::vector<DiagramComponent*>& components)
{
    const size_t before = selection_.size();
    std::erase_if(selection_, [&](DiagramComponent* c) {
        return std::find(components.begin(), components.end(), c) != components.end();
    });
    // Every listed component is redrawn, selected or not, while the listener hears only of a real
    // change.
    if (model_ != nullptr)
        for (DiagramComponent* c : components)
            if (c != nullptr) model_->UpdateComponent(c);
    if (selection_.size() != before) NotifyStateChanged();
}

void DiagramController::ClearSelection()
{
    if (selection_.empty()) return;
    selection_.clear();
    NotifyStateChanged();
}

void DiagramController::SelectInRect(const DiagramRect& rect, bool add)
{
    if (!add) selection_.clear();
    if (model_ != nullptr)
        for (const auto& c : model_->Children()) {
            // Only top-level children lying wholly inside rect are taken; the listener is notified
            // even when nothing was added.
            if (!c->HasPosition()) continue;
            if (Contains(rect, c->GetBounds()) && !IsSelected(c.get())) selection_.push_back(c.get());
        }
    NotifyStateChanged();
}

void DiagramController::Reset()
{
    selection_.clear();
    pressed_ = nullptr;
    pending_.reset();
    drag_ = Drag::None;
    NotifyStateChanged();
}

bool DiagramController::IsInModel(const DiagramComponent* component) const
{
    // Compares addresses only and never dereferences component, so a pointer to a removed
    // component just gives false.
    if (model_ == nullptr || component == nullptr) return false;
    for (const auto& c : model_->Children())
        if (c.get() == component) return true;
    return false;
}

void DiagramController::PruneSelection()
{
    // Must run before selection_ or pressed_ are used after the model may have changed.
    std::erase_if(selection_, [this](DiagramComponent* c) { return !IsInModel(c); });
    if (!IsInModel(pressed_)) pressed_ = nullptr;
}

// ---- hit test ----

DiagramRect DiagramController::EstimateLabelBox(const DiagramLabel& label)
{
    // Approximates text as 7 units per character on one 16-unit line, at least one character wide,
    // centred on the anchor. Example: "abc" at (100, 50): w 21, box {90, 42, 111, 58}.
    constexpr int kCharWidth = 7;
    constexpr int kLineHeight = 16;
    const DiagramPoint a = label.GetAnchor();
    const int w = std::max<int>(kCharWidth, static_cast<int>(label.GetText().size()) * kCharWidth);
    return {a.x - w / 2, a.y - kLineHeight / 2, a.x + (w + 1) / 2, a.y + (kLineHeight + 1) / 2};
}

DiagramComponent* DiagramController::HitTest(DiagramPoint p, const DiagramComponent* ignore) const
{
    if (model_ == nullptr) return nullptr;
    const auto& children = model_->Children();
    // Nodes are drawn over links, so they win.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Walks from last child to first, the last drawn being on top; a hit on a label with text
        // returns the node that owns it.
        DiagramComponent* c = it->get();
        if (c == ignore || dynamic_cast<DiagramLink*>(c) != nullptr) continue;
        if (c->HasPosition() && c->GetBounds().Contains(p)) return c;
        for (const auto& child : c->Children())
            if (const auto* label = dynamic_cast<const DiagramLabel*>(child.get());
                label != nullptr && label->HasPosition() && !label->GetText().empty() &&
                EstimateLabelBox(*label).Contains(p))
                return c;
    }
    // Links are tried only when no node matched, within LINK_HIT_TOLERANCE of any segment.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* link = dynamic_cast<DiagramLink*>(it->get());
        if (link != nullptr && link != ignore && LinkHit(*link, p, LINK_HIT_TOLERANCE)) return link;
    }
    return nullptr;
}

bool DiagramController::SelectAtPoint(DiagramPoint window, UINT flags)
{
    PruneSelection();
    DiagramComponent* hit = HitTest(transform_.WindowToDiagram(window));
    pressed_ = hit;
    // With Ctrl or Shift the hit toggles and a miss changes nothing; a plain click on an already
    // selected node keeps the whole selection so it can be dragged together, and a plain click on
    // empty space clears it.
    if ((flags & (MK_CONTROL | MK_SHIFT)) != 0) {
        if (hit != nullptr) {
            if (IsSelected(hit))
                std::erase(selection_, hit);
            else
                selection_.push_back(hit);
        }
    } else if (hit == nullptr) {
        selection_.clear();
    } else if (!IsSelected(hit)) {
        selection_.assign(1, hit);
    }
    if (model_ != nullptr) model_->UpdateAll();
    NotifyStateChanged();
    return hit != nullptr;
}

// ---- insertion ----

void DiagramController::BeginInsert(std::unique_ptr<DiagramComponent> component)
{
    pending_ = std::move(component);
    NotifyStateChanged();
}

DiagramComponent* DiagramController::PlacePendingCentered(DiagramPoint window)
{
    if (pending_ == nullptr || model_ == nullptr) return nullptr;
    const DiagramPoint at = transform_.WindowToDiagram(window);
    // The raw pointer is taken before the move, as pending_ is empty afterwards.
    DiagramComponent* raw = pending_.get();
    model_->AppendChild(std::move(pending_));
    // The result of AppendChild is the model's; whether the component is in
    // the model is the only sure sign (a refused one is gone).
    if (!IsInModel(raw)) {
        NotifyStateChanged();
        return nullptr;
    }
    raw->CenterOn(at);
    selection_.assign(1, raw);
    model_->UpdateAll();
    NotifyStateChanged();
    return raw;
}

void DiagramController::CancelInsert()
{
    if (pending_ == nullptr) return;
    pending_.reset();
    NotifyStateChanged();
}

std::unique_ptr<DiagramComponent> DiagramController::TakePendingComponent()
{
    // Leaves nothing pending; the listener is told even when the result is nullptr.
    std::unique_ptr<DiagramComponent> taken = std::move(pending_);
    NotifyStateChanged();
    return taken;
}

// ---- commands ----

void DiagramController::DeleteComponents(const std::vector<DiagramComponent*>& components)
{
    if (model_ == nullptr) return;
    // Order: find the outermost entries, collect links that are deleted or touch a deleted node,
    // disconnect them, purge selection and pressed_, then remove links and roots from their
    // parents, which destroys them.
    std::unordered_set<const DiagramComponent*> set;
    for (DiagramComponent* c : components)
        if (c != nullptr) set.insert(c);
    // Only the outermost entries are freed; their children go with them.
    std::vector<DiagramComponent*> roots;
    // Example: passing group G and its member M gives roots {G}; M goes when G is destroyed, and G
    // listed twice is kept once.
    for (DiagramComponent* c : components)
        if (c != nullptr && !IsAncestorIn(c, set) &&
            std::find(roots.begin(), roots.end(), c) == roots.end())
            roots.push_back(c);
    std::unordered_set<const DiagramComponent*> rootSet(roots.begin(), roots.end());
    auto goes = [&](const DiagramComponent* c) { return rootSet.count(c) != 0 || IsAncestorIn(c, rootSet); };

    // Links that are deleted and links whose end is deleted.
    std::vector<DiagramLink*> links;
    for (const auto& child : model_->Children()) {
        auto* link = dynamic_cast<DiagramLink*>(child.get());
        if (link == nullptr) continue;
        const bool endGoes = (link->GetTailPort() != nullptr && goes(link->GetTailPort()->GetOwner())) ||
                             (link->GetHeadPort() != nullptr && goes(link->GetHeadPort()->GetOwner()));
        if (goes(link) || endGoes) links.push_back(link);
    }
    // OnDeletingLink sees each link while it is still connected.
    for (DiagramLink* link : links) {
        OnDeletingLink(link);
        link->Disconnect();
    }

    // Selection and pressed_ are purged while the objects still exist, before any removal.
    std::erase_if(selection_, [&](DiagramComponent* c) {
        return goes(c) || std::find(links.begin(), links.end(), c) != links.end();
    });
    if (pressed_ != nullptr &&
        (goes(pressed_) || std::find(links.begin(), links.end(), pressed_) != links.end()))
        pressed_ = nullptr;

    for (DiagramLink* link : links) {
        // Erasing a link from rootSet marks it handled, so the root loop never touches it after it
        // is destroyed here.
        rootSet.erase(link);
        if (link->GetParent() != nullptr) link->GetParent()->RemoveChild(link);
    }
    for (DiagramComponent* c : roots) {
        if (rootSet.count(c) == 0) continue;  // a link, already gone
        if (DiagramComponent* parent = c->GetParent()) parent->RemoveChild(c);
    }
    model_->UpdateAll();
    NotifyStateChanged();
}

DiagramLink* DiagramController::InsertLink(std::unique_ptr<DiagramLink> link, DiagramPort* tail, DiagramPort* head)
{
    if (model_ == nullptr || link == nullptr || tail == nullptr || head == nullptr) return nullptr;
    // A refused connection returns nullptr and the link is destroyed with its unique_ptr.
    if (!link->Connect(tail, head)) return nullptr;
    link->Route();
    DiagramLink* raw = link.get();
    model_->AppendChild(std::move(link));
    return IsInModel(raw) ? raw : nullptr;
}

void DiagramController::MoveSelection(int dx, int dy)
{
    // A zero move does nothing, not even a redraw.
    if (model_ == nullptr || (dx == 0 && dy == 0)) return;
    PruneSelection();
    std::vector<DiagramComponent*> moved;
    for (DiagramComponent* c : selection_)
        if (dynamic_cast<DiagramLink*>(c) == nullptr && c->HasPosition()) moved.push_back(c);
    for (DiagramComponent* c : moved) c->MoveBy(dx, dy);
    // Links first, so that a node's own refresh bends a link that already
    // reaches its ports; then again, as a group's refresh moves its members.
    RouteLinks();
    for (DiagramComponent* c : moved) c->Refresh();
    RouteLinks();
    model_->UpdateAll();
}

void DiagramController::RouteLinks()
{
    if (model_ == nullptr) return;
    for (const auto& child : model_->Children())
        if (auto* link = dynamic_cast<DiagramLink*>(child.get())) link->Route();
}

// ---- tools, zoom, pan ----

void DiagramController::SetTool(Tool tool)
{
    tool_ = tool;
    // Changing tool ends any drag in progress.
    drag_ = Drag::None;
    NotifyStateChanged();
}

void DiagramController::ZoomIn(DiagramPoint window)
{
    // ZOOM_STEP is a factor: zooming in multiplies the zoom by it and zooming out divides, about
    // the given window point within the extent.
    transform_.ZoomAbout(transform_.zoom * ZOOM_STEP, window, GetExtent());
    if (model_ != nullptr) model_->UpdateAll();
}

void DiagramController::ZoomOut(DiagramPoint window)
{
    transform_.ZoomAbout(transform_.zoom / ZOOM_STEP, window, GetExtent());
    if (model_ != nullptr) model_->UpdateAll();
}

void DiagramController::ZoomToFit()
{
    FitWithMargin(GetComponentsBounds());
}

void DiagramController::ZoomToSelection()
{
    PruneSelection();
    DiagramRect r;
    for (DiagramComponent* c : selection_) r = Union(r, NodeArea(*c));
    FitWithMargin(r);
}

void DiagramController::FitWithMargin(const DiagramRect& r)
{
    // With nothing to fit, zoom and scroll stay as they are.
    if (r.IsEmpty()) return;
    transform_.FitRect(r.Inflated(FIT_MARGIN), GetExtent());
    if (model_ != nullptr) model_->UpdateAll();
}

// ---- mouse ----

DiagramRect DiagramController::GetRubberBand() const
{
    if (drag_ != Drag::RubberBand) return {};
    const DiagramPoint a = transform_.WindowToDiagram(dragStart_);
    const DiagramPoint b = transform_.WindowToDiagram(dragLast_);
    // The +1 makes the band include both corner points. Example: diagram corners (30, 10) and (20,
    // 40) give {20, 10, 31, 41}.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

void DiagramController::OnLButtonDown(int x, int y, UINT flags)
{
    // A new press always starts without a drag, dropping any stale one.
    drag_ = Drag::None;
    dragMoved_ = false;
    const DiagramPoint p{x, y};
    // A pending insertion is placed on the release.
    if (pending_ != nullptr) return;
    switch (tool_) {
    case Tool::Zoom:
        ZoomIn(p);
        return;
    case Tool::Pan:
        drag_ = Drag::Pan;
        dragStart_ = dragLast_ = p;
        return;
    case Tool::Select:
        break;
    }
    SelectAtPoint(p, flags);
    // A move drag starts only when the pressed node is selected, so a Ctrl-click that deselected
    // it starts none.
    if (pressed_ != nullptr && IsSelected(pressed_)) {
        drag_ = Drag::Move;
        dragStart_ = p;
        // dragStart_ stays in window units while dragLast_ is in diagram units, because moves
        // compare diagram positions.
        dragLast_ = transform_.WindowToDiagram(p);
    } else if (pressed_ == nullptr) {
        drag_ = Drag::RubberBand;
        dragStart_ = dragLast_ = p;
    }
}

void DiagramController::OnMouseMove(int x, int y, UINT flags)
{
    const DiagramPoint p{x, y};
    if ((flags & MK_LBUTTON) == 0 && drag_ != Drag::None) {
        // The release went elsewhere (a modal dialog took it).
        drag_ = Drag::None;
        return;
    }
    switch (drag_) {
    case Drag::Move: {
        const DiagramPoint d = transform_.WindowToDiagram(p);
        // A mouse step too small to change the diagram position at the current zoom moves nothing
        // yet.
        if (d.x != dragLast_.x || d.y != dragLast_.y) {
            MoveSelection(d.x - dragLast_.x, d.y - dragLast_.y);
            dragLast_ = d;
            dragMoved_ = true;
        }
        break;
    }
    case Drag::RubberBand:
        dragLast_ = p;
        if (model_ != nullptr) model_->UpdateAll();
        break;
    case Drag::Pan:
        // Scrolling runs against the mouse: moving from x 100 to 90 adds 10 to scrollX, which is
        // then clamped to the extent.
        transform_.scrollX += dragLast_.x - p.x;
        transform_.scrollY += dragLast_.y - p.y;
        transform_.ClampScroll(GetExtent());
        dragLast_ = p;
        if (model_ != nullptr) model_->UpdateAll();
        break;
    case Drag::None:
        break;
    }
}

void DiagramController::OnLButtonUp(int x, int y, UINT flags)
{
    const DiagramPoint p{x, y};
    // The drag is captured and cleared first, so every branch, a pending insertion included, ends
    // with no drag.
    const Drag drag = drag_;
    drag_ = Drag::None;
    if (pending_ != nullptr) {
        FinishInsert(p);
        return;
    }
    switch (drag) {
    case Drag::RubberBand:
        dragLast_ = p;
        drag_ = Drag::RubberBand;  // so that GetRubberBand answers
        {
            const DiagramRect band = GetRubberBand();
            drag_ = Drag::None;
            // Ctrl or Shift adds the band's nodes to the selection; otherwise the band replaces
            // it.
            SelectInRect(band, (flags & (MK_CONTROL | MK_SHIFT)) != 0);
        }
        if (model_ != nullptr) model_->UpdateAll();
        break;
    case Drag::Move:
        if (dragMoved_) {
            OnSelectionMoved();
        } else if ((flags & (MK_CONTROL | MK_SHIFT)) == 0 && pressed_ != nullptr && selection_.size() > 1) {
            // A plain click on one of several selected nodes keeps only it.
            Select(pressed_);
        }
        break;
    default:
        break;
    }
    dragMoved_ = false;
}

void DiagramController::OnRButtonDown(int x, int y, UINT flags)
{
    rightCancelledInsert_ = false;
    drag_ = Drag::None;
    if (pending_ != nullptr || tool_ != Tool::Select) return;
    // Modifier bits are stripped, so a right click never toggles and keeps an existing selection
    // when it lands on a selected node.
    SelectAtPoint({x, y}, flags & ~(MK_CONTROL | MK_SHIFT));
}

void DiagramController::OnRButtonUp(int x, int y, UINT flags)
{
    (void)flags;
    // A pending insertion is cancelled and rightCancelledInsert_ set; the next right press clears
    // the flag.
    if (pending_ != nullptr) {
        CancelInsert();
        rightCancelledInsert_ = true;
        return;
    }
    if (tool_ == Tool::Zoom) ZoomOut({x, y});
}

void DiagramController::NotifyStateChanged()
{
    if (stateListener_) stateListener_();
}
