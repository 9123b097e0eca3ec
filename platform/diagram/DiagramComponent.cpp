/*
 * Implements the component tree: each component owns its children and ports through unique_ptrs
 * and keeps a raw parent pointer, and model lookup walks those parent pointers up to the first
 * component that reports IsModel. Ordinary components hold absolute bounds, while ports and labels
 * hold only offsets and work out their place from their owner or parent at each query, so moving a
 * parent carries them along. Symbols and images take sizes and availability from a process-wide
 * resource provider that falls back to built-in defaults when none was set.
 */
#include "DiagramComponent.h"

#include <algorithm>
#include <fstream>

#include "DiagramModel.h"
#include "DiagramResources.h"
#include "DiagramStyle.h"

// ---- ports -------------------------------------------------------------

DiagramPoint DiagramPort::GetLocation() const
{
    // Without a positioned owner the origin stays a default point, so the location is the bare
    // offset.
    DiagramPoint origin;
    if (owner_ && owner_->HasPosition()) origin = owner_->GetBounds().TopLeft();
    return {origin.x + offset_.x, origin.y + offset_.y};
}

// ---- component ---------------------------------------------------------

DiagramComponent::DiagramComponent() = default;

DiagramComponent::~DiagramComponent()
{
    // Children go first so that labels can still see their parent while
    // releasing their styles.
    children_.clear();
}

DiagramModel* DiagramComponent::GetDiagramModel()
{
    for (DiagramComponent* c = this; c; c = c->parent_) {
        if (c->IsModel()) return static_cast<DiagramModel*>(c);
    }
    return nullptr;
}

void DiagramComponent::SetBounds(const DiagramRect& bounds)
{
    bounds_ = bounds;
    // Nothing in this file clears hasPosition_, so once bounds are given the component keeps a
    // position.
    hasPosition_ = true;
}

void DiagramComponent::MoveBy(int dx, int dy)
{
    // A component without a position only passes the move on, so a group without bounds of its own
    // moves through its children.
    if (hasPosition_) bounds_.Offset(dx, dy);
    for (auto& child : children_) {
        // Labels follow their parent's bounds on their own.
        if (dynamic_cast<DiagramLabel*>(child.get()) == nullptr) child->MoveBy(dx, dy);
    }
}

void DiagramComponent::MoveTo(DiagramPoint p)
{
    const DiagramRect r = GetBounds();
    MoveBy(p.x - r.left, p.y - r.top);
}

void DiagramComponent::CenterOn(DiagramPoint p)
{
    const DiagramPoint c = GetBounds().Center();
    MoveBy(p.x - c.x, p.y - c.y);
}

