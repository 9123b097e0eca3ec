// Adding devices to the network and deleting devices and groups: the NMT
// role a new device takes, its group link, and what a deleted device leaves
// behind in the master and in the PDO connections of the others.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>

#include "CanGroup.h"
#include "CanLinkComponent.h"
#include "ConnectTestSupport.h"
#include "DiagramLink.h"
#include "DiagramResources.h"
#include "SampleNetwork.h"

using namespace conntest;

namespace {

using Lines = std::vector<std::string>;

// A device read from the sample library, as the node dialog hands it over.
std::unique_ptr<CCanDevice> SampleDevice(const std::string& file, int nodeId)
{
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(nodeId);
    device->ReloadEds(samplenet::EdsFile(file));
    return device;
}

std::unique_ptr<CCanDevice> BareDevice(int nodeId)
{
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(nodeId);
    return device;
}

CCanGroup* AddGroup(CCanOpen3Model& model, DiagramPoint at)
{
    return samplenet::AddGroup(model, "G", at);
}

size_t LinkCount(const CCanOpen3Model& model)
{
    size_t links = 0;
    for (const auto& child : model.Children())
        if (dynamic_cast<const DiagramLink*>(child.get()) != nullptr) ++links;
    return links;
}

std::vector<int> Masters(const CCanOpen3Model& model)
{
    std::vector<int> masters;
    for (CCanDevice* device : model.GetDevices())
        if (device->IsNmtMaster()) masters.push_back(device->GetNodeId());
    return masters;
}

// ---- NMT role of a new device ------------------------------------------------

// The sample PLC's EDS sets bit 0 of 0x1F80 by default, so it "is master"
// the moment it is read; the network's choice must not depend on that.
TEST(NewDeviceNmt, AMasterAddedLastConfiguresTheSlavesBeforeIt)
{
    CCanOpen3Model model;
    Timeline timeline;
    CCanDevice* slave = model.AddDevice(SampleDevice("TARN_DIO16.eds", 5));
    ASSERT_NE(slave, nullptr);
    EXPECT_TRUE(Masters(model).empty());
    CCanDevice* master = model.AddDevice(SampleDevice("TARN_PLC_M1.eds", 1));
    ASSERT_NE(master, nullptr);

    EXPECT_EQ(Masters(model), std::vector<int>{1});
    EXPECT_EQ(Value(*master, 0x1F81, 5), 7u);
    EXPECT_EQ(Value(*master, 0x1016, 5), 0x50258u);
    EXPECT_EQ(Value(*slave, 0x1017, 0), 150u);
    const Lines logs = timeline.Only("log Node");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("set as master."), std::string::npos);
}

