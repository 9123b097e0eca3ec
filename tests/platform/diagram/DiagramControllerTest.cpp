/*
 * Exercises the diagram view layer over a DiagramModel. DiagramTransform converts between window
 * and diagram coordinates using zoom and scroll. DiagramController handles the extent,
 * zoom-to-fit, hit testing, selection by click and rubber band, dragging, pending insertion and
 * deletion. Each test builds a Fixture: its ProbeBox components count refreshes and destructions
 * through a shared Probe, and its controller subclass records each link it is told is being
 * deleted and each finished move. Mouse handlers are driven in press, move, release order, as a
 * window would deliver them.
 */
#include <gtest/gtest.h>

#include "DiagramController.h"
#include "DiagramLink.h"
#include "DiagramModel.h"

namespace {

// A box that counts its destruction and its refreshes.
struct Probe {
    int destroyed = 0;
    int refreshed = 0;
};

class ProbeBox : public DiagramSymbol {
public:
    ProbeBox(Probe* probe, DiagramRect r) : probe_(probe)
    {
        SetBounds(r);
        // The port sits at the box's centre, relative to its bounds: a 64-unit box at the origin
        // puts a link end at (32, 32), and one at (200, 200) puts it at (232, 232).
        AddPort({r.Width() / 2, r.Height() / 2});
    }
    ~ProbeBox() override
    {
        // Counting destruction lets tests prove a component was freed exactly once.
        if (probe_ != nullptr) ++probe_->destroyed;
    }
    void Refresh() override
    {
        if (probe_ != nullptr) ++probe_->refreshed;
        // The base call lets a counted refresh still do the symbol's own work.
        DiagramSymbol::Refresh();
    }

private:
    Probe* probe_;
};

class LinkForgettingController : public DiagramController {
public:
    using DiagramController::DiagramController;
    std::vector<DiagramLink*> forgotten;
    int moved = 0;

protected:
    // Called for each link the controller removes, including a link removed only because one of
    // its endpoints went.
    void OnDeletingLink(DiagramLink* link) override { forgotten.push_back(link); }
    // Counts finished moves; the drag test expects one for a whole drag, not one per mouse move.
    void OnSelectionMoved() override { ++moved; }
};

struct Fixture {
    DiagramModel model;
    // model is declared first, so it exists when ctl is built with its address.
    LinkForgettingController ctl{&model};
    Probe probe;

    DiagramComponent* Add(DiagramRect r)
    {
        auto box = std::make_unique<ProbeBox>(&probe, r);
        DiagramComponent* raw = box.get();
        model.AppendChild(std::move(box));
        return raw;
    }
    DiagramLink* Link(DiagramComponent* a, DiagramComponent* b)
    {
        // Connects each box's single centre port; a null result means the controller refused the
        // link.
        return ctl.InsertLink(std::make_unique<DiagramLink>(), a->GetPort(0), b->GetPort(0));
    }
};

}  // namespace

TEST(DiagramTransform, WindowAndDiagramPointsRoundTrip)
{
    // A diagram point is the window point plus scroll, divided by zoom: at zoom 1.5 with scroll
    // (30, 15), window (120, 60) maps to (150/1.5, 75/1.5) = (100, 50). The inverse must give the
    // window point back exactly.
    struct Case {
        double zoom;
        int sx, sy;
        DiagramPoint window, diagram;
    } cases[] = {
        {1.0, 0, 0, {100, 50}, {100, 50}},
        {1.0, 30, 40, {100, 50}, {130, 90}},
        {1.5, 0, 0, {150, 75}, {100, 50}},
        {1.5, 30, 15, {120, 60}, {100, 50}},
        {0.5, 0, 0, {50, 25}, {100, 50}},
        {0.5, 20, 10, {30, 15}, {100, 50}},
    };
    for (const Case& c : cases) {
        DiagramTransform t;
        t.zoom = c.zoom;
        t.scrollX = c.sx;
        t.scrollY = c.sy;
        EXPECT_EQ(t.WindowToDiagram(c.window), c.diagram) << c.zoom << " " << c.sx;
        EXPECT_EQ(t.DiagramToWindow(c.diagram), c.window) << c.zoom << " " << c.sx;
    }
}

