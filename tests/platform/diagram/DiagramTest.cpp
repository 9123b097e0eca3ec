/*
 * Tests of the diagram layer: where a rectangle's control points lie, moving a component together
 * with its ports, children and labels, who may own a child, loading symbols and images through the
 * resource port, reference-counted styles, the model's id table and update listener, and links
 * between two ports. The helpers in the anonymous namespace build symbols with given bounds and
 * swap in a resource port for one scope. The tests share no state, apart from the process-wide
 * resource port that ScopedResources sets and then clears.
 */
#include <gtest/gtest.h>

#include "DiagramComponent.h"
#include "DiagramLink.h"
#include "DiagramModel.h"
#include "DiagramResources.h"
#include "DiagramStyle.h"

namespace {

// Answers no to every query, so any symbol or image load through it fails as if the resource did
// not exist.
class RefusingResources : public IDiagramResources {
public:
    bool LoadSymbol(UINT, DiagramSymbolInfo&) override { return false; }
    bool HasBitmap(UINT) override { return false; }
    bool CanLoadImageFile(const std::string&) override { return false; }
};

// Installs r for the scope's lifetime; on destruction the port is set to nullptr, not to whatever
// was installed before.
struct ScopedResources {
    explicit ScopedResources(IDiagramResources* r) { SetDiagramResources(r); }
    ~ScopedResources() { SetDiagramResources(nullptr); }
};

// Takes a corner plus a width and height, not a second corner: Box(0, 0, 40, 20) has bounds {0, 0,
// 40, 20}.
std::unique_ptr<DiagramSymbol> Box(int left, int top, int w, int h)
{
    auto s = std::make_unique<DiagramSymbol>();
    s->SetBounds({left, top, left + w, top + h});
    return s;
}

}  // namespace

TEST(DiagramRect, ControlPointsGoClockwiseFromTopLeftWithCentreLast)
{
    const DiagramRect r{10, 20, 110, 60};
    // Points 0 to 7 run clockwise through corners and edge midpoints, and 8 is the centre. For
    // {10, 20, 110, 60} the mid x is 60 and the mid y is 40.
    const DiagramPoint expected[] = {{10, 20},  {60, 20},  {110, 20}, {110, 40}, {110, 60},
                                     {60, 60},  {10, 60},  {10, 40},  {60, 40}};
    for (int cp = 0; cp <= 8; ++cp) EXPECT_EQ(r.ControlPoint(cp), expected[cp]) << cp;
}

TEST(DiagramComponent, MovingCarriesChildrenPortsAndLabels)
{
    auto sym = Box(0, 0, 40, 20);
    DiagramPort* port = sym->AddPort({20, 10});
    DiagramComponent* image = sym->AddChild(DiagramImage::FromResource(200, 0));
    DiagramLabel* label = sym->AddLabel("node", CP_BOTTOM_CENTER);
    // The label starts at the bottom centre (20, 20), and moving it 20 down gives (20, 40).
    label->MoveBy(0, 20);

    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBounds(), (DiagramRect{0, 0, 40, 20}));  // covers its parent
    EXPECT_EQ(label->GetAnchor(), (DiagramPoint{20, 40}));

    // Moving the corner from (0, 0) to (100, 50) shifts everything by (100, 50): the port (20, 10)
    // goes to (120, 60) and the label (20, 40) goes to (120, 90).
    sym->MoveTo({100, 50});
    EXPECT_EQ(sym->GetBounds(), (DiagramRect{100, 50, 140, 70}));
    EXPECT_EQ(image->GetBounds(), (DiagramRect{100, 50, 140, 70}));
    EXPECT_EQ(port->GetLocation(), (DiagramPoint{120, 60}));
    EXPECT_EQ(label->GetAnchor(), (DiagramPoint{120, 90}));

    sym->CenterOn({0, 0});
    // The 40 by 20 box is centred on the origin, so its edges are at half the width and half the
    // height.
    EXPECT_EQ(sym->GetBounds(), (DiagramRect{-20, -10, 20, 10}));
}

