/*
 * Drives CCanOpen3Controller against a CCanOpen3Model through a recording host, scripted message
 * boxes and scripted diagram dialogs, then checks the resulting model, events and host counters.
 * The tests cover placing a device with the New Node tool, the device limit, choosing the NMT
 * master, selection lookups, and deleting groups and devices together with their links and master
 * entries. They also cover moving a device to another group, the group port's connected flag
 * across save and load, insert-tool states, command states, and deleting a device whose PDO is
 * connected. Each test builds its own Diagram fixture. Answers for boxes and dialogs are queued
 * before the command that consumes them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanOpen3Controller.h"
#include "CanOpen3Model.h"
#include "DiagramTestSupport.h"
#include "LogCapture.h"
#include "CanPdo.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"
#include "ProjectFile.h"
#include "ScriptedMessageBox.h"

namespace {

using samplenet::EdsFile;

// Members are built in declaration order, so events exists before host takes a reference to it and
// model exists before ctl takes its address. The destructor body detaches the host from the
// controller before any member is destroyed.
struct Diagram {
    RecordingAppEvents events;
    ScriptedMessageBox boxes;
    ScriptedDiagramDialogs dialogs;
    CCanOpen3Model model;
    RecordingDiagramHost host{events};
    CCanOpen3Controller ctl{&model};

    Diagram()
    {
        ctl.SetHost(&host);
        // Every click position used in these tests, such as (900, 700) or (400, 900), lies inside
        // this 1600 by 1200 client area.
        ctl.GetTransform().clientWidth = 1600;
        ctl.GetTransform().clientHeight = 1200;
    }
    ~Diagram() { ctl.SetHost(nullptr); }

    // Expects CreateDefaultGroup to report 1 and takes the model's last child as the new group.
    // The dynamic_cast gives null if that child is not a group, which callers assert on.
    CCanGroup* DefaultGroup()
    {
        EXPECT_EQ(ctl.CreateDefaultGroup(), 1);
        return dynamic_cast<CCanGroup*>(model.GetChild(model.GetChildCount() - 1));
    }
    // New Node, then a click at (x, y) with the node dialog answering.
    CCanDevice* Place(int nodeId, const std::string& file, int x = 900, int y = 700)
    {
        // The answer must be queued before the click, because the node dialog is consulted on the
        // button press (CancelledNodeDialogLeavesNothing sees one call after OnLButtonDown alone).
        // Returns null when nothing was placed under nodeId.
        dialogs.nodes.push_back({nodeId, file});
        ctl.OnNewNode();
        ctl.OnLButtonDown(x, y, MK_LBUTTON);
        ctl.OnLButtonUp(x, y, 0);
        return model.FindDevice(nodeId);
    }
    DWORD Value(CCanDevice& d, WORD index, WORD sub)
    {
        CObjDictNode* n = d.FindNode(index, sub);
        // Returns the entry's value as evaluated by the device and truncated to DWORD, or a fixed
        // marker value when the device has no entry at (index, sub). A missing entry is therefore
        // distinguishable from a cleared one that reads 0.
        return n != nullptr ? static_cast<DWORD>(d.EvaluateValue(n->GetValue(), FALSE)) : 0xDEADBEEF;
    }
    size_t Count(ViewHint h) const { return events.Count(h); }
};

// Reduces recorded events to their ids, keeping their order, so a whole sequence can be compared
// at once.
std::vector<UINT> Ids(const std::vector<RecordingAppEvents::Event>& events)
{
    std::vector<UINT> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
}

}  // namespace

// The default group is centred at (60, 70). The placed device's top-left lands on the group's
// bottom-right, and its link bends once: from the group port horizontally to the device port's x,
// then vertically down to that port.
TEST(DiagramController, PlacedDeviceJoinsTheGroupWithARoutedLinkAndHintsInOrder)
{
    LogCapture log;
    Diagram d;
    CCanGroup* group = d.DefaultGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetBounds().Center(), (DiagramPoint{60, 70}));
    // Clearing here leaves only the placement's own events for the sequence check below.
    d.events.Clear();

    CCanDevice* device = d.Place(5, "TARN_DIO16.eds");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(d.dialogs.lastNewNode);
    EXPECT_EQ(device->GetGroupId(), group->GetId());
    DiagramLink* link = device->GetLinkComponent();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTailPort(), group->GetPort(0));
    EXPECT_EQ(link->GetHeadPort(), device->GetPort(0));
    // Laid out next to the group, and the link reaches the ports where they
    // are now.
    EXPECT_EQ(device->GetBounds().TopLeft(), group->GetBounds().BottomRight());
    const DiagramPoint tail = group->GetPort(0)->GetLocation();
    const DiagramPoint head = device->GetPort(0)->GetLocation();
    EXPECT_EQ(link->GetVertices(), (std::vector<DiagramPoint>{tail, {head.x, tail.y}, head}));

    // The application message comes first, then the device hint, then a general refresh; the
    // document is marked modified exactly once. The group stays current and the insert tool is
    // fully reset after the release.
    EXPECT_EQ(Ids(d.events.events), (std::vector<UINT>{static_cast<UINT>(WM_DEVICE_ADDED),
                                                        static_cast<UINT>(HINT_DEVICE_ADDED),
                                                        static_cast<UINT>(HINT_REFRESH)}));
    EXPECT_EQ(d.host.modified, 1);
    EXPECT_EQ(d.ctl.GetCurrentComponent(), group);
    EXPECT_FALSE(d.ctl.IsInsertArmed());
    EXPECT_FALSE(d.ctl.IsInserting());
}

// Only the press is sent. The dialog is asked once, and the model still holds just the default
// group.
TEST(DiagramController, CancelledNodeDialogLeavesNothing)
{
    LogCapture log;
    Diagram d;
    d.DefaultGroup();
    d.events.Clear();
    // An empty file in the queued answer makes the node dialog report a cancel.
    d.dialogs.nodes.push_back({5, ""});
    d.ctl.OnNewNode();
    d.ctl.OnLButtonDown(900, 700, MK_LBUTTON);
    EXPECT_EQ(d.dialogs.nodeCalls, 1);
    EXPECT_EQ(d.model.GetChildCount(), 1u);
    EXPECT_TRUE(d.events.events.empty());
    EXPECT_EQ(d.host.modified, 0);
    EXPECT_FALSE(d.ctl.IsInserting());
}

// With no group in the model there is no target, so the command only shows this information box
// and arms nothing.
TEST(DiagramController, NewNodeWithoutATargetGroupAsksForOne)
{
    Diagram d;
    d.ctl.OnNewNode();
    ASSERT_EQ(d.boxes.shown.size(), 1u);
    EXPECT_EQ(d.boxes.shown[0].text, "Please select the group where the new node will be added to.");
    EXPECT_EQ(d.boxes.shown[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_FALSE(d.ctl.IsInsertArmed());
}

// Worked count: 126 devices are added directly and one more is placed, giving 127. The next press
// is refused with this box, and the count stays at 127.
TEST(DiagramController, TheHundredAndTwentyEighthDeviceIsRefused)
{
    LogCapture log;
    Diagram d;
    CCanGroup* group = d.DefaultGroup();
    for (int id = 1; id <= 126; ++id) ASSERT_NE(samplenet::AddDevice(d.model, "TARN_DIO16.eds", id, group), nullptr);
    EXPECT_NE(d.Place(127, "TARN_DIO16.eds"), nullptr);
    EXPECT_EQ(d.model.GetDeviceCount(), 127);
    d.dialogs.nodes.push_back({0, "TARN_DIO16.eds"});
    d.ctl.OnNewNode();
    d.ctl.OnLButtonDown(900, 700, MK_LBUTTON);
    ASSERT_FALSE(d.boxes.shown.empty());
    EXPECT_EQ(d.boxes.shown.back().text, "Can not add more then 127 nodes");
    EXPECT_EQ(d.boxes.shown.back().style, MB_OK);
    EXPECT_EQ(d.model.GetDeviceCount(), 127);
    EXPECT_FALSE(d.ctl.IsInserting());
}

// Two groups and nothing selected: the click lands on the centre of the first device. The new
// device is placed with group id 0, no link, and becomes the current component.
TEST(DiagramController, AClickOnAnotherDeviceLeavesTheNewOneUnlinked)
{
    LogCapture log;
    Diagram d;
    d.DefaultGroup();
    d.DefaultGroup();  // two groups: the click decides
    CCanDevice* first = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, nullptr);
    first->MoveTo({600, 600});
    const DiagramPoint onFirst = first->GetBounds().Center();
    CCanDevice* second = d.Place(6, "TARN_AIO4.eds", onFirst.x, onFirst.y);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLinkComponent(), nullptr);
    EXPECT_EQ(second->GetGroupId(), 0);
    EXPECT_EQ(d.ctl.GetCurrentComponent(), second);
}

// Two orders are checked. A master placed after a slave still receives the slave's 0x1F81 entry. A
// second PLC does not displace the first master, even with a lower node id (1 against 3).
TEST(DiagramController, OnlyTheFirstMasterCapableDeviceBecomesMaster)
{
    LogCapture log;
    {
        // A slave placed before the master still gets its entries.
        Diagram d;
        d.DefaultGroup();
        d.Place(5, "TARN_DIO16.eds");
        CCanDevice* master = d.Place(1, "TARN_PLC_M1.eds");
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->IsNmtMaster());
        EXPECT_NE(d.Value(*master, 0x1F81, 5), 0u);
    }
    {
        // A second PLC at a lower node id does not take over.
        Diagram d;
        d.DefaultGroup();
        CCanDevice* first = d.Place(3, "TARN_PLC_M1.eds");
        CCanDevice* second = d.Place(1, "TARN_PLC_M1.eds");
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(first->IsNmtMaster());
        EXPECT_FALSE(second->IsNmtMaster());
        EXPECT_EQ(d.model.GetMasterDevice(), first);
    }
}

// With one device selected, GetSelectedDevice returns it; with two, it returns null. The index
// form looks up a position: index 1 gives b, the second selected. With -1, the device lookup
// returns the first selected (a) and writes the count 2, whereas the group lookup at 217 returns
// the last group (g2) with the count. A current component overrides the selection in both lookups.
TEST(DiagramController, SelectionLookups)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g1 = d.DefaultGroup();
    CCanGroup* g2 = d.DefaultGroup();
    g2->MoveTo({60, 400});
    CCanDevice* a = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g1);
    CCanDevice* b = samplenet::AddDevice(d.model, "TARN_AIO4.eds", 6, g1);
    CCanDevice* orphan = samplenet::AddDevice(d.model, "TARN_AIO4.eds", 7, nullptr);
    orphan->SetGroupId(4242);

    d.ctl.SetCurrentComponent(nullptr);
    d.ctl.Select(a);
    EXPECT_EQ(d.ctl.GetSelectedDevice(), a);
    d.ctl.Select(b, true);
    EXPECT_EQ(d.ctl.GetSelectedDevice(), nullptr);  // two selected
    int index = 1;
    EXPECT_EQ(d.ctl.GetSelectedDevice(&index), b);
    index = -1;
    EXPECT_EQ(d.ctl.GetSelectedDevice(&index), a);
    EXPECT_EQ(index, 2);
    d.ctl.SetCurrentComponent(b);
    EXPECT_EQ(d.ctl.GetSelectedDevice(), b);  // the current device wins

    d.ctl.SetCurrentComponent(nullptr);
    d.ctl.Select(g1);
    d.ctl.Select(g2, true);
    EXPECT_EQ(d.ctl.GetSelectedGroup(), nullptr);  // two groups
    index = -1;
    EXPECT_EQ(d.ctl.GetSelectedGroup(&index), g2);  // the last, with the count
    EXPECT_EQ(index, 2);
    d.ctl.SetCurrentComponent(g2);
    EXPECT_EQ(d.ctl.GetSelectedGroup(), g2);

    // A device before a group answers with the device's group.
    d.ctl.SetCurrentComponent(nullptr);
    d.ctl.Select(a);
    d.ctl.Select(g2, true);
    EXPECT_EQ(d.ctl.GetSelectedGroup(), g1);
    d.ctl.Select(orphan);
    EXPECT_EQ(d.ctl.GetSelectedGroup(), nullptr);
    // Two groups: the target is the selected one; none selected, none.
    d.ctl.Select(g2);
    EXPECT_EQ(d.ctl.GetTargetGroup(), g2);
    d.ctl.ClearSelection();
    EXPECT_EQ(d.ctl.GetTargetGroup(), nullptr);
}

// With exactly one group in the model, GetTargetGroup returns it even with no selection and no
// current component.
TEST(DiagramController, TheOnlyGroupIsTheTargetWhateverIsSelected)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g = d.DefaultGroup();
    d.ctl.ClearSelection();
    d.ctl.SetCurrentComponent(nullptr);
    EXPECT_EQ(d.ctl.GetTargetGroup(), g);
}

TEST(DiagramController, DeletingAGroupAsksOnceAndTakesMembersLinksAndMasterEntries)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g1 = d.DefaultGroup();
    CCanDevice* master = d.Place(1, "TARN_PLC_M1.eds");
    d.ctl.Select(g1);  // the second group is placed while the first is selected
    d.dialogs.groupNames = {"Line 2"};
    d.ctl.OnNewGroup();
    d.ctl.OnLButtonDown(400, 600, MK_LBUTTON);
    CCanGroup* g2 = dynamic_cast<CCanGroup*>(d.ctl.GetCurrentComponent());
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->GetName(), "Line 2");
    d.ctl.Select(g2);
    CCanDevice* s5 = d.Place(5, "TARN_DIO16.eds");
    d.ctl.Select(g2);
    CCanDevice* s6 = d.Place(6, "TARN_AIO4.eds");
    ASSERT_TRUE(master && s5 && s6);
    ASSERT_EQ(s5->GetGroupId(), g2->GetId());
    ASSERT_NE(d.Value(*master, 0x1F81, 5), 0u);
    const size_t before = d.model.GetChildCount();

    d.events.Clear();
    // One IDYES is queued: a non-empty group asks a single question for itself and all of its
    // members.
    d.boxes.Answer(IDYES);
    d.ctl.SetCurrentComponent(g2);
    d.ctl.Select(g2);
    // Reset so that only the deletion's modification is counted.
    d.host.modified = 0;
    d.ctl.OnDelete();
    ASSERT_EQ(d.boxes.shown.size(), 1u);
    EXPECT_EQ(d.boxes.shown[0].text, "It will delete delete group Line 2 with all nodes\nAre you sure?");
    // Worked count: the group, its two devices and their two links make the five children removed.
    // The host receives the devices in order s5, s6, and the master's 0x1F81 entries for nodes 5
    // and 6 read 0 afterwards.
    EXPECT_EQ(d.model.GetChildCount(), before - 5);  // group, two devices, two links
    EXPECT_EQ(d.model.FindDevice(5), nullptr);
    EXPECT_EQ(d.model.FindDevice(6), nullptr);
    EXPECT_EQ(d.host.deleted, (std::vector<CCanDevice*>{s5, s6}));
    EXPECT_EQ(d.Count(HINT_DEVICE_REMOVED), 2u);
    EXPECT_EQ(d.events.Count(WM_DEVICE_REMOVED), 2u);
    EXPECT_EQ(d.Value(*master, 0x1F81, 5), 0u);
    EXPECT_EQ(d.Value(*master, 0x1F81, 6), 0u);
    EXPECT_EQ(d.ctl.GetCurrentComponent(), nullptr);
    ASSERT_FALSE(d.events.Hints().empty());
    EXPECT_TRUE(d.events.Hints().back().IsHint(HINT_REFRESH));
    EXPECT_EQ(d.events.Hints().back().object, nullptr);
    EXPECT_EQ(d.host.modified, 1);

    // An empty group goes without a question.
    d.boxes.shown.clear();
    d.ctl.SetCurrentComponent(nullptr);
    d.dialogs.groupNames = {"Empty"};
    d.ctl.OnNewGroup();
    d.ctl.OnLButtonDown(400, 900, MK_LBUTTON);
    CCanGroup* empty = dynamic_cast<CCanGroup*>(d.ctl.GetCurrentComponent());
    ASSERT_NE(empty, nullptr);
    const int emptyId = empty->GetId();
    d.ctl.Select(empty);
    d.ctl.OnDelete();
    EXPECT_TRUE(d.boxes.shown.empty());
    EXPECT_EQ(d.model.FindGroup(emptyId), nullptr);
}

// With a device current, the selected group g is not deleted. The devices are asked about first,
// last, then middle (a, c, b), as the box texts below show. Answers yes, no, yes delete a and b
// and keep c with its link.
TEST(DiagramController, DeletingSelectedDevicesAsksFirstLastMiddleAndKeepsGroups)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g = d.DefaultGroup();
    CCanDevice* a = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g);
    CCanDevice* b = samplenet::AddDevice(d.model, "TARN_AIO4.eds", 6, g);
    CCanDevice* c = samplenet::AddDevice(d.model, "TARN_SD200.eds", 7, g);
    const std::string names[] = {a->GetProductName(), b->GetProductName(), c->GetProductName()};
    d.ctl.SetCurrentComponent(a);  // not a group: selected groups stay
    d.ctl.Select(a);
    d.ctl.Select(b, true);
    d.ctl.Select(c, true);
    d.ctl.Select(g, true);
    d.boxes.Answer(IDYES);
    d.boxes.Answer(IDNO);  // keeps the last one
    d.boxes.Answer(IDYES);
    d.ctl.OnDelete();
    ASSERT_EQ(d.boxes.shown.size(), 3u);
    EXPECT_EQ(d.boxes.shown[0].text, "It will delete node " + names[0] + "\nAre you sure?");
    EXPECT_EQ(d.boxes.shown[1].text, "It will delete node " + names[2] + "\nAre you sure?");
    EXPECT_EQ(d.boxes.shown[2].text, "It will delete node " + names[1] + "\nAre you sure?");
    EXPECT_EQ(d.model.FindDevice(5), nullptr);
    EXPECT_EQ(d.model.FindDevice(6), nullptr);
    ASSERT_EQ(d.model.FindDevice(7), c);
    EXPECT_NE(c->GetLinkComponent(), nullptr);
    EXPECT_EQ(d.model.GetChild(0), g);
    EXPECT_EQ(d.ctl.GetCurrentComponent(), nullptr);
}

// The old link is selected before the move, and the selection is empty afterwards. The model then
// holds exactly one link: the new one from g2's port to the device, laid out at g2's bottom-right.
TEST(DiagramController, MovingADeviceToAnotherGroupReplacesItsLink)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g1 = d.DefaultGroup();
    CCanGroup* g2 = d.DefaultGroup();
    g2->MoveTo({60, 500});
    CCanDevice* a = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g1);
    DiagramLink* old = a->GetLinkComponent();
    ASSERT_NE(old, nullptr);
    d.ctl.Select(old);
    d.ctl.MoveDeviceToGroup(a, g2);
    EXPECT_EQ(a->GetGroupId(), g2->GetId());
    DiagramLink* link = a->GetLinkComponent();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTailPort(), g2->GetPort(0));
    EXPECT_EQ(a->GetBounds().TopLeft(), g2->GetBounds().BottomRight());
    EXPECT_EQ(link->GetVertices().back(), a->GetPort(0)->GetLocation());
    EXPECT_TRUE(d.ctl.GetSelection().empty());
    int links = 0;
    for (const auto& c : d.model.Children()) links += dynamic_cast<DiagramLink*>(c.get()) != nullptr;
    EXPECT_EQ(links, 1);
}

// The port of g1 reads connected while any member is still linked to it: after deleting a, and
// after moving b, c remains linked. Only when c leaves does the flag turn unconnected, both in
// memory and in a saved and reloaded copy.
TEST(DiagramController, AGroupPortStaysConnectedWhileAMemberIsLinkedToIt)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g1 = d.DefaultGroup();
    CCanGroup* g2 = d.DefaultGroup();
    g2->MoveTo({60, 500});
    CCanDevice* a = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g1);
    CCanDevice* b = samplenet::AddDevice(d.model, "TARN_AIO4.eds", 6, g1);
    CCanDevice* c = samplenet::AddDevice(d.model, "TARN_SD200.eds", 7, g1);
    ASSERT_TRUE(a && b && c);
    const int g1Id = g1->GetId();
    DiagramPort* port = g1->GetPort(0);
    // What a saved and loaded project says about the first group's port.
    auto storedUnconnected = [&] {
        const std::vector<BYTE> bytes = ProjectFile::Store(d.model, "/projects/ports.dvx");
        CCanOpen3Model back;
        CArchive ar(CArchive::load, bytes, "/projects/ports.dvx");
        ProjectFile::Read(ar, back);
        return back.FindGroup(g1Id)->GetPort(0)->IsUnconnected();
    };

    d.ctl.Select(a);
    d.boxes.Answer(IDYES);
    d.ctl.OnDelete();
    ASSERT_EQ(d.model.FindDevice(5), nullptr);
    EXPECT_FALSE(port->IsUnconnected());
    EXPECT_FALSE(storedUnconnected());

    d.ctl.MoveDeviceToGroup(b, g2);
    EXPECT_FALSE(port->IsUnconnected());
    EXPECT_FALSE(g2->GetPort(0)->IsUnconnected());
    EXPECT_FALSE(storedUnconnected());

    // The last member leaves: nothing uses the port any more.
    d.ctl.MoveDeviceToGroup(c, g2);
    EXPECT_TRUE(port->IsUnconnected());
    EXPECT_TRUE(storedUnconnected());
    EXPECT_FALSE(g2->GetPort(0)->IsUnconnected());

    // A project saved with the flag wrong comes back right.
    g2->GetPort(0)->SetUnconnected(true);
    const std::vector<BYTE> bytes = ProjectFile::Store(d.model, "/projects/ports.dvx");
    CCanOpen3Model back;
    CArchive ar(CArchive::load, bytes, "/projects/ports.dvx");
    ProjectFile::Read(ar, back);
    EXPECT_FALSE(back.FindGroup(g2->GetId())->GetPort(0)->IsUnconnected());
}

// While New Node is armed, New Group is ignored and disabled, and the pending component stays a
// device. The Select command, and a right press followed by its release, each clear both the armed
// and the inserting state.
TEST(DiagramController, InsertStateSequences)
{
    LogCapture log;
    Diagram d;
    d.DefaultGroup();
    // New Node, then New Group: ignored.
    d.ctl.OnNewNode();
    d.ctl.OnNewGroup();
    EXPECT_NE(dynamic_cast<CCanDevice*>(d.ctl.GetPendingComponent()), nullptr);
    EXPECT_TRUE(d.ctl.GetCommandState(DiagramCommand::NewNode).checked);
    EXPECT_FALSE(d.ctl.GetCommandState(DiagramCommand::NewGroup).enabled);
    // Select disarms even with nothing current; New Node works again.
    d.ctl.SetCurrentComponent(nullptr);
    d.ctl.Run(DiagramCommand::Select);
    EXPECT_FALSE(d.ctl.IsInsertArmed());
    EXPECT_FALSE(d.ctl.IsInserting());
    d.ctl.OnNewNode();
    EXPECT_TRUE(d.ctl.IsInsertArmed());
    // A right click disarms and cancels on release.
    d.ctl.OnRButtonDown(10, 10, MK_RBUTTON);
    d.ctl.OnRButtonUp(10, 10, 0);
    EXPECT_FALSE(d.ctl.IsInsertArmed());
    EXPECT_FALSE(d.ctl.IsInserting());
    EXPECT_TRUE(d.ctl.LastRightClickCancelledInsert());

    // A device file with a group insert armed places the device, not a group.
    d.ctl.OnNewGroup();
    d.dialogs.nodes.push_back({9, "TARN_DIO16.eds"});
    __eds_info__ info;
    info.edsPath = EdsFile("TARN_DIO16.eds");
    EXPECT_EQ(d.ctl.AddNodeFromDeviceFile(info), 1);
    EXPECT_EQ(d.dialogs.groupCalls, 0);
    EXPECT_EQ(d.dialogs.lastFile, info.edsPath);
    EXPECT_NE(d.model.FindDevice(9), nullptr);
    EXPECT_TRUE(d.ctl.GetPendingDeviceFile().edsPath.empty());
    // Cancelled: nothing placed, the pending file is empty again.
    d.dialogs.nodes.push_back({10, ""});
    EXPECT_EQ(d.ctl.AddNodeFromDeviceFile(info), 0);
    EXPECT_TRUE(d.ctl.GetPendingDeviceFile().edsPath.empty());
    EXPECT_EQ(d.model.FindDevice(10), nullptr);
}

// All three dialog hooks are set so that enabling depends on the device: CanOpenManager follows
// GetSimpleBootUpMaster, PlcParameters follows Generate_WLD, and ModuleConfiguration requires at
// least one module. Delete needs a current component; Export does not.
TEST(DiagramController, CommandStatesFollowTheNodeAndTheDialogs)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g = d.DefaultGroup();
    CCanDevice* plc = samplenet::AddDevice(d.model, "TARN_PLC_M1.eds", 1, g);
    CCanDevice* dio = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g);
    GetDiagramDialogs().plcParameters = [](CCanDevice&, PlcParams&) { return true; };
    GetDiagramDialogs().deviceModules = [](CCanDevice&, CCanOpen3Model&) { return true; };
    GetDiagramDialogs().canopenManager = [](CCanDevice&, CCanOpen3Model&) { return true; };

    struct Case {
        CCanDevice* current;
        DiagramCommand command;
        bool enabled;
    } cases[] = {
        {plc, DiagramCommand::CanOpenManager, plc->GetSimpleBootUpMaster() != 0},
        {dio, DiagramCommand::CanOpenManager, dio->GetSimpleBootUpMaster() != 0},
        {plc, DiagramCommand::PlcParameters, plc->GetPlcParams().Generate_WLD != 0},
        {dio, DiagramCommand::PlcParameters, dio->GetPlcParams().Generate_WLD != 0},
        {dio, DiagramCommand::ModuleConfiguration, !dio->GetModules().empty()},
        {dio, DiagramCommand::HeartbeatConfig, false},  // no dialog yet
        {dio, DiagramCommand::Delete, true},
        {nullptr, DiagramCommand::Delete, false},
        {nullptr, DiagramCommand::Export, true},
    };
    for (const Case& c : cases) {
        d.ctl.SetCurrentComponent(c.current);
        if (c.current != nullptr) d.ctl.Select(c.current); else d.ctl.ClearSelection();
        // The command's number is streamed into the failure message to identify which case failed.
        EXPECT_EQ(d.ctl.GetCommandState(c.command).enabled, c.enabled) << static_cast<int>(c.command);
    }
    // The flags change the answer, not the device.
    d.ctl.SetCurrentComponent(dio);
    dio->GetPlcParams().Generate_WLD = 1;
    EXPECT_TRUE(d.ctl.GetCommandState(DiagramCommand::PlcParameters).enabled);
    GetDiagramDialogs().plcParameters = nullptr;
    EXPECT_FALSE(d.ctl.GetCommandState(DiagramCommand::PlcParameters).enabled);
    // A group's properties are reachable.
    d.ctl.SetCurrentComponent(g);
    d.ctl.Select(g);
    EXPECT_TRUE(d.ctl.GetCommandState(DiagramCommand::ObjectDictionary).enabled);
    // The context menu id follows the kind of the current component: group, device, or none.
    EXPECT_EQ(d.ctl.GetContextMenuId(), DIAGRAM_MENU_GROUP);
    d.ctl.SetCurrentComponent(dio);
    EXPECT_EQ(d.ctl.GetContextMenuId(), DIAGRAM_MENU_DEVICE);
    d.ctl.SetCurrentComponent(nullptr);
    EXPECT_EQ(d.ctl.GetContextMenuId(), DIAGRAM_MENU_NONE);
}

// Producer PDO 0x1800 sub 1 is connected to consumer PDO 0x1400 sub 0. The same question is asked
// for either answer. IDNO keeps the device, its link and both ends of the connection; IDYES
// removes the device and disconnects the consumer.
TEST(DiagramController, AConnectedDeviceAnsweredNoKeepsItsLinkAndConnection)
{
    LogCapture log;
    Diagram d;
    CCanGroup* g = d.DefaultGroup();
    CCanDevice* producer = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 5, g);
    CCanDevice* consumer = samplenet::AddDevice(d.model, "TARN_DIO16.eds", 6, g);
    PdoConnectRequest request;
    request.pdos = {producer->FindPdo(0x1800, 1), consumer->FindPdo(0x1400, 0)};
    ASSERT_TRUE(request.pdos[0] && request.pdos[1]);
    for (CCanPdo* pdo : request.pdos) pdo->Backup();
    ASSERT_TRUE(d.model.ConnectPdos(request, 0));
    ASSERT_TRUE(producer->HasConnectedPdo());
    const std::string question = "You attempt to delete connected device\n " + producer->GetProductName() +
                                 ".\n Are you sure to disconnect and delete this device?";

    struct Case {
        int answer;
        bool stays;
    } cases[] = {{IDNO, true}, {IDYES, false}};
    for (const Case& c : cases) {
        d.ctl.SetCurrentComponent(producer);
        d.ctl.Select(producer);
        d.boxes.shown.clear();
        d.boxes.Answer(c.answer);
        d.ctl.OnDelete();
        ASSERT_EQ(d.boxes.shown.size(), 1u);
        EXPECT_EQ(d.boxes.shown[0].text, question);
        // The deleting case stops here; its outcome is checked after the loop.
        if (!c.stays) break;
        EXPECT_EQ(d.model.FindDevice(5), producer);
        EXPECT_NE(producer->GetLinkComponent(), nullptr);
        EXPECT_TRUE(producer->HasConnectedPdo());
        EXPECT_TRUE(consumer->HasConnectedPdo());
    }
    EXPECT_EQ(d.model.FindDevice(5), nullptr);
    EXPECT_FALSE(consumer->HasConnectedPdo());
}