TEST(DiagramTransform, ScrollIsClampedToTheExtent)
{
    DiagramTransform t;
    t.clientWidth = 800;
    t.clientHeight = 600;
    // A client larger than the extent cannot scroll.
    t.scrollX = 50;
    t.scrollY = 50;
    // The largest scroll is the zoomed extent minus the client size. A 500 by 400 extent against
    // an 800 by 600 client gives a negative limit, so the scroll clamps to 0.
    t.ClampScroll({0, 0, 500, 400});
    EXPECT_EQ(t.scrollX, 0);
    EXPECT_EQ(t.scrollY, 0);
    // The lower-right corner stops at the client's corner.
    t.scrollX = 100000;
    t.scrollY = -5;
    t.ClampScroll({0, 0, 10000, 10000});
    // 10000 minus 800 gives 9200, and a negative scroll clamps to 0.
    EXPECT_EQ(t.scrollX, 9200);
    EXPECT_EQ(t.scrollY, 0);
    t.zoom = 0.5;
    t.scrollX = 100000;
    t.ClampScroll({0, 0, 10000, 10000});
    // At zoom 0.5 the extent shows 5000 wide, so the limit becomes 5000 minus 800 = 4200.
    EXPECT_EQ(t.scrollX, 4200);
}

TEST(DiagramTransform, WheelScrollsOneLinePerNotch)
{
    // A delta of 120 is one notch and moves 10 units here, and a negative delta scrolls down or
    // right. Ctrl, or a view with only the horizontal bar, turns the motion sideways.
    struct Case {
        int delta;
        bool control, onlyHorizontal;
        int sx, sy;
    } cases[] = {
        {-120, false, false, 100, 110},  // one notch towards the user: down
        {240, false, false, 100, 80},    // two notches away: up
        {-120, true, false, 110, 100},   // Ctrl: sideways
        {-120, false, true, 110, 100},   // only the horizontal bar
    };
    for (const Case& c : cases) {
        DiagramTransform t;
        t.clientWidth = t.clientHeight = 100;
        t.scrollX = t.scrollY = 100;
        t.Wheel(c.delta, c.control, c.onlyHorizontal, {0, 0, 1000, 1000});
        EXPECT_EQ(t.scrollX, c.sx) << c.delta;
        EXPECT_EQ(t.scrollY, c.sy) << c.delta;
    }
}

TEST(DiagramController, ExtentGrowsToHoldEveryComponent)
{
    Fixture f;
    // With no components, the extent is the model's logical 10000 by 10000.
    EXPECT_EQ(f.ctl.GetExtent(), (DiagramRect{0, 0, 10000, 10000}));
    // A group member laid out past the model's logical size must be reachable.
    f.Add({10076, 100, 10140, 164});
    const DiagramRect extent = f.ctl.GetExtent();
    EXPECT_GE(extent.right, 10140);
    // Only the side a component crosses grows; the bottom keeps the logical size.
    EXPECT_EQ(extent.bottom, 10000);
    DiagramTransform& t = f.ctl.GetTransform();
    t.clientWidth = 800;
    t.clientHeight = 600;
    t.scrollX = 1 << 20;
    t.ClampScroll(extent);
    // After clamping, the client's right edge reaches the far component, so it can be scrolled
    // into view.
    EXPECT_GE(t.scrollX + t.clientWidth, 10140);
}

