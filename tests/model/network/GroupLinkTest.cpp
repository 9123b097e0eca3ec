// Group links: the one-bend route, the connect notification and their records.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CanLink.h"
#include "LogCapture.h"
#include "ProjectFile.h"
#include "SampleNetwork.h"

using namespace samplenet;

namespace {

using Points = std::vector<DiagramPoint>;

// A component whose only port sits at p.
std::unique_ptr<DiagramComponent> PortAt(DiagramPoint p)
{
    auto component = std::make_unique<DiagramComponent>();
    // The bounds run 10 either side of p, so the port placed at (10, 10) lands on p itself, which
    // the route expectations below rely on; for example p = (32, 32) gives bounds (22, 22, 42, 42)
    // and a port at (32, 32).
    component->SetBounds({p.x - 10, p.y - 10, p.x + 10, p.y + 10});
    component->AddPort({10, 10});
    return component;
}

}  // namespace

// Connect only wires the ports. It sets the tail to the first argument and the head to the second,
// and it marks both ports as connected. The two vertices stay at the origin until Route is called.
TEST(GroupLink, ConnectMarksBothPortsAndLeavesTheShapeAlone)
{
    auto group = PortAt({32, 32});
    auto device = PortAt({232, 332});
    CanLinkComponent link;
    ASSERT_TRUE(link.Connect(group->GetPort(0), device->GetPort(0)));
    EXPECT_FALSE(group->GetPort(0)->IsUnconnected());
    EXPECT_FALSE(device->GetPort(0)->IsUnconnected());
    EXPECT_EQ(link.GetTailPort(), group->GetPort(0));
    EXPECT_EQ(link.GetHeadPort(), device->GetPort(0));
    EXPECT_NE(dynamic_cast<CanLink*>(link.GetShape()), nullptr);
    // Connecting does not lay the link out; the device does that.
    EXPECT_EQ(link.GetVertices(), (Points{{0, 0}, {0, 0}}));
}

TEST(GroupLink, ConnectWithoutAPortFails)
{
    auto group = PortAt({0, 0});
    CanLinkComponent link;
    // A null head makes Connect return false, and the group's port remains unconnected. A failed
    // connect leaves no half-made link behind.
    EXPECT_FALSE(link.Connect(group->GetPort(0), nullptr));
    EXPECT_TRUE(group->GetPort(0)->IsUnconnected());
}

TEST(GroupLink, RouteLeavesTheGroupAcrossThenGoesDown)
{
    struct Case {
        DiagramPoint group, device;
        Points expected;
    };
    // The bend sits at (head.x, tail.y). For tail (32, 32) and head (232, 332) that is (232, 32).
    // When the device is straight below, the bend repeats the tail point, so there are still three
    // vertices.
    const Case cases[] = {
        {{32, 32}, {232, 332}, {{32, 32}, {232, 32}, {232, 332}}},  // below and to the right
        {{32, 32}, {32, 332}, {{32, 32}, {32, 32}, {32, 332}}},     // straight below: no horizontal length
        {{300, 50}, {100, 20}, {{300, 50}, {100, 50}, {100, 20}}},  // above and to the left
    };
    // Every case builds fresh components and a fresh link, so no vertices carry over between
    // cases.
    for (const Case& c : cases) {
        auto group = PortAt(c.group);
        auto device = PortAt(c.device);
        CanLinkComponent link;
        ASSERT_TRUE(link.Connect(group->GetPort(0), device->GetPort(0)));
        EXPECT_TRUE(link.Route());
        EXPECT_EQ(link.GetVertices(), c.expected);
        // Routing again changes nothing.
        EXPECT_TRUE(link.Route());
        EXPECT_EQ(link.GetVertices(), c.expected);
    }
}

