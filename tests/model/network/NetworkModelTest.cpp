// The network's registry, lookups and the announcements of added and removed
// devices.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CanException.h"
#include "LogCapture.h"
#include "RecordingAppEvents.h"
#include "SampleNetwork.h"

using namespace samplenet;

namespace {

// Each test gets a fresh network model, with log output captured for the test's duration.
class NetworkModelTest : public ::testing::Test {
protected:
    LogCapture log;
    CCanOpen3Model model;
};

std::unique_ptr<CCanDevice> BareDevice(int nodeId)
{
    // The device is built with TRUE and has no EDS read, so it has no object dictionary entries
    // and never qualifies as master.
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(nodeId);
    return device;
}

}  // namespace

TEST_F(NetworkModelTest, FreeNodeIdsLeaveOutEveryDevice)
{
    for (int node : {1, 2, 127}) model.AppendChild(BareDevice(node));
    AddGroup(model, "G", {0, 0});
    // The 99 placed in the list beforehand checks that the list is replaced, not appended to.
    std::vector<WORD> ids{99};
    // Nodes 1, 2 and 127 are taken and the group takes no node id. The list therefore holds 3
    // through 126, while the call itself returns -1.
    EXPECT_EQ(model.GetFreeNodeIds(&ids), -1);
    std::vector<WORD> expected;
    for (WORD id = 3; id <= 126; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected);
}

TEST_F(NetworkModelTest, FreeNodeIdsWithoutListThrow500)
{
    try {
        // A null list is an error reported as a CCanException with code 500, not as a return
        // value.
        model.GetFreeNodeIds(nullptr);
        FAIL() << "no exception";
    } catch (const CCanException& e) {
        EXPECT_EQ(e.GetCode(), 500);
    }
}

TEST_F(NetworkModelTest, AddingAndRemovingADeviceIsAnnounced)
{
    RecordingAppEvents events;
    bool childWhenRemoved = false;
    // The handler answers 77 to every message, which shows that AppendChild's result does not
    // depend on what the panes return.
    events.onMessage = [&](AppMessage msg, std::uintptr_t, std::intptr_t lParam) -> std::intptr_t {
        if (msg == WM_DEVICE_REMOVED) {
            auto* device = reinterpret_cast<CCanDevice*>(lParam);
            // The handler records whether the device is still a child of the model at the moment
            // its removal is announced.
            childWhenRemoved = device->GetParent() == &model;
        }
        return 77;
    };

    auto device = BareDevice(9);
    CCanDevice* raw = device.get();
    // Added means non-zero, whatever the panes answer to the announcement.
    EXPECT_EQ(model.AppendChild(std::move(device)), CCanComponent::KindDevice);
    ASSERT_EQ(events.Messages().size(), 1u);
    EXPECT_TRUE(events.Messages()[0].IsMessage(WM_DEVICE_ADDED));
    // The announcement carries 0 in wParam and the device pointer in lParam.
    EXPECT_EQ(events.Messages()[0].wParam, 0u);
    EXPECT_EQ(events.Messages()[0].lParam, reinterpret_cast<std::intptr_t>(raw));
    EXPECT_EQ(model.FindDevice(9), raw);

    // RemoveChild hands ownership of the device back to the caller.
    std::unique_ptr<DiagramComponent> taken = model.RemoveChild(raw);
    EXPECT_EQ(taken.get(), raw);
    ASSERT_EQ(events.Messages().size(), 2u);
    EXPECT_TRUE(events.Messages()[1].IsMessage(WM_DEVICE_REMOVED));
    EXPECT_EQ(events.Messages()[1].lParam, reinterpret_cast<std::intptr_t>(raw));
    EXPECT_TRUE(childWhenRemoved);  // announced before it leaves
    EXPECT_EQ(model.FindDevice(9), nullptr);
    EXPECT_TRUE(events.Hints().empty());

    // Taking out what is not a child announces nothing.
    EXPECT_EQ(model.RemoveChild(raw), nullptr);
    EXPECT_EQ(events.Messages().size(), 2u);
}

TEST_F(NetworkModelTest, GroupsAndLinksAreNotAnnounced)
{
    RecordingAppEvents events;
    EXPECT_EQ(model.AppendChild(std::make_unique<CCanGroup>(0, TRUE)), CCanComponent::KindGroup);
    // A link or a plain component added this way reports 1.
    EXPECT_EQ(model.AppendChild(std::make_unique<CanLinkComponent>()), 1);
    EXPECT_EQ(model.AppendChild(std::make_unique<CCanComponent>(0)), 1);  // kind 0 would read as refused
    EXPECT_TRUE(events.events.empty());
}

