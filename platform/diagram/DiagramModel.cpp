/*
 * Implements the model's id table and child bookkeeping, and how a link connects and is routed.
 * AppendChild takes an id from NewId when the component has none, registers it in the table and
 * then appends it through the base class; RemoveChild drops its table entries again. The update
 * commands only count and call the listener. A link joins its ports in Connect, and each
 * OnPortConnected routes it through its shape. Disconnect marks a port unconnected only when no
 * other link in the model still ends there.
 */
#include "DiagramModel.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "DiagramLink.h"

// ---- model -------------------------------------------------------------

DiagramModel::DiagramModel() { SetBounds({0, 0, size_.x, size_.y}); }

DiagramModel::~DiagramModel() { table_.clear(); }

int DiagramModel::NewId()
{
    // A project may bring the generator to the end of the id range; it then
    // starts over from the first generated id.
    auto advance = [this] {
        // Wraps instead of overflowing: a value below FIRST_GENERATED_ID or equal to the int
        // maximum goes back to FIRST_GENERATED_ID, so nextId_ at the int maximum becomes 1000.
        nextId_ = nextId_ < FIRST_GENERATED_ID || nextId_ == std::numeric_limits<int>::max() ? FIRST_GENERATED_ID
                                                                                            : nextId_ + 1;
    };
    // Ids a caller registered by hand are never handed out again.
    while (nextId_ < FIRST_GENERATED_ID || table_.count(nextId_) != 0) advance();
    // Example: the table holds 1000 and 1001 and nextId_ is 1000. The loop stops at 1002, which is
    // returned, and nextId_ is left at 1003.
    const int id = nextId_;
    advance();
    return id;
}

int DiagramModel::AppendChild(std::unique_ptr<DiagramComponent> component)
{
    // A refused component is destroyed when the unique_ptr goes out of scope.
    if (!component || component.get() == this || component->GetParent() != nullptr) return 0;
    DiagramComponent* raw = component.get();
    if (raw->GetId() == 0) raw->SetId(NewId());
    // Registration comes before the base append, so the table already holds the component when the
    // base append runs.
    RegisterComponent(raw->GetId(), raw);
    return DiagramComponent::AddChild(std::move(component)) ? 1 : 0;
}

DiagramComponent* DiagramModel::AddChild(std::unique_ptr<DiagramComponent> child)
{
    DiagramComponent* raw = child.get();
    // raw must be read first, because the move leaves child empty.
    return AppendChild(std::move(child)) ? raw : nullptr;
}

std::unique_ptr<DiagramComponent> DiagramModel::RemoveChild(DiagramComponent* component)
{
    // The base returns null for a component that is not a child, and the table is then left
    // untouched.
    std::unique_ptr<DiagramComponent> taken = DiagramComponent::RemoveChild(component);
    if (taken) UnregisterComponent(taken.get());
    return taken;
}

void DiagramModel::RegisterComponent(int id, DiagramComponent* component)
{
    if (!component) return;
    // A component registered under 5 and then under 7 keeps only the entry for 7.
    UnregisterComponent(component);
    component->SetId(id);
    table_[id] = component;
}

void DiagramModel::UnregisterComponent(DiagramComponent* component)
{
    for (auto it = table_.begin(); it != table_.end();) {
        // Every entry is scanned, because the component may sit under any id.
        it = it->second == component ? table_.erase(it) : std::next(it);
    }
}

DiagramComponent* DiagramModel::FindComponent(int id) const
{
    auto it = table_.find(id);
    return it == table_.end() ? nullptr : it->second;
}

void DiagramModel::UpdateAll()
{
    ++updates_;
    if (listener_) listener_(nullptr);
}

void DiagramModel::UpdateComponent(DiagramComponent* component)
{
    ++updates_;
    if (listener_) listener_(component);
}

void DiagramModel::InvalidateRegion(const DiagramRect&)
{
    ++updates_;
    if (listener_) listener_(nullptr);
}

// ---- link --------------------------------------------------------------

int DiagramLinkShape::Route(DiagramPort* tail, DiagramPort* head)
{
    if (tail && head) {
        // With both ports, any bend vertices are replaced by a straight two-vertex line.
        vertices_ = {tail->GetLocation(), head->GetLocation()};
        return 1;
    }
    // With one port, only that end moves, and the polyline needs at least two vertices for that.
    if (vertices_.size() < 2 || (!tail && !head)) return 0;
    if (tail) vertices_.front() = tail->GetLocation();
    if (head) vertices_.back() = head->GetLocation();
    return 1;
}

DiagramLink::DiagramLink() : shape_(std::make_unique<DiagramLinkShape>()) {}

// The ports may already be gone when a link is destroyed (its ends were
// deleted first), so the destructor leaves them alone; Disconnect first to
// release them.
DiagramLink::~DiagramLink() = default;

void DiagramLink::SetShape(std::unique_ptr<DiagramLinkShape> shape)
{
    shape_ = shape ? std::move(shape) : std::make_unique<DiagramLinkShape>();
}

bool DiagramLink::Connect(DiagramPort* tail, DiagramPort* head)
{
    if (!tail || !head) return false;
    // The old ports are released first, so they can be marked unconnected.
    Disconnect();
    tail_ = tail;
    head_ = head;
    OnPortConnected(tail_);
    OnPortConnected(head_);
    return true;
}

void DiagramLink::OnPortConnected(DiagramPort* port)
{
    if (port == nullptr || (port != tail_ && port != head_)) return;
    port->SetUnconnected(false);
    Route();
}

namespace {

// Whether a link among component and its descendants ends at port.
bool LinkUses(const DiagramComponent& component, const DiagramPort* port)
{
    if (const auto* link = dynamic_cast<const DiagramLink*>(&component))
        if (link->GetTailPort() == port || link->GetHeadPort() == port) return true;
    for (const auto& child : component.Children())
        if (LinkUses(*child, port)) return true;
    return false;
}

}  // namespace

void DiagramLink::Disconnect()
{
    DiagramPort* const ends[] = {tail_, head_};
    // The ends are cleared before the search, so this link never counts as still using its own
    // ports.
    tail_ = head_ = nullptr;
    // A group's port serves the links of all its members: it stays
    // connected while another link of the diagram still ends there.
    DiagramModel* model = GetDiagramModel();
    for (DiagramPort* port : ends)
        if (port != nullptr) port->SetUnconnected(model == nullptr || !LinkUses(*model, port));
}

bool DiagramLink::Route()
{
    if (!tail_ || !head_) return false;
    return shape_->Route(tail_, head_) != 0;
}

DiagramRect DiagramLink::GetBounds() const
{
    const std::vector<DiagramPoint>& vertices = GetVertices();
    if (vertices.empty()) return {};
    // Vertices (0,0) and (10,0) give {0,0,10,0}; that rectangle has zero height, so it reports
    // IsEmpty.
    DiagramRect r{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const DiagramPoint& p : vertices) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

void DiagramLink::MoveBy(int dx, int dy)
{
    // GetVertices returns a const reference, so the vertices are shifted in a copy that is then
    // written back.
    std::vector<DiagramPoint> vertices = GetVertices();
    for (DiagramPoint& p : vertices) {
        p.x += dx;
        p.y += dy;
    }
    SetVertices(std::move(vertices));
    DiagramComponent::MoveBy(dx, dy);
}
