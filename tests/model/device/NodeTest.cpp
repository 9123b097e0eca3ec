// Diagram nodes: the shared label styles, groups with their defaults and
// layout, and what a device shows when it joins the diagram.
#include <gtest/gtest.h>

#include "CanDevice.h"
#include "CanGroup.h"
#include "DiagramModel.h"
#include "DiagramResources.h"

namespace {

// A resources source that reports every symbol, bitmap and image file as unavailable. The group
// test installs it to drive the path where a node joins the diagram without its symbol.
class NoSymbols : public IDiagramResources {
public:
    bool LoadSymbol(UINT, DiagramSymbolInfo&) override { return false; }
    bool HasBitmap(UINT) override { return false; }
    bool CanLoadImageFile(const std::string&) override { return false; }
};

// Keeps only the direct children that are DiagramLabel, in child order, so tests can address
// labels[0] and labels[1] by position; grandchildren are not searched.
std::vector<const DiagramLabel*> Labels(const DiagramComponent& c)
{
    std::vector<const DiagramLabel*> out;
    for (const auto& child : c.Children()) {
        if (auto* l = dynamic_cast<const DiagramLabel*>(child.get())) out.push_back(l);
    }
    return out;
}

// Returns the first direct child that is a DiagramImage, or null when there is none; tests use the
// null to tell whether joining added a picture.
const DiagramImage* Image(const DiagramComponent& c)
{
    for (const auto& child : c.Children()) {
        if (auto* i = dynamic_cast<const DiagramImage*>(child.get())) return i;
    }
    return nullptr;
}

}  // namespace

TEST(NodeStyles, OnlyNodesMadeInTheDiagramShareAndReferenceTheStyles)
{
    // The shared styles may already exist from earlier tests in the run, so counts are compared
    // against this baseline; zero means no style has been made yet.
    const int before = CCanComponent::GetSharedFontStyle() ? CCanComponent::GetSharedFontStyle()->RefCount() : 0;
    {
        // Argument 1 and CCanDevice(TRUE) build nodes that, as checked below, take no reference on
        // the shared styles.
        CCanComponent loaded(1);
        CCanDevice loadedDevice(TRUE);
        const int now = CCanComponent::GetSharedFontStyle() ? CCanComponent::GetSharedFontStyle()->RefCount() : 0;
        EXPECT_EQ(now, before);
    }
    {
        // Two nodes made in the diagram add one reference each. With a baseline of 0 the expected
        // count is 1 + 2 = 3, and with a baseline of 3 it is 5.
        CCanComponent a(0);
        CCanGroup g(0, FALSE);
        ASSERT_NE(CCanComponent::GetSharedFontStyle(), nullptr);
        // The program keeps one reference of its own.
        const int expected = (before == 0 ? 1 : before) + 2;
        EXPECT_EQ(CCanComponent::GetSharedFontStyle()->RefCount(), expected);
        EXPECT_EQ(CCanComponent::GetSharedLineStyle()->RefCount(), expected);
        EXPECT_EQ(CCanComponent::GetSharedFillStyle()->RefCount(), expected);
        // These are the default widths, sizes, flags and ids the tests pin for the three shared
        // styles.
        EXPECT_EQ(CCanComponent::GetSharedLineStyle()->width, 1);
        EXPECT_EQ(CCanComponent::GetSharedFontStyle()->pointSize, 8);
        EXPECT_EQ(CCanComponent::GetSharedFillStyle()->fillSetting, 1);
        EXPECT_TRUE(CCanComponent::GetSharedFillStyle()->transparent);
        EXPECT_EQ(CCanComponent::GetSharedLineStyle()->GetId(), 10);
        EXPECT_EQ(CCanComponent::GetSharedFillStyle()->GetId(), 20);
        EXPECT_EQ(CCanComponent::GetSharedFontStyle()->GetId(), 30);
    }
    // The last node gone, the styles stay for the rest of the run.
    ASSERT_NE(CCanComponent::GetSharedFontStyle(), nullptr);
    // Destroying both scoped nodes releases their references, but the program's own reference
    // keeps the styles alive, so the count falls back to the baseline or to 1.
    EXPECT_EQ(CCanComponent::GetSharedFontStyle()->RefCount(), before == 0 ? 1 : before);
}