TEST_F(NetworkModelTest, GroupIdsNeverTakeANodeId)
{
    // A group that comes with an id of the node-id range, or with one that is
    // taken, gets a new one; devices sit under their node id.
    auto group = std::make_unique<CCanGroup>(0, TRUE);
    // Id 5 lies in the node-id range, so the group is given a generated id.
    group->SetId(5);
    CCanGroup* g = group.get();
    model.AppendChild(std::move(group));
    EXPECT_GE(g->GetId(), DiagramModel::FIRST_GENERATED_ID);

    auto device = BareDevice(5);
    // The device is handed the group's id, yet it ends up under its node id 5.
    device->SetId(g->GetId());
    CCanDevice* d = device.get();
    model.AppendChild(std::move(device));
    EXPECT_EQ(d->GetId(), 5);
    EXPECT_EQ(model.FindDevice(5), d);
    EXPECT_EQ(model.FindGroup(g->GetId()), g);
    // Groups and devices are looked up separately, so the group's id finds no device.
    EXPECT_EQ(model.FindDevice(g->GetId()), nullptr);

    auto second = std::make_unique<CCanGroup>(0, TRUE);
    second->SetId(g->GetId());
    CCanGroup* g2 = second.get();
    model.AppendChild(std::move(second));
    EXPECT_NE(g2->GetId(), g->GetId());
    EXPECT_EQ(model.FindGroup(g->GetId()), g);

    // An id registered by hand is not handed out again.
    const int next = model.NewId();
    auto plain = std::make_unique<CCanComponent>(1);
    model.RegisterComponent(next + 1, plain.get());
    // NewId skips any id that was registered by hand, so it moves past next + 1 to next + 2.
    EXPECT_EQ(model.NewId(), next + 2);
    // Unregistering here ensures the model's registry no longer points at plain once plain is
    // destroyed at the end of the test.
    model.UnregisterComponent(plain.get());
}

TEST_F(NetworkModelTest, ASecondDeviceWithATakenNodeIdIsRefused)
{
    RecordingAppEvents events;
    CCanDevice* first = nullptr;
    {
        auto device = BareDevice(12);
        first = device.get();
        model.AppendChild(std::move(device));
    }
    // A second device with node id 12 is refused with 0. The first device stays registered, and no
    // second added message is sent.
    EXPECT_EQ(model.AppendChild(BareDevice(12)), 0);
    EXPECT_EQ(model.FindDevice(12), first);
    EXPECT_EQ(model.GetDeviceCount(), 1);
    EXPECT_EQ(events.Count(WM_DEVICE_ADDED), 1u);
}

TEST_F(NetworkModelTest, LookupsOverSampleDevices)
{
    CCanGroup* cell = AddGroup(model, "Cell", {0, 0});
    CCanGroup* other = AddGroup(model, "Other", {0, 500});
    CCanDevice* master = AddDevice(model, "TARN_PLC_M1.eds", 1, cell);
    CCanDevice* io = AddDevice(model, "TARN_DIO16.eds", 2, cell);
    CCanDevice* drive = AddDevice(model, "TARN_SD200.eds", 3, other);
    CCanDevice* loose = AddDevice(model, "TARN_AIO4.eds", 4, nullptr);
    ASSERT_TRUE(master && io && drive && loose);

    EXPECT_EQ(model.GetDeviceCount(), 4);
    EXPECT_EQ(model.GetMasterDevice(), master);
    EXPECT_TRUE(model.HasMasterDevice());
    EXPECT_EQ(model.FindDevice(cell->GetId()), nullptr);
    // Node id 2 belongs to a device, so looking it up as a group finds nothing.
    EXPECT_EQ(model.FindGroup(2), nullptr);

    std::vector<DiagramComponent*> members;
    // Each member of the cell is listed in child order, followed by its link. The drive is in the
    // other group and the loose device is in none, so neither appears.
    model.CollectGroupMembers(cell->GetId(), members);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0], master);
    EXPECT_EQ(members[1], master->GetLinkComponent());
    EXPECT_EQ(members[2], io);
    EXPECT_EQ(members[3], io->GetLinkComponent());

    // The three slave files say SimpleBootUpSlave=1, the PLC's says 0; the
    // list is appended to, in child order.
    std::vector<CCanDevice*> slaves{master};
    EXPECT_TRUE(model.GetSlaveDevices(slaves));
    EXPECT_EQ(slaves, (std::vector<CCanDevice*>{master, io, drive, loose}));
    CCanOpen3Model empty;
    std::vector<CCanDevice*> none;
    // An empty network has no slaves, so the call returns false.
    EXPECT_FALSE(empty.GetSlaveDevices(none));

    // All four files describe 0x1005 read-write. Sync-capable devices are
    // added at the front, so the list runs against the registry's order.
    std::list<CCanDevice*> sync{loose};
    // The list is cleared first. Pushing master, io, drive and loose each to the front gives
    // loose, drive, io, master, and the earlier loose entry is not kept.
    model.GetSyncCapableDevices(sync);
    EXPECT_EQ(std::vector<CCanDevice*>(sync.begin(), sync.end()),
              (std::vector<CCanDevice*>{loose, drive, io, master}));
    io->FindNode(0x1005, 0)->SetAccessType(ACCESS_RO);
    // Once io's 0x1005 is read-only, io drops out. The second call again starts from an empty list
    // rather than adding to the first call's result.
    model.GetSyncCapableDevices(sync);
    EXPECT_EQ(std::vector<CCanDevice*>(sync.begin(), sync.end()), (std::vector<CCanDevice*>{loose, drive, master}));
}

TEST_F(NetworkModelTest, WithoutMasterThereIsNone)
{
    // A bare device has no EDS, so it can never be taken as master.
    model.AppendChild(BareDevice(3));
    EXPECT_EQ(model.GetMasterDevice(), nullptr);
    EXPECT_FALSE(model.HasMasterDevice());
}