TEST(NewDeviceNmt, ASecondPlcNeverMakesASecondMaster)
{
    CCanOpen3Model model;
    CCanDevice* first = model.AddDevice(SampleDevice("TARN_PLC_M1.eds", 3));
    model.AddDevice(SampleDevice("TARN_DIO16.eds", 5));
    CCanDevice* second = model.AddDevice(SampleDevice("TARN_PLC_M1.eds", 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Node 1 comes first in the registry, yet node 3 stays the only master.
    EXPECT_EQ(Masters(model), std::vector<int>{3});
    EXPECT_EQ(model.GetMasterDevice(), first);
    EXPECT_EQ(Value(*second, 0x1F80, 0) & 1u, 0u);
    EXPECT_EQ(Value(*first, 0x1F81, 5), 7u);
}

TEST(NewDeviceNmt, SlavesOnlyNetworkHasNoMaster)
{
    CCanOpen3Model model;
    CCanDevice* a = model.AddDevice(SampleDevice("TARN_DIO16.eds", 5));
    CCanDevice* b = model.AddDevice(SampleDevice("TARN_AIO4.eds", 6));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Masters(model).empty());
}

// ---- adding ------------------------------------------------------------------

class NoSymbols : public IDiagramResources {
public:
    bool LoadSymbol(UINT, DiagramSymbolInfo&) override { return false; }
    bool HasBitmap(UINT) override { return false; }
    bool CanLoadImageFile(const std::string&) override { return false; }
};

// Symbols that load as the default box but without any port.
class PortlessSymbols : public IDiagramResources {
public:
    bool LoadSymbol(UINT, DiagramSymbolInfo& info) override
    {
        info.ports.clear();
        return true;
    }
    bool HasBitmap(UINT) override { return true; }
    bool CanLoadImageFile(const std::string&) override { return false; }
};

struct ResourcesScope {
    explicit ResourcesScope(IDiagramResources* resources) { SetDiagramResources(resources); }
    ~ResourcesScope() { SetDiagramResources(nullptr); }
};

TEST(AddDevice, RefusalsLeaveTheNetworkAsItWas)
{
    CCanOpen3Model model;
    Timeline timeline;
    for (int node = 1; node <= 126; ++node) model.AppendChild(BareDevice(node));
    timeline.Clear();

    // The 127th is taken, the 128th is not; a refused device is destroyed
    // (the sanitizers see it freed exactly once).
    ASSERT_TRUE(model.CanAddDevice());
    EXPECT_EQ(model.AddDevice(BareDevice(126)), nullptr);  // node id taken
    EXPECT_EQ(model.GetDeviceCount(), 126);
    CCanDevice* last = model.AddDevice(BareDevice(127));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(model.FindDevice(127), last);
    EXPECT_FALSE(model.CanAddDevice());
    model.RemoveChild(model.FindDevice(3));  // a free id, but still 126 + 1
    model.AppendChild(BareDevice(3));
    EXPECT_EQ(model.AddDevice(BareDevice(3)), nullptr);
    EXPECT_EQ(model.GetDeviceCount(), 127);

    CCanOpen3Model other;
    EXPECT_EQ(other.AddDevice(BareDevice(0)), nullptr);
    EXPECT_EQ(other.AddDevice(BareDevice(128)), nullptr);
    EXPECT_EQ(other.AddDevice(nullptr), nullptr);
    EXPECT_EQ(other.GetDeviceCount(), 0);
}

TEST(AddDevice, ADeviceThatCannotSetItselfUpIsTakenOutAgain)
{
    NoSymbols none;
    ResourcesScope scope(&none);
    CCanOpen3Model model;
    Timeline timeline;
    EXPECT_EQ(model.AddDevice(BareDevice(4)), nullptr);
    EXPECT_EQ(model.GetDeviceCount(), 0);
    EXPECT_EQ(timeline.Only("msg"), (Lines{"msg 1944 0 ?", "msg 1945 0 ?"}));
}

TEST(AddDevice, IsCentredOnThePointGiven)
{
    CCanOpen3Model model;
    const DiagramPoint at{1100, 1100};
    CCanDevice* device = model.AddDevice(BareDevice(9), &at);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetBounds().Center(), at);
}

TEST(NetworkLookups, DevicesByNodeId)
{
    CCanOpen3Model model;
    AddGroup(model, {100, 100});
    for (int node : {40, 2, 17}) model.AppendChild(BareDevice(node));
    std::map<int, CCanDevice*> devices{{99, nullptr}};
    model.GetDevicesByNodeId(devices);
    ASSERT_EQ(devices.size(), 3u);
    std::vector<int> ids;
    for (const auto& [id, device] : devices) {
        ids.push_back(id);
        EXPECT_EQ(device, model.FindDevice(id));
    }
    EXPECT_EQ(ids, (std::vector<int>{2, 17, 40}));
}

// ---- group links -------------------------------------------------------------

// The link runs from the group's port out horizontally, then down to the
// device's port, where the device now is.
void ExpectRouted(const CCanDevice& device, const CCanGroup& group)
{
    const DiagramLink* link = device.GetLinkComponent();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTailPort(), group.GetPort(0));
    EXPECT_EQ(link->GetHeadPort(), device.GetPort(0));
    const DiagramPoint from = group.GetPort(0)->GetLocation();
    const DiagramPoint to = device.GetPort(0)->GetLocation();
    EXPECT_EQ(link->GetVertices(), (std::vector<DiagramPoint>{from, {to.x, from.y}, to}));
}

TEST(GroupMembership, ANewMemberIsLaidOutAndItsLinkMeetsBothPorts)
{
    CCanOpen3Model model;
    CCanGroup* group = AddGroup(model, {100, 100});
    CCanDevice* a = model.AddDevice(BareDevice(5));
    CCanDevice* b = model.AddDevice(BareDevice(6));
    ASSERT_NE(model.LinkDeviceToGroup(*a, *group), nullptr);
    ASSERT_NE(model.LinkDeviceToGroup(*b, *group), nullptr);

    const DiagramRect g = group->GetBounds();
    EXPECT_EQ(a->GetBounds().TopLeft(), (DiagramPoint{g.right, g.bottom}));
    EXPECT_EQ(b->GetBounds().left, g.right + 2 * a->GetBounds().Width());
    EXPECT_EQ(a->GetGroupId(), group->GetId());
    ExpectRouted(*a, *group);
    ExpectRouted(*b, *group);

    // A group moved and laid out again pulls the links along.
    group->MoveBy(300, 40);
    group->LayoutGroupMembers(nullptr);
    ExpectRouted(*a, *group);
    ExpectRouted(*b, *group);

    // Linking again replaces the link rather than adding one.
    model.LinkDeviceToGroup(*a, *group);
    EXPECT_EQ(LinkCount(model), 2u);
}

