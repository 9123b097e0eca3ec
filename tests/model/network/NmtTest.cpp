// The NMT master and the error control of its slaves, on the fixtures
// master.eds (node 1 unless said otherwise), slave.eds (heartbeat) and
// guard_slave.eds (node guarding).
#include <gtest/gtest.h>

#include "ConnectTestSupport.h"
#include "SampleNetwork.h"

using namespace conntest;

namespace {

using Lines = std::vector<std::string>;

std::string Text(const CCanDevice& device, WORD index, WORD sub)
{
    const CObjDictNode* entry = device.FindNode(index, sub);
    return entry ? entry->GetValue() : "(none)";
}

TEST(SlaveMonitoring, HeartbeatSlaveUnderItsMaster)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("slave.eds", 5);
    Timeline timeline;

    EXPECT_EQ(net.model.SetMasterDevice(master), 1);

    EXPECT_EQ(Value(*master, 0x1016, 5), 0x50258u);  // node 5, 600 ms
    EXPECT_EQ(Text(*master, 0x1016, 5), "328280");   // written as unsigned decimal
    EXPECT_EQ(Value(*master, 0x1F81, 5), 7u);
    EXPECT_EQ(Value(*slave, 0x1017, 0), 150u);
    // The slave can watch the master as well.
    EXPECT_EQ(Value(*master, 0x1017, 0), 150u);
    EXPECT_EQ(Value(*slave, 0x1016, 1), 0x10258u);
    // Nothing else of the master's slave entries changes.
    EXPECT_EQ(Value(*master, 0x1F81, 4), 0u);
    EXPECT_EQ(Value(*master, 0x1016, 1), 0u);

    EXPECT_EQ(timeline.Events(), Lines{"log Node 1Fixture master set as master."});
}