TEST(Group, DefaultsAndKinds)
{
    // A group made with FALSE starts with an empty name and comment and is not configured.
    CCanGroup plain(1, FALSE);
    EXPECT_EQ(plain.GetNodeKind(), 1);
    EXPECT_EQ(plain.GetName(), "");
    EXPECT_EQ(plain.GetComment(), "");
    EXPECT_EQ(plain.IsConfigured(), 0);

    // With TRUE the group takes first-group defaults: a fixed name, a one-space comment and the
    // configured flag.
    CCanGroup first(0, TRUE);
    EXPECT_EQ(first.GetName(), "TARN PLC");
    EXPECT_EQ(first.GetComment(), " ");
    EXPECT_EQ(first.IsConfigured(), 1);

    EXPECT_EQ(CCanComponent(1).GetNodeKind(), 0);
    EXPECT_EQ(CCanDevice(TRUE).GetNodeKind(), 2);
    // A fresh device has node id -1 and group id 0 until they are set.
    EXPECT_EQ(CCanDevice(TRUE).GetNodeId(), -1);
    EXPECT_EQ(CCanDevice(TRUE).GetGroupId(), 0);
}

TEST(Group, JoiningTheDiagramLoadsSymbolPictureAndNameLabel)
{
    DiagramModel model;
    // The raw pointer is taken before the unique_ptr moves into the model. The model then owns the
    // group, so the pointer is valid only while the model lives.
    auto owned = std::make_unique<CCanGroup>(0, FALSE);
    CCanGroup* group = owned.get();
    // The name is set before joining because the label created on join takes its text from it.
    group->SetName("Line 1");
    ASSERT_EQ(model.AppendChild(std::move(owned)), 1);

    EXPECT_EQ(group->GetSymbolId(), IDR_NODE_SYMBOL);
    EXPECT_EQ(group->IsConfigured(), 1);
    EXPECT_TRUE(group->IsAttached());
    const DiagramImage* image = Image(*group);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBitmapId(), IDB_GROUP_PICTURE);
    EXPECT_EQ(image->GetTransparentColor(), 0u);
    EXPECT_EQ(image->GetChildNumber(), 1);
    const auto labels = Labels(*group);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->GetText(), "Line 1");
    // The name label sits below the node, anchored at the bottom centre and moved 20 down.
    EXPECT_EQ(labels[0]->GetControlPoint(), CP_BOTTOM_CENTER);
    EXPECT_EQ(labels[0]->GetOffset(), (DiagramPoint{0, 20}));

    // With one name label the call returns 2. Afterwards the label points at the very style
    // objects the class shares, as the pointer comparisons show.
    EXPECT_EQ(group->ApplyLabelStyle(), 2);
    EXPECT_EQ(labels[0]->GetChildNumber(), LABEL_CHILD_NUMBER);
    EXPECT_EQ(labels[0]->GetFontStyle(), CCanComponent::GetSharedFontStyle());
    EXPECT_EQ(labels[0]->GetLineStyle(), CCanComponent::GetSharedLineStyle());
    EXPECT_EQ(labels[0]->GetFillStyle(), CCanComponent::GetSharedFillStyle());
}

TEST(Group, WithoutItsSymbolTheGroupStaysBareButIsAttached)
{
    NoSymbols none;
    // The empty source is installed only around the append and reset to null straight after, so
    // later tests see the default resources and nothing outlives `none`.
    SetDiagramResources(&none);
    DiagramModel model;
    auto owned = std::make_unique<CCanGroup>(1, FALSE);
    CCanGroup* group = owned.get();
    model.AppendChild(std::move(owned));
    SetDiagramResources(nullptr);
    // Without its symbol the group gets no picture or label and stays unconfigured, yet it still
    // counts as attached.
    EXPECT_EQ(group->GetChildCount(), 0u);
    EXPECT_EQ(group->IsConfigured(), 0);
    EXPECT_TRUE(group->IsAttached());
}

TEST(Device, JoiningTheNetworkShowsPictureNameAndNodeId)
{
    DiagramModel model;
    auto owned = std::make_unique<CCanDevice>(FALSE);
    CCanDevice* device = owned.get();
    // The node id is set before joining so the id label shows "12". DictChanged is cleared first
    // so the test can see the join set it to 1.
    device->SetNodeId(12);
    device->SetDictChanged(0);
    ASSERT_EQ(model.AppendChild(std::move(owned)), 1);

    EXPECT_EQ(device->GetNetworkModel(), &model);
    EXPECT_EQ(device->IsConfigured(), 1);
    EXPECT_EQ(device->GetDictChanged(), 1);
    const DiagramImage* image = Image(*device);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBitmapId(), IDB_DEVICE_PICTURE);
    // A device picture uses 0xFFFFFF as its transparent colour, where a group's picture uses 0.
    EXPECT_EQ(image->GetTransparentColor(), 0xFFFFFFu);
    const auto labels = Labels(*device);
    ASSERT_EQ(labels.size(), 2u);
    // labels[0] is the name label below the node. labels[1] is the node-id label, anchored
    // top-left and moved 30 to the left.
    EXPECT_EQ(labels[0]->GetControlPoint(), CP_BOTTOM_CENTER);
    EXPECT_EQ(labels[0]->GetOffset(), (DiagramPoint{0, 20}));
    EXPECT_EQ(labels[1]->GetText(), "12");
    EXPECT_EQ(labels[1]->GetControlPoint(), CP_TOP_LEFT);
    EXPECT_EQ(labels[1]->GetOffset(), (DiagramPoint{-30, 0}));
    // Children renumbered from 1.
    for (size_t i = 0; i < device->GetChildCount(); ++i) EXPECT_EQ(device->GetChild(i)->GetChildNumber(), int(i) + 1);
}