TEST(GroupMembership, MovingADeviceToAnotherGroup)
{
    CCanOpen3Model model;
    CCanGroup* first = AddGroup(model, {100, 100});
    CCanGroup* second = AddGroup(model, {100, 600});
    CCanDevice* a = model.AddDevice(BareDevice(5));
    CCanDevice* b = model.AddDevice(BareDevice(6));
    model.LinkDeviceToGroup(*a, *first);
    model.LinkDeviceToGroup(*b, *first);
    const DiagramPoint firstSlot = a->GetBounds().TopLeft();

    model.MoveDeviceToGroup(*a, *second);
    EXPECT_EQ(a->GetGroupId(), second->GetId());
    EXPECT_EQ(LinkCount(model), 2u);
    ExpectRouted(*a, *second);
    // The old group closes the gap.
    EXPECT_EQ(b->GetBounds().TopLeft(), firstSlot);
    ExpectRouted(*b, *first);
}

TEST(GroupMembership, ADeviceMovedToAGroupWithoutPortForgetsItsOldLink)
{
    CCanOpen3Model model;
    CCanGroup* first = AddGroup(model, {100, 100});
    CCanDevice* a = model.AddDevice(BareDevice(5));
    model.LinkDeviceToGroup(*a, *first);
    ASSERT_NE(a->GetLinkComponent(), nullptr);
    PortlessSymbols portless;
    CCanGroup* second = nullptr;
    {
        ResourcesScope scope(&portless);
        second = AddGroup(model, {100, 600});
    }
    ASSERT_EQ(second->GetPort(0), nullptr);

    model.MoveDeviceToGroup(*a, *second);
    EXPECT_EQ(a->GetLinkComponent(), nullptr);
    EXPECT_EQ(LinkCount(model), 0u);
    a->Refresh();  // would follow the deleted link
    model.DeleteGroup(*second);
    EXPECT_EQ(model.GetDeviceCount(), 0);
}

// ---- deleting ----------------------------------------------------------------

// A master (1) with two heartbeat slaves (5, 6) in one group and a third
// (7) in another.
class DeleteNodes : public testing::Test {
protected:
    void SetUp() override
    {
        cell = AddGroup(model, {100, 100});
        other = AddGroup(model, {100, 600});
        master = Add(1, "master.eds", other);
        a = Add(5, "slave.eds", cell);
        b = Add(6, "slave.eds", cell);
        c = Add(7, "slave.eds", other);
        for (int node : {5, 6, 7}) ASSERT_EQ(Value(*master, 0x1F81, static_cast<WORD>(node)), 7u) << node;
    }

    CCanDevice* Add(int node, const std::string& file, CCanGroup* group)
    {
        auto device = std::make_unique<CCanDevice>(FALSE);
        device->SetNodeId(node);
        device->ReloadEds(Fixture(file));
        CCanDevice* raw = model.AddDevice(std::move(device));
        if (raw != nullptr) model.LinkDeviceToGroup(*raw, *group);
        return raw;
    }

    CCanOpen3Model model;
    CCanGroup* cell = nullptr;
    CCanGroup* other = nullptr;
    CCanDevice* master = nullptr;
    CCanDevice* a = nullptr;
    CCanDevice* b = nullptr;
    CCanDevice* c = nullptr;
};

TEST_F(DeleteNodes, ADeviceTakesItsLinkAndItsMasterEntriesWithIt)
{
    Timeline timeline;
    timeline.Name(a, "a");
    model.DeleteDevice(*a);
    EXPECT_EQ(model.FindDevice(5), nullptr);
    EXPECT_EQ(LinkCount(model), 3u);
    EXPECT_EQ(Value(*master, 0x1F81, 5), 0u);
    EXPECT_EQ(Value(*master, 0x1016, 5), 0u);
    EXPECT_EQ(Value(*master, 0x1F81, 6), 7u);
    EXPECT_EQ(timeline.Only("msg"), Lines{"msg 1945 0 a"});
    // The rest of the group stays where it was, its link intact.
    ExpectRouted(*b, *cell);
}