TEST(DiagramController, ZoomToFitAndToSelectionShowTheirNodesWithAMargin)
{
    Fixture f;
    f.Add({100, 100, 200, 150});
    DiagramComponent* far = f.Add({300, 400, 400, 500});
    DiagramTransform& t = f.ctl.GetTransform();
    t.clientWidth = 400;
    t.clientHeight = 300;

    // Both nodes and 20 units around them: 340 x 440 from (80, 80).
    f.ctl.ZoomToFit();
    // The zoom is the smaller of 400/340 and 300/440, so the height limits it.
    EXPECT_DOUBLE_EQ(t.zoom, 300.0 / 440.0);
    // The scroll is the margin's corner times the zoom: 80 × 300/440 ≈ 54.5, rounded to 55 on both
    // axes.
    EXPECT_EQ(t.scrollX, 55);
    EXPECT_EQ(t.scrollY, 55);

    // The selected node alone: 140 x 140 from (280, 380).
    f.ctl.Select(far);
    f.ctl.ZoomToSelection();
    EXPECT_DOUBLE_EQ(t.zoom, 300.0 / 140.0);
    // 280 × 300/140 = 600, and 380 × 300/140 ≈ 814.3, giving 814.
    EXPECT_EQ(t.scrollX, 600);
    EXPECT_EQ(t.scrollY, 814);

    // Nothing selected: the view stays as it is.
    f.ctl.ClearSelection();
    f.ctl.ZoomToSelection();
    EXPECT_DOUBLE_EQ(t.zoom, 300.0 / 140.0);
}

TEST(DiagramController, HitTestFindsTopLevelNodesLabelsAndLinks)
{
    Fixture f;
    DiagramComponent* a = f.Add({0, 0, 64, 64});
    DiagramComponent* b = f.Add({32, 32, 96, 96});  // overlaps a, drawn later
    DiagramComponent* c = f.Add({300, 0, 364, 64});
    c->AddLabel("Label", CP_BOTTOM_CENTER)->MoveBy(0, 20);
    DiagramLink* link = f.Link(a, c);
    ASSERT_NE(link, nullptr);

    // Components added later are drawn on top and win where boxes overlap. The second argument
    // skips one component, so the one beneath it is found.
    EXPECT_EQ(f.ctl.HitTest({40, 40}), b);                  // topmost
    EXPECT_EQ(f.ctl.HitTest({40, 40}, b), a);               // ignoring the one above
    EXPECT_EQ(f.ctl.HitTest({10, 10}), a);
    // c's bottom is at 64 and its label was moved 20 further down, so a point at y 84 below c's
    // centre hits the label, which is reported as its owner c.
    EXPECT_EQ(f.ctl.HitTest({332, 84}), c);                 // its label
    // The link runs between the two centres along y 32; a point 2 units off still hits it, but one
    // 18 units off does not.
    EXPECT_EQ(f.ctl.HitTest({200, 34}), link);              // near the line a-c
    EXPECT_EQ(f.ctl.HitTest({200, 50}), nullptr);           // too far from it
    // At c's port, the node wins over the link that ends there.
    EXPECT_EQ(f.ctl.HitTest({332, 32}), c);                 // a node over its link end
    EXPECT_EQ(f.ctl.HitTest({1000, 1000}), nullptr);
}

TEST(DiagramController, ClicksSelectAddToggleAndClear)
{
    Fixture f;
    DiagramComponent* a = f.Add({0, 0, 64, 64});
    DiagramComponent* b = f.Add({100, 0, 164, 64});
    int notified = 0;
    f.ctl.SetStateListener([&] { ++notified; });

    // A plain click replaces the selection and records the pressed component. Ctrl adds to the
    // selection, Shift toggles so a is removed, and a click on empty space clears both.
    EXPECT_TRUE(f.ctl.SelectAtPoint({10, 10}, 0));
    EXPECT_EQ(f.ctl.GetSelection(), (std::vector<DiagramComponent*>{a}));
    EXPECT_EQ(f.ctl.GetPressedComponent(), a);
    f.ctl.SelectAtPoint({110, 10}, MK_CONTROL);
    EXPECT_EQ(f.ctl.GetSelection(), (std::vector<DiagramComponent*>{a, b}));
    f.ctl.SelectAtPoint({10, 10}, MK_SHIFT);
    EXPECT_EQ(f.ctl.GetSelection(), (std::vector<DiagramComponent*>{b}));
    EXPECT_FALSE(f.ctl.SelectAtPoint({500, 500}, 0));
    EXPECT_TRUE(f.ctl.GetSelection().empty());
    EXPECT_EQ(f.ctl.GetPressedComponent(), nullptr);
    // The listener fires on selection changes, at least once for each of the four clicks.
    EXPECT_GE(notified, 4);
}