void DiagramComponent::UpdateBounds()
{
    // Once bounds exist, whether from SetBounds or an earlier union here, later calls keep them;
    // only a never-positioned component takes the union.
    if (hasPosition_) return;
    bool any = false;
    DiagramRect u;
    for (auto& child : children_) {
        if (!child->HasPosition()) continue;
        const DiagramRect r = child->GetBounds();
        if (!any) {
            u = r;
            any = true;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
    }
    if (any) SetBounds(u);
}

DiagramComponent* DiagramComponent::AddChild(std::unique_ptr<DiagramComponent> child)
{
    if (!child || child.get() == this || child->parent_ != nullptr) return nullptr;
    DiagramComponent* raw = child.get();
    // parent_ is set before OnAttach, so the base OnAttach finds it already set and only marks the
    // child attached.
    raw->parent_ = this;
    children_.push_back(std::move(child));
    raw->OnAttach(this);
    return raw;
}

std::unique_ptr<DiagramComponent> DiagramComponent::RemoveChild(DiagramComponent* child)
{
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<DiagramComponent> taken = std::move(*it);
    children_.erase(it);
    // The detached child keeps its ports and children; ownership passes to the caller, and
    // discarding the result destroys it.
    taken->parent_ = nullptr;
    taken->attached_ = false;
    return taken;
}

void DiagramComponent::RenumberChildren(int first)
{
    // Example: three children with first = 5 get 5, 6 and 7.
    for (auto& child : children_) child->childNumber_ = first++;
}

DiagramLabel* DiagramComponent::AddLabel(const std::string& text, int controlPoint)
{
    return static_cast<DiagramLabel*>(AddChild(std::make_unique<DiagramLabel>(text, controlPoint)));
}

bool DiagramComponent::SetLabelText(int controlPoint, const std::string& text)
{
    for (const auto& child : children_) {
        auto* label = dynamic_cast<DiagramLabel*>(child.get());
        if (label == nullptr || label->GetControlPoint() != controlPoint) continue;
        label->SetText(text);
        // Invalidates the owner's bounds rather than the label's, since a label's own bounds are
        // an empty point.
        if (DiagramModel* model = GetDiagramModel()) model->InvalidateRegion(GetBounds());
        return true;
    }
    return false;
}

DiagramPort* DiagramComponent::AddPort(DiagramPoint offset)
{
    ports_.push_back(std::make_unique<DiagramPort>(this, offset));
    return ports_.back().get();
}

void DiagramComponent::OnAttach(DiagramComponent* container)
{
    if (container && parent_ == nullptr) parent_ = container;
    attached_ = true;
}

void DiagramComponent::Refresh()
{
    if (DiagramModel* model = GetDiagramModel()) model->UpdateComponent(this);
}

// ---- symbol ------------------------------------------------------------

bool DiagramSymbol::LoadSymbol(UINT resourceId)
{
    DiagramSymbolInfo info;
    if (!GetDiagramResources().LoadSymbol(resourceId, info)) return false;
    symbolId_ = resourceId;
    // Reloading keeps the top-left corner and only changes the size; a first load places the
    // symbol at a default point.
    const DiagramPoint origin = HasPosition() ? GetBounds().TopLeft() : DiagramPoint{};
    SetBounds({origin.x, origin.y, origin.x + info.width, origin.y + info.height});
    // Existing ports are kept, so loading a second symbol adds none.
    if (GetPortCount() == 0) {
        for (const DiagramPoint& p : info.ports) AddPort(p);
    }
    return true;
}

// ---- label -------------------------------------------------------------

DiagramLabel::DiagramLabel(std::string text, int controlPoint)
    : text_(std::move(text)), controlPoint_(controlPoint)
{
}

DiagramLabel::~DiagramLabel()
{
    SetLineStyle(nullptr);
    SetFontStyle(nullptr);
    SetFillStyle(nullptr);
}

DiagramPoint DiagramLabel::GetAnchor() const
{
    DiagramPoint base;
    if (GetParent() && GetParent()->HasPosition()) base = GetParent()->GetBounds().ControlPoint(controlPoint_);
    return {base.x + offset_.x, base.y + offset_.y};
}

DiagramRect DiagramLabel::GetBounds() const
{
    const DiagramPoint a = GetAnchor();
    return {a.x, a.y, a.x, a.y};
}

void DiagramLabel::MoveBy(int dx, int dy)
{
    // Only the offset changes; moving the parent's bounds shifts the base point instead.
    offset_.x += dx;
    offset_.y += dy;
}

namespace {
template <class T>
void SwapStyle(T*& slot, T* style)
{
    // The equality check stops re-setting the current style from releasing it; otherwise the new
    // reference is taken before the old one is dropped.
    if (style == slot) return;
    if (style) style->AddRef();
    if (slot) slot->Release();
    slot = style;
}
}  // namespace

void DiagramLabel::SetLineStyle(DiagramLineStyle* style) { SwapStyle(line_, style); }
void DiagramLabel::SetFontStyle(DiagramFontStyle* style) { SwapStyle(font_, style); }
void DiagramLabel::SetFillStyle(DiagramFillStyle* style) { SwapStyle(fill_, style); }

// ---- image -------------------------------------------------------------

std::unique_ptr<DiagramImage> DiagramImage::FromResource(UINT bitmapId, DWORD transparentColor)
{
    std::unique_ptr<DiagramImage> image(new DiagramImage);
    image->bitmapId_ = bitmapId;
    image->transparent_ = transparentColor;
    // Availability is checked once at creation and loaded_ is not refreshed afterwards.
    image->loaded_ = GetDiagramResources().HasBitmap(bitmapId);
    return image;
}

std::unique_ptr<DiagramImage> DiagramImage::FromFile(const std::string& path, DWORD transparentColor)
{
    std::unique_ptr<DiagramImage> image(new DiagramImage);
    image->filePath_ = path;
    image->transparent_ = transparentColor;
    image->loaded_ = !path.empty() && GetDiagramResources().CanLoadImageFile(path);
    return image;
}

void DiagramImage::OnAttach(DiagramComponent* container)
{
    DiagramComponent::OnAttach(container);
    // Tests the base HasPosition, i.e. the image's own bounds; the copied rectangle is then
    // shifted with the parent by later MoveBy calls.
    if (!DiagramComponent::HasPosition() && container && container->HasPosition()) SetBounds(container->GetBounds());
}

// ---- resources ---------------------------------------------------------

namespace {

class DefaultResources : public IDiagramResources {
public:
    bool LoadSymbol(UINT, DiagramSymbolInfo& info) override
    {
        // Fallback provider: every symbol id loads with default size and one port at its centre,
        // every bitmap counts as present, and a file counts as loadable when it opens for binary
        // reading.
        info = DiagramSymbolInfo{};
        info.ports = {{info.width / 2, info.height / 2}};
        return true;
    }
    bool HasBitmap(UINT) override { return true; }
    bool CanLoadImageFile(const std::string& path) override
    {
        std::ifstream in(path, std::ios::binary);
        return in.good();
    }
};

// Not owned; SetDiagramResources stores the pointer as given, and nullptr returns to the defaults.
IDiagramResources* g_resources = nullptr;

}  // namespace

void SetDiagramResources(IDiagramResources* resources) { g_resources = resources; }

IDiagramResources& GetDiagramResources()
{
    static DefaultResources defaults;
    return g_resources ? *g_resources : defaults;
}