TEST_F(DeleteNodes, AGroupTakesItsMembersAndTheirMasterEntriesWithIt)
{
    Timeline timeline;
    timeline.Name(a, "a");
    timeline.Name(b, "b");
    const int id = cell->GetId();
    model.DeleteGroup(*cell);
    EXPECT_EQ(model.FindGroup(id), nullptr);
    EXPECT_EQ(model.GetDeviceCount(), 2);
    EXPECT_EQ(LinkCount(model), 2u);
    for (int node : {5, 6}) {
        EXPECT_EQ(Value(*master, 0x1F81, static_cast<WORD>(node)), 0u) << node;
        EXPECT_EQ(Value(*master, 0x1016, static_cast<WORD>(node)), 0u) << node;
    }
    EXPECT_EQ(Value(*master, 0x1F81, 7), 7u);
    EXPECT_EQ(timeline.Only("msg"), (Lines{"msg 1945 0 a", "msg 1945 0 b"}));
    ExpectRouted(*c, *other);
}

TEST_F(DeleteNodes, AnEmptyGroupAndTheMasterItself)
{
    CCanGroup* empty = AddGroup(model, {900, 100});
    model.DeleteGroup(*empty);
    EXPECT_EQ(model.GetDeviceCount(), 4);
    // Deleting the master leaves no master behind to forget anything.
    model.DeleteGroup(*other);
    EXPECT_EQ(model.GetMasterDevice(), nullptr);
    EXPECT_EQ(model.GetDeviceCount(), 2);
    EXPECT_EQ(LinkCount(model), 2u);
}

// Who watches whom in DeleteNodes: the set-up made master sub n watch node n
// and each slave's only entry (sub 1) watch the master. Here the master also
// watches node 5 in sub 1 (as the heartbeat dialog writes it), and slave 7
// watches node 5 instead of the master.
class DeleteWatched : public DeleteNodes {
protected:
    void SetUp() override
    {
        DeleteNodes::SetUp();
        for (CCanDevice* slave : {a, b, c}) ASSERT_EQ(Value(*slave, 0x1016, 1), 0x10258u);
        master->FindNode(0x1016, 1)->SetIntValue(0x000500FA);
        c->FindNode(0x1016, 1)->SetIntValue(0x000501F4);
    }

    // The consumer entries that are not at their default, as (sub, value).
    static std::map<WORD, DWORD> Watching(const CCanDevice& device)
    {
        std::map<WORD, DWORD> set;
        for (WORD sub = 1; sub <= 127; ++sub) {
            const CObjDictNode* entry = device.FindNode(0x1016, sub);
            if (entry != nullptr && entry->GetValue() != entry->GetDefaultValue()) set[sub] = Value(device, 0x1016, sub);
        }
        return set;
    }
};

TEST_F(DeleteWatched, NoDeviceWatchesADeletedDevice)
{
    model.DeleteDevice(*a);
    EXPECT_EQ(Watching(*master), (std::map<WORD, DWORD>{{6, 0x60258}, {7, 0x70258}}));
    EXPECT_EQ(Watching(*b), (std::map<WORD, DWORD>{{1, 0x10258}}));
    EXPECT_EQ(Watching(*c), (std::map<WORD, DWORD>{}));
    EXPECT_EQ(Value(*master, 0x1F81, 5), 0u);
}

TEST_F(DeleteWatched, NoDeviceWatchesTheMembersOfADeletedGroup)
{
    model.DeleteGroup(*cell);
    EXPECT_EQ(Watching(*master), (std::map<WORD, DWORD>{{7, 0x70258}}));
    EXPECT_EQ(Watching(*c), (std::map<WORD, DWORD>{}));
}

TEST_F(DeleteWatched, NoSlaveWatchesADeletedMaster)
{
    model.DeleteDevice(*master);
    EXPECT_EQ(Watching(*a), (std::map<WORD, DWORD>{}));
    EXPECT_EQ(Watching(*b), (std::map<WORD, DWORD>{}));
    EXPECT_EQ(Watching(*c), (std::map<WORD, DWORD>{{1, 0x501F4}}));
}

// ---- connections of a deleted device -------------------------------------------

// Producer 5 transmits on one COB-ID to consumers 1 and 3 (3 with two PDOs
// in the set when asked for).
class DeleteConnected : public testing::Test {
protected:
    void SetUp() override
    {
        producer = net.AddEmpty(5);
        consumer1 = net.AddEmpty(1);
        consumer3 = net.AddEmpty(3);
        AddObject(*producer, 0x2000, 0, "Tx word", DT_UNSIGNED16);
        for (CCanDevice* d : {consumer1, consumer3}) AddObject(*d, 0x2100, 0, "Rx word", DT_UNSIGNED16);
        tx = AddPdo(*producer, PdoSpec(0, 1, "0x80000185", {0x20000010}));
        rx1 = AddPdo(*consumer1, PdoSpec(0, 0, "0x80000201", {0x21000010}));
        rx3 = AddPdo(*consumer3, PdoSpec(0, 0, "0x80000203", {0x21000010}));
        rx3b = AddPdo(*consumer3, PdoSpec(1, 0, "0x80000303", {0x21000010}));
        timeline.emplace();
        timeline->Name(tx, "tx");
        timeline->Name(rx1, "rx1");
        timeline->Name(rx3, "rx3");
        timeline->Name(rx3b, "rx3b");
    }