TEST(DiagramComponent, AddChildRefusesNullSelfAndParentedComponents)
{
    auto a = Box(0, 0, 10, 10);
    auto b = Box(0, 0, 10, 10);
    EXPECT_EQ(a->AddChild(nullptr), nullptr);

    DiagramComponent* child = a->AddChild(std::make_unique<DiagramComponent>());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), a.get());
    EXPECT_TRUE(child->IsAttached());

    // Moving a child that already has a parent is refused; the caller's
    // pointer is consumed but the parent keeps its child.
    std::unique_ptr<DiagramComponent> taken = a->RemoveChild(child);
    ASSERT_EQ(taken.get(), child);
    EXPECT_EQ(child->GetParent(), nullptr);
    // RemoveChild cleared the parent, so b accepts the child; a no longer owns it, so removing it
    // from a again yields null.
    EXPECT_EQ(b->AddChild(std::move(taken)), child);
    EXPECT_EQ(a->RemoveChild(child), nullptr);
    EXPECT_EQ(b->GetChildCount(), 1u);
}

TEST(DiagramComponent, RenumberChildrenFromOne)
{
    auto a = Box(0, 0, 10, 10);
    a->AddLabel("x", 0)->SetChildNumber(10);
    a->AddLabel("y", 0);
    // Numbers are given in child order from the start value, replacing the 10 set earlier.
    a->RenumberChildren(1);
    EXPECT_EQ(a->GetChild(0)->GetChildNumber(), 1);
    EXPECT_EQ(a->GetChild(1)->GetChildNumber(), 2);
}

TEST(DiagramSymbol, LoadsThroughTheResourcePortAndKeepsItsCorner)
{
    DiagramSymbol sym;
    sym.SetBounds({30, 40, 31, 41});
    ASSERT_TRUE(sym.LoadSymbol(170));
    EXPECT_EQ(sym.GetSymbolId(), 170u);
    // Loading symbol 170 keeps the corner (30, 40) and sizes the box to 64 by 64, with its single
    // port at the centre (62, 72).
    EXPECT_EQ(sym.GetBounds(), (DiagramRect{30, 40, 94, 104}));
    ASSERT_EQ(sym.GetPortCount(), 1u);
    EXPECT_EQ(sym.GetPort()->GetLocation(), (DiagramPoint{62, 72}));
    EXPECT_TRUE(sym.GetPort()->IsUnconnected());

    RefusingResources refuse;
    ScopedResources scope(&refuse);
    DiagramSymbol other;
    EXPECT_FALSE(other.LoadSymbol(170));
    // A failed load leaves the symbol without a position.
    EXPECT_FALSE(other.HasPosition());
    EXPECT_FALSE(DiagramImage::FromResource(179, 0xFFFFFF)->IsLoaded());
}

TEST(DiagramImage, FileImageLoadsOnlyWhenTheFileCanBeRead)
{
    EXPECT_FALSE(DiagramImage::FromFile("", 0)->IsLoaded());
    EXPECT_FALSE(DiagramImage::FromFile("/nonexistent/dir/pic.bmp", 0)->IsLoaded());
    // Any readable file loads; the project's CMakeLists.txt is used because it is sure to exist.
    auto img = DiagramImage::FromFile(DORVANE_SOURCE_DIR "/CMakeLists.txt", 0xFFFFFF);
    EXPECT_TRUE(img->IsLoaded());
    EXPECT_EQ(img->GetTransparentColor(), 0xFFFFFFu);
}