TEST(GroupLink, ShapeRouteWithMissingPortsAndOtherVertexCounts)
{
    CanLink shape;
    shape.SetVertices({{1, 1}, {5, 9}});
    // With no ports, the shape routes its own two vertices. It inserts the bend (5, 1) between
    // them and reports 1.
    EXPECT_EQ(shape.Route(nullptr, nullptr), 1);
    EXPECT_EQ(shape.GetVertices(), (Points{{1, 1}, {5, 1}, {5, 9}}));

    CanLink single;
    single.SetVertices({{1, 1}});
    // A single vertex cannot take a bend, so Route reports 0 and leaves the vertex as it was.
    EXPECT_EQ(single.Route(nullptr, nullptr), 0);
    EXPECT_EQ(single.GetVertices(), (Points{{1, 1}}));

    auto head = PortAt({20, 30});
    CanLink four;
    four.SetVertices({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(four.Route(nullptr, head->GetPort(0)), 1);
    // With only a head port, the first vertex (0, 0) is kept. The bend becomes (20, 0) and the
    // third vertex moves to the port at (20, 30). The fourth vertex, (3, 3), is left untouched.
    EXPECT_EQ(four.GetVertices(), (Points{{0, 0}, {20, 0}, {20, 30}, {3, 3}}));
}

TEST(GroupLink, LinksComeBackFromAProjectAttachedToTheirDevices)
{
    LogCapture log;
    const std::string path = "/projects/links.dvx";
    CCanOpen3Model model;
    CCanGroup* group = AddGroup(model, "Cell", {100, 100});
    CCanDevice* io = AddDevice(model, "TARN_DIO16.eds", 2, group);
    CCanDevice* drive = AddDevice(model, "TARN_SD200.eds", 3, group);
    ASSERT_TRUE(group && io && drive);
    ASSERT_NE(io->GetLinkComponent(), nullptr);
    // A device added under a group already comes with its link, routed to three vertices.
    EXPECT_EQ(io->GetLinkComponent()->GetVertexCount(), 3u);
    const Points ioVertices = io->GetLinkComponent()->GetVertices();

    const std::vector<BYTE> bytes = ProjectFile::Store(model, path);
    CCanOpen3Model back;
    CArchive ar(CArchive::load, bytes, path);
    ProjectFile::Read(ar, back);

    std::vector<CanLinkComponent*> links;
    // The links are found among the read model's children in child order. The io device was added
    // first, so its link is links[0].
    for (const auto& child : back.Children()) {
        if (auto* link = dynamic_cast<CanLinkComponent*>(child.get())) links.push_back(link);
    }
    ASSERT_EQ(links.size(), 2u);
    CCanGroup* backGroup = back.FindGroup(group->GetId());
    CCanDevice* backIo = back.FindDevice(2);
    ASSERT_TRUE(backGroup && backIo);
    CanLinkComponent* link = links[0];
    EXPECT_NE(dynamic_cast<CanLink*>(link->GetShape()), nullptr);
    EXPECT_EQ(link->GetTailPort(), backGroup->GetPort(0));
    EXPECT_EQ(link->GetHeadPort(), backIo->GetPort(0));
    EXPECT_FALSE(backIo->GetPort(0)->IsUnconnected());
    EXPECT_EQ(backIo->GetLinkComponent(), link);
    EXPECT_EQ(back.FindDevice(3)->GetLinkComponent(), links[1]);
    EXPECT_EQ(link->GetVertices(), ioVertices);
}

TEST(GroupLink, ALinkToAComponentOutsideTheNetworkCannotBeRead)
{
    LogCapture log;
    const std::string path = "/projects/stray.dvx";
    CCanOpen3Model model;
    CCanGroup* group = AddGroup(model, "Cell", {0, 0});
    auto stray = PortAt({500, 500});
    // No component in the model carries id 4242, so the stored link names a head that reading
    // cannot resolve.
    stray->SetId(4242);
    auto link = std::make_unique<CanLinkComponent>();
    ASSERT_TRUE(link->Connect(group->GetPort(0), stray->GetPort(0)));
    model.AppendChild(std::move(link));
    const std::vector<BYTE> bytes = ProjectFile::Store(model, path);

    CCanOpen3Model back;
    // The group the target model holds beforehand shows whether a failed read leaves any partial
    // content behind.
    AddGroup(back, "Kept", {0, 0});
    CArchive ar(CArchive::load, bytes, path);
    EXPECT_THROW(ProjectFile::Read(ar, back), ArchiveError);
    // After the throw, only the earlier group remains; nothing from the stored file was kept.
    ASSERT_EQ(back.GetChildCount(), 1u);
    EXPECT_EQ(static_cast<CCanGroup*>(back.GetChild(0))->GetName(), "Kept");
}