    void Connect(std::vector<CCanPdo*> pdos)
    {
        PdoConnectRequest request;
        request.cobId = 0x185;
        request.inhibitTime = 10;
        request.transmissionType = 1;
        request.eventTimer = 100;
        request.force29Bit = 0;
        request.pdos = std::move(pdos);
        for (CCanPdo* pdo : request.pdos) pdo->Backup();
        ASSERT_TRUE(net.model.ConnectPdos(request, 1));
        timeline->Clear();
    }

    static std::list<CCanPdo*> Partners(const CCanPdo* pdo)
    {
        std::list<CCanPdo*> partners;
        pdo->GetPartners(partners);
        return partners;
    }

    Network net;
    CCanDevice* producer = nullptr;
    CCanDevice* consumer1 = nullptr;
    CCanDevice* consumer3 = nullptr;
    CCanPdo* tx = nullptr;
    CCanPdo* rx1 = nullptr;
    CCanPdo* rx3 = nullptr;
    CCanPdo* rx3b = nullptr;
    std::optional<Timeline> timeline;
};

TEST_F(DeleteConnected, AConsumerLeavesAndTheRestStaysConnected)
{
    Connect({tx, rx1, rx3});
    ASSERT_TRUE(net.model.LeavePdoConnections(*consumer3));
    EXPECT_EQ(timeline->Events(),
              (Lines{// the rest of the connection is told it changed
                     "msg 1974 1 tx", "hint 1874 tx", "msg 1974 1 rx1", "hint 1874 rx1", "hint 1984 rx1",
                     "hint 1738 rx1",
                     // the leaving PDO is disconnected; no "Pdo disconnected" for the kept connection
                     "msg 1974 0 rx3", "hint 1984 rx3", "hint 1984 rx3", "hint 1738 rx3", "msg 1974 0 rx3"}));
    net.model.DeleteDevice(*consumer3);

    for (CCanPdo* pdo : {tx, rx1}) {
        EXPECT_TRUE(pdo->IsConnected());
        EXPECT_EQ(pdo->GetCobId(), 0x185u);
        EXPECT_EQ(pdo->GetTransmissionType(), 1);
        EXPECT_EQ(pdo->GetInhibitTime(), 10);
        EXPECT_EQ(Partners(pdo), (std::list<CCanPdo*>{tx, rx1}));
    }
    EXPECT_EQ(net.model.FindDevice(3), nullptr);
}

TEST_F(DeleteConnected, EveryPdoOfTheDeletedDeviceLeavesTheConnection)
{
    Connect({tx, rx1, rx3, rx3b});
    net.model.DeleteDevice(*consumer3);
    for (CCanPdo* pdo : {tx, rx1}) {
        EXPECT_TRUE(pdo->IsConnected());
        EXPECT_EQ(Partners(pdo), (std::list<CCanPdo*>{tx, rx1}));
    }
}

TEST_F(DeleteConnected, DeletingTheProducerDisconnectsEveryConsumer)
{
    Connect({tx, rx1, rx3});
    net.model.DeleteDevice(*producer);
    for (CCanPdo* pdo : {rx1, rx3}) {
        EXPECT_FALSE(pdo->IsConnected());
        EXPECT_TRUE(Partners(pdo).empty());
    }
    EXPECT_EQ(timeline->Only("log"), Lines{"log Pdo disconnected"});
}

TEST_F(DeleteConnected, AConsumerOfATwoPdoConnectionDisconnectsTheProducer)
{
    Connect({tx, rx1});
    net.model.DeleteDevice(*consumer1);
    EXPECT_FALSE(tx->IsConnected());
    EXPECT_TRUE(Partners(tx).empty());
    EXPECT_FALSE(rx3->IsConnected());
    EXPECT_EQ(timeline->Only("log"), Lines{"log Pdo disconnected"});
}

TEST_F(DeleteConnected, TheDisconnectCommandStillTakesTheWholeCobId)
{
    Connect({tx, rx1, rx3});
    net.model.DisconnectPdos({rx3});
    for (CCanPdo* pdo : {tx, rx1, rx3}) EXPECT_FALSE(pdo->IsConnected());
}

}  // namespace