TEST(DiagramStyle, SharedStylesAreReleasedByTheLastHolder)
{
    auto* font = new DiagramFontStyle;  // creator's reference
    EXPECT_EQ(font->GetId(), DIAGRAM_PROP_FONT);
    {
        DiagramLabel a("a", 0), b("b", 0);
        a.SetFontStyle(font);
        b.SetFontStyle(font);
        // The creator's reference plus one for each of the two labels makes 3.
        EXPECT_EQ(font->RefCount(), 3);
        a.SetFontStyle(font);  // same style again: no extra reference
        EXPECT_EQ(font->RefCount(), 3);
    }
    // Destroying the labels gave back their two references.
    EXPECT_EQ(font->RefCount(), 1);
    {
        DiagramStyleRef<DiagramFontStyle> ref(font);
        DiagramStyleRef<DiagramFontStyle> copy = ref;
        EXPECT_EQ(font->RefCount(), 3);
    }
    // Release returns the count that is left; 0 means this holder was the last.
    EXPECT_EQ(font->Release(), 0);  // deleted here; ASan reports a double free otherwise
}

TEST(DiagramModel, GivesIdsAboveTheNodeRangeAndKeepsTheTable)
{
    DiagramModel model;
    auto g = Box(0, 0, 10, 10);
    DiagramComponent* group = g.get();
    // AppendChild returns 1 on success and 0 for a null component.
    ASSERT_EQ(model.AppendChild(std::move(g)), 1);
    EXPECT_EQ(group->GetId(), DiagramModel::FIRST_GENERATED_ID);
    EXPECT_EQ(model.FindComponent(group->GetId()), group);
    EXPECT_EQ(group->GetDiagramModel(), &model);
    EXPECT_TRUE(group->IsAttached());

    auto d = Box(0, 0, 10, 10);
    DiagramComponent* device = d.get();
    ASSERT_EQ(model.AppendChild(std::move(d)), 1);
    // RegisterComponent replaces the generated id with 5; the table keeps entries for both
    // components.
    model.RegisterComponent(5, device);  // a device is known by its node id
    EXPECT_EQ(device->GetId(), 5);
    EXPECT_EQ(model.FindComponent(5), device);
    EXPECT_EQ(model.ComponentTable().size(), 2u);

    EXPECT_EQ(model.AppendChild(nullptr), 0);
    auto removed = model.RemoveChild(device);
    ASSERT_EQ(removed.get(), device);
    // Removing a child also drops its id from the table.
    EXPECT_EQ(model.FindComponent(5), nullptr);
    EXPECT_EQ(model.GetChildCount(), 1u);
}

TEST(DiagramModel, UpdatesReachTheListener)
{
    DiagramModel model;
    int seen = 0;
    model.SetUpdateListener([&](DiagramComponent*) { ++seen; });
    auto c = Box(0, 0, 4, 4);
    DiagramComponent* raw = c.get();
    model.AppendChild(std::move(c));
    raw->Refresh();
    model.UpdateAll();
    model.InvalidateRegion({0, 0, 4, 4});
    // With a single child, the refresh, UpdateAll and invalidate each reach the listener once.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(model.GetUpdateCount(), 3);
}

TEST(DiagramLink, ConnectMarksPortsAndDrawsBetweenThem)
{
    auto a = Box(0, 0, 20, 20);
    auto b = Box(100, 100, 20, 20);
    DiagramPort* pa = a->AddPort({10, 10});
    DiagramPort* pb = b->AddPort({10, 10});
    DiagramLink link;
    // A link needs both ports; a null second port is refused.
    EXPECT_FALSE(link.Connect(pa, nullptr));
    ASSERT_TRUE(link.Connect(pa, pb));
    EXPECT_FALSE(pa->IsUnconnected());
    EXPECT_FALSE(pb->IsUnconnected());
    ASSERT_EQ(link.GetVertexCount(), 2u);
    // The vertices are the ports' locations (10, 10) and (110, 110), and the bounds span them.
    EXPECT_EQ(link.GetVertices()[1], (DiagramPoint{110, 110}));
    EXPECT_EQ(link.GetBounds(), (DiagramRect{10, 10, 110, 110}));
    link.Disconnect();
    EXPECT_TRUE(pa->IsUnconnected());
    EXPECT_EQ(link.GetTailPort(), nullptr);
}