// The master watches a heartbeat slave through one of its consumer entries:
// the one that watches the node already, else sub n when free, else the
// first free one. The sample PLC has eight entries.
TEST(SlaveMonitoring, HeartbeatSlaveTakesAConsumerEntryOfTheMaster)
{
    using Subs = std::vector<DWORD>;  // sub-indexes 1 to 8
    struct Case {
        const char* name;
        int node;
        Subs before;
        int readOnlySub;  // 0 for none
        Subs after;
        Lines log;        // besides the master's own line
    };
    const DWORD full[] = {0x300FA, 0x400FA, 0x500FA, 0x600FA, 0x700FA, 0x800FA, 0xA00FA, 0xB00FA};
    const Subs allTaken(std::begin(full), std::end(full));
    const Case cases[] = {
        {"own sub-index free", 2, Subs(8, 0), 0, {0, 0x20258, 0, 0, 0, 0, 0, 0}, {}},
        {"beyond the master's entries", 9, Subs(8, 0), 0, {0x90258, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"own sub-index watches another node", 2, {0, 0x90258, 0, 0, 0, 0, 0, 0}, 0,
         {0x20258, 0x90258, 0, 0, 0, 0, 0, 0}, {}},
        {"watched already elsewhere", 2, {0, 0, 0x200FA, 0, 0, 0, 0, 0}, 0, {0, 0, 0x20258, 0, 0, 0, 0, 0}, {}},
        {"a read-only entry is not free", 9, Subs(8, 0), 1, {0, 0x90258, 0, 0, 0, 0, 0, 0}, {}},
        {"no free entry", 9, allTaken, 0, allTaken,
         {"log Heartbeat of node 9 cannot be watched: the master has no free consumer heartbeat entry (8 entries)."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        auto plc = std::make_unique<CCanDevice>(TRUE);
        plc->SetNodeId(1);
        plc->ReloadEds(samplenet::EdsFile("TARN_PLC_M1.eds"));
        CCanDevice* master = net.Add(std::move(plc));
        ASSERT_EQ(master->FindNode(0x1016, 9), nullptr);
        for (WORD sub = 1; sub <= 8; ++sub) master->FindNode(0x1016, sub)->SetIntValue(c.before[sub - 1]);
        if (c.readOnlySub != 0) master->FindNode(0x1016, static_cast<WORD>(c.readOnlySub))->SetAccessType(ACCESS_RO);
        CCanDevice* slave = net.AddFixture("slave.eds", c.node);
        Timeline timeline;

        ASSERT_EQ(net.model.SetMasterDevice(master), 1);
        // Set up a second time (a new master hands its slaves over so): the
        // node is still watched once.
        net.model.SetupSlaveMonitoring(slave);

        for (WORD sub = 1; sub <= 8; ++sub) EXPECT_EQ(Value(*master, 0x1016, sub), c.after[sub - 1]) << sub;
        EXPECT_EQ(Value(*master, 0x1F81, static_cast<WORD>(c.node)), 7u);
        // Once per set-up: the master sets up its slaves before it says
        // that it is master.
        Lines log = c.log;
        log.push_back("log Node 1" + master->GetProductName() + " set as master.");
        log.insert(log.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(timeline.Only("log "), log);
    }
}

TEST(SlaveMonitoring, GuardingSlaveGetsGuardTimeAndLifeTimeFactor)
{
    struct Case {
        const char* name;
        bool readOnlyGuardTime;
        DWORD guardTime;   // expected on the slave
        DWORD assignment;  // expected in the master's 0x1F81 sub 7
    };
    const Case cases[] = {
        {"writable", false, 500, 0x1F40307},
        {"read-only guard time of 100 ms", true, 100, 0x640307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        CCanDevice* master = net.AddFixture("master.eds", 1);
        CCanDevice* slave = net.AddFixture("guard_slave.eds", 7);
        CObjDictNode* guardTime = slave->FindNode(0x100C, 0);
        slave->FindNode(0x100D, 0)->SetValue("0");
        guardTime->SetValue(c.readOnlyGuardTime ? "100" : "0");
        if (c.readOnlyGuardTime) guardTime->SetAccessType(ACCESS_RO);
        // Written even where the master does not let it be written.
        master->FindNode(0x1F81, 7)->SetAccessType(ACCESS_RO);
        ASSERT_EQ(net.model.SetMasterDevice(master), 1);

        EXPECT_EQ(Value(*slave, 0x100C, 0), c.guardTime);
        EXPECT_EQ(Value(*slave, 0x100D, 0), 3u);
        EXPECT_EQ(Value(*master, 0x1F81, 7), c.assignment);
        EXPECT_EQ(Value(*master, 0x1016, 7), 0u);
    }
}

TEST(SlaveMonitoring, WithoutErrorControlTheSlaveIsOnlyAssigned)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("guard_slave.eds", 9);
    ASSERT_TRUE(slave->RemoveNode(MakeObjDictKey(0x100D, 0), TRUE));
    slave->FindNode(0x100C, 0)->SetValue("0");
    ASSERT_EQ(net.model.SetMasterDevice(master), 1);

    EXPECT_EQ(Value(*master, 0x1F81, 9), 1u);
    EXPECT_EQ(Text(*slave, 0x100C, 0), "0");  // a guard time alone is no guarding
}

TEST(SlaveMonitoring, NeedsAMasterOtherThanTheSlave)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("slave.eds", 5);
    const auto masterBefore = Contents(*master);
    const auto slaveBefore = Contents(*slave);

    net.model.SetupSlaveMonitoring(slave);  // no master yet
    net.model.SetupSlaveMonitoring(nullptr);
    EXPECT_EQ(Contents(*slave), slaveBefore);
    EXPECT_EQ(Contents(*master), masterBefore);

    ASSERT_EQ(net.model.SetMasterDevice(master), 1);
    const auto masterAsMaster = Contents(*master);
    net.model.SetupSlaveMonitoring(master);
    EXPECT_EQ(Contents(*master), masterAsMaster);
}

TEST(MasterDevice, OneMasterAtATimeWithTheSlaveEntriesHandedOver)
{
    Network net;
    // In child order: a master-capable device that is not master, the
    // master, a heartbeat slave, then the new master.
    CCanDevice* idle = net.AddFixture("master.eds", 2);
    CCanDevice* first = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("slave.eds", 5);
    CCanDevice* second = net.AddFixture("master.eds", 3);
    ASSERT_EQ(net.model.SetMasterDevice(first), 1);
    ASSERT_EQ(net.model.GetMasterDevice(), first);
    first->FindNode(0x1F81, 100)->SetValue("0x7");  // an entry only the old master has set
    Timeline timeline;

    EXPECT_EQ(net.model.SetMasterDevice(second), 1);

    EXPECT_EQ(net.model.GetMasterDevice(), second);
    EXPECT_FALSE(first->IsNmtMaster());
    EXPECT_FALSE(idle->IsNmtMaster());
    EXPECT_TRUE(second->IsNmtMaster());
    EXPECT_EQ(Text(*second, 0x1F81, 100), "0x7");
    EXPECT_EQ(Value(*second, 0x1016, 5), 0x50258u);
    EXPECT_EQ(Value(*second, 0x1F81, 5), 7u);
    EXPECT_EQ(Value(*slave, 0x1016, 1), 0x10258u);  // the slave's entry for node 1 stays
    EXPECT_EQ(timeline.Events(), Lines{"log Node 3Fixture master set as master."});
}

TEST(MasterDevice, ARefusalChangesNothing)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("slave.eds", 5);
    CCanDevice* withoutStartup = net.AddFixture("master.eds", 3);
    ASSERT_TRUE(withoutStartup->RemoveNode(MakeObjDictKey(0x1F80, 0), TRUE));
    ASSERT_EQ(net.model.SetMasterDevice(master), 1);
    const auto masterBefore = Contents(*master);
    const auto slaveBefore = Contents(*slave);
    Timeline timeline;

    EXPECT_EQ(net.model.SetMasterDevice(withoutStartup), 0);  // no NMT startup entry
    EXPECT_EQ(net.model.SetMasterDevice(slave), 0);           // not master-capable
    EXPECT_EQ(net.model.SetMasterDevice(nullptr), 0);

    EXPECT_EQ(net.model.GetMasterDevice(), master);
    EXPECT_EQ(Contents(*master), masterBefore);
    EXPECT_EQ(Contents(*slave), slaveBefore);
    EXPECT_TRUE(timeline.Events().empty());
}

TEST(MasterDevice, ADeletedSlaveLeavesTheMasterAtItsDefaults)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* slave = net.AddFixture("slave.eds", 5);
    net.AddFixture("guard_slave.eds", 7);
    ASSERT_EQ(net.model.SetMasterDevice(master), 1);
    ASSERT_EQ(Value(*master, 0x1F81, 7), 0x1F40307u);

    // The master's entry for another node at sub 5 stays; its entry for
    // node 5 goes wherever it is.
    master->FindNode(0x1016, 5)->SetIntValue(0x90258);
    master->FindNode(0x1016, 2)->SetIntValue(0x501F4);
    net.model.RemoveSlaveFromMaster(slave);
    EXPECT_EQ(Value(*master, 0x1016, 5), 0x90258u);
    EXPECT_EQ(Value(*master, 0x1016, 2), 0u);
    EXPECT_EQ(Value(*master, 0x1F81, 5), 0u);
    EXPECT_EQ(Value(*master, 0x1F81, 7), 0x1F40307u);  // another slave keeps its entry

    const auto masterBefore = Contents(*master);
    net.model.RemoveSlaveFromMaster(master);
    net.model.RemoveSlaveFromMaster(nullptr);
    EXPECT_EQ(Contents(*master), masterBefore);
}

TEST(ConsumerHeartbeat, ReplacesTheEntryOfTheSameNodeElseTakesAnUnusedOne)
{
    struct Case {
        const char* name;
        std::vector<DWORD> before;  // sub-indexes 1, 2, 3
        DWORD value;
        std::vector<DWORD> after;
    };
    const Case cases[] = {
        {"same node", {0x300FA, 0, 0x50258}, 0x50064, {0x300FA, 0, 0x50064}},
        {"new node", {0x300FA, 0, 0x50258}, 0x70064, {0x300FA, 0x70064, 0x50258}},
        {"no room", {0x300FA, 0x40000, 0x50258}, 0x70064, {0x300FA, 0x40000, 0x50258}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        CCanDevice* device = net.AddEmpty(1);
        for (WORD sub = 1; sub <= 3; ++sub)
            AddObject(*device, 0x1016, sub, "Consumer heartbeat time", DT_UNSIGNED32)->SetIntValue(c.before[sub - 1]);

        device->SetConsumerHeartbeat(c.value);

        for (WORD sub = 1; sub <= 3; ++sub) EXPECT_EQ(Value(*device, 0x1016, sub), c.after[sub - 1]) << sub;
    }

    Network net;
    CCanDevice* without = net.AddEmpty(2);
    without->SetConsumerHeartbeat(0x70064);
    EXPECT_EQ(without->FindNode(0x1016, 0), nullptr);
}

}  // namespace
