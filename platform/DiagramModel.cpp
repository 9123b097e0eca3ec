/*
 * Implements the model's id table and update notices, and the link's port connection and geometry.
 * AppendChild gives a component an id when it has none, records the raw pointer under that id in
 * table_, then hands ownership to the base component tree; RemoveChild takes ownership back and
 * drops the table entry. Each update call bumps updates_ and tells listener_, passing nullptr
 * where no single component is meant. A link marks both ports connected, routes a straight line
 * between them and moves its vertices with itself.
 */
#include "DiagramModel.h"

#include <algorithm>
#include <iterator>

#include "DiagramLink.h"

// ---- model -------------------------------------------------------------

DiagramModel::DiagramModel() { SetBounds({0, 0, size_.x, size_.y}); }

DiagramModel::~DiagramModel() { table_.clear(); }

int DiagramModel::AppendChild(std::unique_ptr<DiagramComponent> component)
{
    // Refuses null, the model itself and any component that already has a parent, returning 0.
    if (!component || component.get() == this || component->GetParent() != nullptr) return 0;
    DiagramComponent* raw = component.get();
    // Id 0 counts as unassigned, so a component that arrives with an id keeps it.
    if (raw->GetId() == 0) raw->SetId(NewId());
    RegisterComponent(raw->GetId(), raw);
    return DiagramComponent::AddChild(std::move(component)) ? 1 : 0;
}

DiagramComponent* DiagramModel::AddChild(std::unique_ptr<DiagramComponent> child)
{
    DiagramComponent* raw = child.get();
    // raw is taken before the move, since child is empty afterwards.
    return AppendChild(std::move(child)) ? raw : nullptr;
}

std::unique_ptr<DiagramComponent> DiagramModel::RemoveChild(DiagramComponent* component)
{
    std::unique_ptr<DiagramComponent> taken = DiagramComponent::RemoveChild(component);
    if (taken) UnregisterComponent(taken.get());
    return taken;
}

void DiagramModel::RegisterComponent(int id, DiagramComponent* component)
{
    if (!component) return;
    // Drops any earlier entry of this component, so it sits under one id only; another component
    // already under id is replaced.
    UnregisterComponent(component);
    component->SetId(id);
    table_[id] = component;
}

void DiagramModel::UnregisterComponent(DiagramComponent* component)
{
    for (auto it = table_.begin(); it != table_.end();) {
        // Walks the whole table, since it is keyed by id and not by component; erase returns the
        // next entry.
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
    // The region is ignored: the listener gets nullptr, as from UpdateAll.
    if (listener_) listener_(nullptr);
}

// ---- link --------------------------------------------------------------

// The ports may already be gone when a link is destroyed (its ends were
// deleted first), so the destructor leaves them alone; Disconnect first to
// release them.
DiagramLink::~DiagramLink() = default;

bool DiagramLink::Connect(DiagramPort* tail, DiagramPort* head)
{
    if (!tail || !head) return false;
    // Releases any earlier ports first, so they are marked unconnected again.
    Disconnect();
    tail_ = tail;
    head_ = head;
    tail_->SetUnconnected(false);
    head_->SetUnconnected(false);
    Route();
    return true;
}

void DiagramLink::Disconnect()
{
    if (tail_) tail_->SetUnconnected(true);
    if (head_) head_->SetUnconnected(true);
    tail_ = head_ = nullptr;
}

bool DiagramLink::Route()
{
    if (!tail_ || !head_) return false;
    // Replaces all vertices: tail at (0,0) and head at (10,5) give exactly those two.
    vertices_ = {tail_->GetLocation(), head_->GetLocation()};
    return true;
}

DiagramRect DiagramLink::GetBounds() const
{
    if (vertices_.empty()) return {};
    // Starts at the first vertex rather than at zero: vertices (3,4) and (1,8) give left 1, top 4,
    // right 3, bottom 8.
    DiagramRect r{vertices_[0].x, vertices_[0].y, vertices_[0].x, vertices_[0].y};
    for (const DiagramPoint& p : vertices_) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

void DiagramLink::MoveBy(int dx, int dy)
{
    for (DiagramPoint& p : vertices_) {
        p.x += dx;
        p.y += dy;
    }
    DiagramComponent::MoveBy(dx, dy);
}