TEST(Device, PictureFileAndContainersThatAreNotTheNetwork)
{
    DiagramModel model;
    auto owned = std::make_unique<CCanDevice>(TRUE);
    CCanDevice* device = owned.get();
    // Any existing file in the source tree will do. The test expects the image to take the
    // device's path and report itself loaded.
    device->SetPictureFile(std::string(DORVANE_SOURCE_DIR) + "/CMakeLists.txt");
    model.AppendChild(std::move(owned));
    ASSERT_NE(Image(*device), nullptr);
    EXPECT_EQ(Image(*device)->GetFilePath(), device->GetPictureFile());
    EXPECT_TRUE(Image(*device)->IsLoaded());

    // A plain DiagramComponent is a container other than the network model. A device added there
    // is attached, but it gets no children, stays unconfigured and has no network model.
    DiagramComponent box;
    CCanDevice* inner = static_cast<CCanDevice*>(box.AddChild(std::make_unique<CCanDevice>(TRUE)));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetChildCount(), 0u);
    EXPECT_EQ(inner->IsConfigured(), 0);
    EXPECT_EQ(inner->GetNetworkModel(), nullptr);
    EXPECT_TRUE(inner->IsAttached());
}

TEST(Group, LayoutPlacesMembersToTheRightOfTheGroupsCorner)
{
    DiagramModel model;
    auto g = std::make_unique<CCanGroup>(1, FALSE);
    CCanGroup* group = g.get();
    model.AppendChild(std::move(g));
    // The group spans (100,100) to (164,164). Members are placed starting from its bottom-right
    // corner, (164,164).
    group->SetBounds({100, 100, 164, 164});

    std::vector<CCanDevice*> devices;
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<CCanDevice>(TRUE);
        devices.push_back(d.get());
        model.AppendChild(std::move(d));
        // Widths come out as 64, 74 and 84. Bounds are set after the append so they do not depend
        // on what joining does.
        devices.back()->SetBounds({0, 0, 64 + 10 * i, 64});
    }
    devices[0]->SetGroupId(group->GetId());
    devices[1]->SetGroupId(group->GetId());
    devices[2]->SetGroupId(group->GetId() + 1);  // another group's member

    // One device: only it moves, to its place in the full layout.
    const int updates = model.GetUpdateCount();
    group->LayoutGroupMembers(devices[1]);
    EXPECT_EQ(devices[0]->GetBounds().TopLeft(), (DiagramPoint{0, 0}));
    // Laid out alone, devices[1] already goes to x = 164 + 2 * 64 = 292, the same place it has
    // after the full layout below. devices[0] has not moved.
    EXPECT_EQ(devices[1]->GetBounds().TopLeft(), (DiagramPoint{164 + 2 * 64, 164}));
    EXPECT_EQ(model.GetUpdateCount(), updates + 1);

    // A null argument lays out every member of this group; devices[2] carries another group id and
    // stays at the origin.
    group->LayoutGroupMembers(nullptr);
    EXPECT_EQ(devices[0]->GetBounds().TopLeft(), (DiagramPoint{164, 164}));
    EXPECT_EQ(devices[1]->GetBounds().TopLeft(), (DiagramPoint{164 + 2 * 64, 164}));
    EXPECT_EQ(devices[2]->GetBounds().TopLeft(), (DiagramPoint{0, 0}));

    // A group outside the network model lays out nothing.
    CCanGroup loose(1, FALSE);
    loose.SetBounds({0, 0, 10, 10});
    // A group never added to a DiagramModel has no network to search for members, and the call
    // must return without throwing.
    EXPECT_NO_THROW(loose.LayoutGroupMembers(nullptr));
}
