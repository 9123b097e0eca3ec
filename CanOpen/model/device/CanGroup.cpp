/*
 * A group node on the diagram. Construction sets its node kind and can fill in a default name and
 * comment. Attaching it loads its symbol, picture and name label. Refreshing it lays out the
 * devices whose group id equals the group's id in a row to the right of the group, then redraws
 * the group's bounds. Layout works only while the group's direct parent is the diagram model and
 * the group has a position.
 */
#include "CanGroup.h"

#include "CanDevice.h"
#include "DiagramLink.h"
#include "DiagramModel.h"
#include "StringTable.h"

IMPLEMENT_SERIAL(CCanGroup, 2 | CRuntimeClass::VERSIONABLE_SCHEMA)

namespace {
constexpr UINT IDS_DEFAULT_GROUP_NAME = 6265;
constexpr UINT IDS_DEFAULT_GROUP_COMMENT = 6266;
}  // namespace

CCanGroup::CCanGroup(BYTE noInit, BOOL withDefaults) : CCanComponent(noInit)
{
    SetNodeKind(KindGroup);
    // Without withDefaults the name and comment stay empty strings.
    if (withDefaults) {
        m_name = LoadStringById(IDS_DEFAULT_GROUP_NAME);
        m_comment = LoadStringById(IDS_DEFAULT_GROUP_COMMENT);
        SetConfigured(1);
    }
}

CCanGroup::~CCanGroup() = default;

void CCanGroup::OnAttach(DiagramComponent* container)
{
    // When the symbol does not load, the group gets no parent, picture or label and goes straight
    // to the base notification.
    if (LoadSymbol(IDR_NODE_SYMBOL)) {
        SetParent(container);
        std::unique_ptr<DiagramImage> image = DiagramImage::FromResource(IDB_GROUP_PICTURE, 0x000000);
        // Child number 1 is set only on a picture that loaded; an unloaded one is still handed to
        // AddChild.
        if (image->IsLoaded()) image->SetChildNumber(1);
        // A refused picture ends the notification here, the base one included.
        if (AddChild(std::move(image)) == nullptr) return;
        // The label sits at the bottom centre and is then moved 20 units down.
        AddLabel(m_name, CP_BOTTOM_CENTER)->MoveBy(0, 20);
        SetConfigured(1);
    }
    CCanComponent::OnAttach(container);
}

void CCanGroup::Refresh()
{
    CCanComponent::Refresh();
    // A null device moves every member, not just one.
    LayoutGroupMembers(nullptr);
    if (DiagramModel* model = GetDiagramModel()) model->InvalidateRegion(GetBounds());
}

void CCanGroup::LayoutGroupMembers(CCanDevice* device)
{
    DiagramComponent* parent = GetParent();
    // A group whose parent is some other component is not laid out.
    if (parent == nullptr || !parent->IsModel()) return;
    auto* model = static_cast<DiagramModel*>(parent);
    if (model->GetChildCount() == 0 || !HasPosition()) return;

    const DiagramRect r = GetBounds();
    const DiagramPoint origin = r.TopLeft();
    // For example, a group at (100,50) sized 40x30 puts its first member at (140,80). If that
    // member is 60 wide, the next one goes to x offset 40+120=160, at (260,80).
    int x = r.Width();
    const int y = r.Height();
    const int groupId = GetId();

    for (const auto& component : model->Children()) {
        auto* member = dynamic_cast<CCanDevice*>(component.get());
        if (member == nullptr || member->GetGroupId() != groupId) continue;
        if (device == nullptr || member == device) {
            member->MoveTo({origin.x + x, origin.y + y});
            // The link follows the device it leads to.
            if (DiagramLink* link = member->GetLinkComponent()) {
                link->Route();
                member->AttachLinkGeometry();
            }
        }
        // The offset grows for every member, moved or not, so a single device lands where a full
        // layout would put it.
        x += 2 * member->GetBounds().Width();
    }
    model->UpdateAll();
}