TEST(DiagramController, RubberBandSelectsWhollyEnclosedNodesInModelOrder)
{
    Fixture f;
    DiagramComponent* a = f.Add({10, 10, 50, 50});
    DiagramComponent* b = f.Add({100, 10, 140, 50});
    f.Add({180, 10, 260, 50});  // only partly inside
    // A press on empty space starts a rubber band anchored at the press point.
    f.ctl.OnLButtonDown(200, 100, MK_LBUTTON);
    EXPECT_EQ(f.ctl.GetDrag(), DiagramController::Drag::RubberBand);
    f.ctl.OnMouseMove(100, 40, MK_LBUTTON);
    f.ctl.OnMouseMove(0, 0, MK_LBUTTON);
    f.ctl.OnLButtonUp(0, 0, 0);
    // The final band runs from (0, 0) to (200, 100). The third box reaches x 260, past the band,
    // so only a and b are taken, listed in model order.
    EXPECT_EQ(f.ctl.GetSelection(), (std::vector<DiagramComponent*>{a, b}));
    EXPECT_EQ(f.ctl.GetDrag(), DiagramController::Drag::None);
}

TEST(DiagramController, DraggingMovesTheSelectionAndReroutesItsLinks)
{
    Fixture f;
    DiagramComponent* a = f.Add({0, 0, 64, 64});
    DiagramComponent* b = f.Add({200, 200, 264, 264});
    DiagramLink* link = f.Link(a, b);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetVertices().front(), (DiagramPoint{32, 32}));
    EXPECT_EQ(link->GetVertices().back(), (DiagramPoint{232, 232}));

    // The press lands on b, which selects it and starts a move.
    f.ctl.OnLButtonDown(220, 220, MK_LBUTTON);
    f.ctl.OnMouseMove(240, 230, MK_LBUTTON);
    f.ctl.OnMouseMove(320, 250, MK_LBUTTON);
    f.ctl.OnLButtonUp(320, 250, 0);
    // The move follows the total offset from the press, (320 − 220, 250 − 220) = (100, 30). So b
    // goes from (200, 200) to (300, 230), and its link end goes from (232, 232) to (332, 262)
    // while the other end stays put.
    EXPECT_EQ(b->GetBounds(), (DiagramRect{300, 230, 364, 294}));
    EXPECT_EQ(link->GetVertices().back(), (DiagramPoint{332, 262}));
    EXPECT_EQ(link->GetVertices().front(), (DiagramPoint{32, 32}));
    EXPECT_GE(f.probe.refreshed, 1);
    // OnSelectionMoved fires once for the whole drag, not once for each move.
    EXPECT_EQ(f.ctl.moved, 1);
    // A release that never arrived (a modal dialog took it) ends the drag.
    f.ctl.OnLButtonDown(320, 250, MK_LBUTTON);
    // A move without the button flag, arriving during a drag, ends the drag.
    f.ctl.OnMouseMove(330, 250, 0);
    EXPECT_EQ(f.ctl.GetDrag(), DiagramController::Drag::None);
}

TEST(DiagramController, PendingInsertionIsPlacedCentredOrFreed)
{
    Fixture f;
    f.ctl.GetTransform().scrollX = 100;
    f.ctl.BeginInsert(std::make_unique<ProbeBox>(&f.probe, DiagramRect{0, 0, 40, 20}));
    EXPECT_TRUE(f.ctl.IsInserting());
    // The press does not select or drag; the release places.
    f.ctl.OnLButtonDown(50, 50, MK_LBUTTON);
    EXPECT_EQ(f.ctl.GetDrag(), DiagramController::Drag::None);
    // The release centres the 40 by 20 box on the diagram point. Window (50, 50) with scroll x 100
    // at zoom 1 is (150, 50), so the bounds become (130, 40, 170, 60), and the placed box becomes
    // the selection.
    f.ctl.OnLButtonUp(50, 50, 0);
    ASSERT_EQ(f.model.GetChildCount(), 1u);
    DiagramComponent* placed = f.model.GetChild(0);
    EXPECT_EQ(placed->GetBounds(), (DiagramRect{130, 40, 170, 60}));
    EXPECT_EQ(f.ctl.GetSelection(), (std::vector<DiagramComponent*>{placed}));
    EXPECT_FALSE(f.ctl.IsInserting());

    // A right click cancels: the pending component is freed, never added.
    f.ctl.BeginInsert(std::make_unique<ProbeBox>(&f.probe, DiagramRect{0, 0, 40, 20}));
    f.ctl.OnRButtonDown(10, 10, MK_RBUTTON);
    f.ctl.OnRButtonUp(10, 10, 0);
    // The controller reports that this right click cancelled an insertion; the pending box is
    // destroyed, and the model still holds one child.
    EXPECT_TRUE(f.ctl.LastRightClickCancelledInsert());
    EXPECT_EQ(f.probe.destroyed, 1);
    EXPECT_EQ(f.model.GetChildCount(), 1u);

    // A component the model refuses (it has a parent already) is gone, and
    // nothing is selected.
    auto parented = std::make_unique<ProbeBox>(&f.probe, DiagramRect{0, 0, 10, 10});
    DiagramSymbol holder;
    parented->SetParent(&holder);
    f.ctl.BeginInsert(std::move(parented));
    // The model will not take a component that already has a parent, so placement returns null and
    // the pending component is destroyed.
    EXPECT_EQ(f.ctl.PlacePendingCentered({0, 0}), nullptr);
    EXPECT_EQ(f.probe.destroyed, 2);
}

TEST(DiagramController, DeleteFreesParentsWithChildrenOnceAndTheirLinks)
{
    Fixture f;
    DiagramComponent* group = f.Add({0, 0, 64, 64});
    DiagramComponent* member = f.Add({100, 100, 164, 164});
    DiagramComponent* other = f.Add({300, 0, 364, 64});
    DiagramLabel* label = group->AddLabel("G", CP_BOTTOM_CENTER);
    DiagramLink* inSet = f.Link(group, member);
    DiagramLink* attached = f.Link(other, group);  // not named in the set
    DiagramLink* stays = f.Link(other, member);
    ASSERT_TRUE(inSet && attached && stays);
    f.ctl.Select(group);
    f.ctl.Select(other, true);

    // The set repeats the group and names its label, a child it owns.
    f.ctl.DeleteComponents({group, label, inSet, group});
    // Only ProbeBoxes count, so 1 means group was freed exactly once; its label is not a ProbeBox.
    EXPECT_EQ(f.probe.destroyed, 1);
    // attached goes, although it is not named, because one of its ends was on group; inSet goes as
    // named; stays links two survivors and remains.
    ASSERT_EQ(f.model.GetChildCount(), 3u);  // member, other and the link between them
    for (const auto& c : f.model.Children()) {
        EXPECT_NE(c.get(), static_cast<DiagramComponent*>(inSet));
        EXPECT_NE(c.get(), static_cast<DiagramComponent*>(attached));
    }
    // Both links that went were announced; the other's port is free again.
    EXPECT_EQ(f.ctl.forgotten.size(), 2u);
    // Deleted components leave the selection, so only other stays selected.
    EXPECT_TRUE(f.ctl.GetSelection() == std::vector<DiagramComponent*>{other});
}
