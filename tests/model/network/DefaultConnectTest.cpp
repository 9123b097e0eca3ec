// The default connection of a slave to the NMT master, read from the
// fixtures master.eds (node 1, dynamic channels, two unmapped PDOs each way)
// and slave.eds (two output PDOs, one input PDO, one PDO without I/O).
#include <gtest/gtest.h>

#include <functional>

#include "ConnectTestSupport.h"
#include "DefaultConnectPort.h"

using namespace conntest;

namespace {

using Lines = std::vector<std::string>;

// Answers the settings dialog, optionally editing the settings first, and
// records what was proposed and the wait cursor.
class ScriptedDefaultConnect : public IDefaultConnectPort {
public:
    ScriptedDefaultConnect() : previous_(GetDefaultConnectPort()) { SetDefaultConnectPort(this); }
    ~ScriptedDefaultConnect() override { SetDefaultConnectPort(previous_); }
    ScriptedDefaultConnect(const ScriptedDefaultConnect&) = delete;
    ScriptedDefaultConnect& operator=(const ScriptedDefaultConnect&) = delete;

    int ShowSettingsDialog(DefaultConnectSettings& settings) override
    {
        proposed.push_back(settings);
        if (edit) edit(settings);
        return answer;
    }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }

    int answer = IDOK;
    std::function<void(DefaultConnectSettings&)> edit;
    std::vector<DefaultConnectSettings> proposed;
    std::vector<bool> cursor;

private:
    IDefaultConnectPort* previous_;
};

std::vector<std::string> NamesContaining(const CCanDevice& device, const std::string& part)
{
    std::vector<std::string> names;
    for (const auto& [key, entry] : device.GetNodes())
        if (entry->GetParameterName().find(part) != std::string::npos) names.push_back(entry->GetParameterName());
    return names;
}

class DefaultConnect : public testing::Test {
protected:
    void SetUp() override
    {
        master = net.AddFixture("master.eds", 1);
        slave = net.AddFixture("slave.eds", 5);
    }

    CCanPdo* Master(WORD index) { return master->FindPdo(index, index >= 0x1800 ? 1 : 0); }
    CCanPdo* Slave(WORD index) { return slave->FindPdo(index, index >= 0x1800 ? 1 : 0); }

    Network net;
    CCanDevice* master = nullptr;
    CCanDevice* slave = nullptr;
    ScriptedDefaultConnect dialog;
};

TEST_F(DefaultConnect, ProposesTheSlavesPrefixAndCancelChangesNothing)
{
    CCanDevice* other = net.AddFixture("slave.eds", 12);
    const auto masterBefore = Contents(*master);
    const auto slaveBefore = Contents(*other);
    dialog.answer = IDCANCEL;
    Timeline timeline;

    EXPECT_EQ(net.model.DefaultConnect(master, other), 0);

    ASSERT_EQ(dialog.proposed.size(), 1u);
    const DefaultConnectSettings& proposed = dialog.proposed[0];
    EXPECT_EQ(proposed.prefix, "N12_");
    EXPECT_EQ(proposed.suffix, "");
    EXPECT_EQ(proposed.pdo56, 0);
    EXPECT_EQ(proposed.freeUnusedNetVars, 1);
    EXPECT_EQ(proposed.fixDefaultPdos, 1);
    EXPECT_EQ(proposed.useActualValue, 1);
    EXPECT_EQ(Contents(*master), masterBefore);
    EXPECT_EQ(Contents(*other), slaveBefore);
    EXPECT_TRUE(timeline.Events().empty());
    EXPECT_TRUE(dialog.cursor.empty());
    EXPECT_EQ(other->GetDefaultConnected(), 0);

    // Without both devices nothing is asked.
    net.model.DefaultConnect(nullptr, other);
    net.model.DefaultConnect(master, nullptr);
    EXPECT_EQ(dialog.proposed.size(), 1u);
}

TEST_F(DefaultConnect, ConnectsEveryIoPdoOfTheSlaveWithMasterVariables)
{
    dialog.edit = [](DefaultConnectSettings& settings) { settings.suffix = "_x"; };
    const std::string idleCobId = Slave(0x1801)->GetCommEntry(1)->GetValue();
    Timeline timeline;

    net.model.DefaultConnect(master, slave);

    EXPECT_TRUE(timeline.Only("box ").empty());
    EXPECT_EQ(timeline.Only("log "), (Lines{"log Pdo connected sucssessfully", "log Pdo connected sucssessfully",
                                        "log Pdo connected sucssessfully"}));
    EXPECT_EQ(dialog.cursor, (std::vector<bool>{true, false}));

    // Each pair shares the slave's own COB-ID.
    struct Pair {
        WORD slavePdo;
        WORD masterPdo;
        DWORD cobId;
    };
    for (const Pair& p : {Pair{0x1400, 0x1800, 0x205}, Pair{0x1401, 0x1801, 0x305}, Pair{0x1800, 0x1400, 0x185}}) {
        SCOPED_TRACE(p.slavePdo);
        EXPECT_TRUE(Slave(p.slavePdo)->IsConnected());
        EXPECT_EQ(Slave(p.slavePdo)->GetCobId(), p.cobId);
        EXPECT_EQ(Master(p.masterPdo)->GetCobId(), p.cobId);
        EXPECT_EQ(Slave(p.slavePdo)->GetTransmissionType(), 255);
        std::list<CCanPdo*> partners;
        Slave(p.slavePdo)->GetPartners(partners);
        EXPECT_EQ(partners.size(), 2u);
    }
    // The PDO that carries no I/O object is left alone.
    EXPECT_FALSE(Slave(0x1801)->IsConnected());
    EXPECT_EQ(Slave(0x1801)->GetCommEntry(1)->GetValue(), idleCobId);

    // The master's variables, laid out as its process image: what it sends
    // from 0xA040, what it receives from 0xA4C0.
    EXPECT_EQ(MappingValues(*Master(0x1800)), (std::vector<DWORD>{0xA0400108}));
    EXPECT_EQ(MappingValues(*Master(0x1801)), (std::vector<DWORD>{0xA0400208}));
    EXPECT_EQ(MappingValues(*Master(0x1400)), (std::vector<DWORD>{0xA4C00108, 0xA4C00208}));
    EXPECT_EQ(master->FindNode(0xA040, 1)->GetParameterName(), "NV_N5_Write output 1_x");
    EXPECT_EQ(master->FindNode(0xA040, 2)->GetParameterName(), "NV_N5_Write output 2_x");
    EXPECT_EQ(master->FindNode(0xA4C0, 1)->GetParameterName(), "NV_N5_Read input 1_x");
    EXPECT_EQ(master->FindNode(0xA4C0, 2)->GetParameterName(), "NV_N5_Read input 2_x");
    EXPECT_EQ(master->FindNode(0xA040, 1)->GetAccessType(), ACCESS_RO);
    EXPECT_EQ(master->FindNode(0xA4C0, 1)->GetAccessType(), ACCESS_RWW);

    EXPECT_EQ(master->GetDefaultConnected(), 1);
    EXPECT_EQ(slave->GetDefaultConnected(), 1);

    // Removing it disconnects the slave and frees the master's variables.
    timeline.Clear();
    EXPECT_EQ(net.model.RemoveDefaultConnection(master, slave), 0);
    for (const auto& [key, pdo] : slave->GetPdoMap()) EXPECT_FALSE(pdo->IsConnected());
    for (const auto& [key, pdo] : master->GetPdoMap()) EXPECT_FALSE(pdo->IsConnected());
    EXPECT_TRUE(NamesContaining(*master, "NV_").empty());
    EXPECT_EQ(slave->GetDefaultConnected(), 0);
    EXPECT_EQ(master->GetDefaultConnected(), 1);
    EXPECT_EQ(timeline.Only("log ").size(), 4u);  // one line per slave PDO
    EXPECT_EQ(net.model.RemoveDefaultConnection(master, nullptr), 0);
}

TEST_F(DefaultConnect, StopsWhenTheMasterHasNoPdoLeft)
{
    // Only one of the master's transmit PDOs is free.
    Master(0x1801)->GetCommEntry(1)->SetValue("0x3FF");
    Timeline timeline;

    net.model.DefaultConnect(master, slave);

    const Lines told = timeline.Events();
    EXPECT_EQ(std::vector<std::string>(told.end() - 2, told.end()),
              (Lines{"log Pdo connected sucssessfully", "box Master device Pdo for default connect not found."}));
    EXPECT_EQ(timeline.Only("log ").size(), 1u);
    EXPECT_TRUE(Slave(0x1400)->IsConnected());
    EXPECT_FALSE(Slave(0x1401)->IsConnected());
    EXPECT_FALSE(Slave(0x1800)->IsConnected());  // never reached
    EXPECT_EQ(dialog.cursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(slave->GetDefaultConnected(), 1);
}

TEST_F(DefaultConnect, ARefusedPairLeavesBothDictionariesAsTheyWere)
{
    // The master's first transmit PDO already maps a byte of its own, so
    // it cannot match a slave PDO of one byte; it stays the free one, so both
    // output PDOs are refused. The input PDO still connects.
    ASSERT_TRUE(Master(0x1800)->AddMapping(MakeObjDictKey(0x2000, 0)));
    Master(0x1801)->GetCommEntry(1)->SetValue("0x3FF");
    const auto slaveBefore = Contents(*slave);
    Timeline timeline;

    net.model.DefaultConnect(master, slave);

    EXPECT_EQ(timeline.Only("box "), (Lines{"box Can not connect PDO with different sizes",
                                             "box Can not connect PDO with different sizes"}));
    EXPECT_EQ(timeline.Only("log ").size(), 1u);
    EXPECT_FALSE(Slave(0x1400)->IsConnected());
    EXPECT_FALSE(Slave(0x1401)->IsConnected());
    EXPECT_TRUE(Slave(0x1800)->IsConnected());

    // Nothing of the refused pairs is left: no variable, no mapping entry,
    // no rewritten value.
    EXPECT_EQ(MappingValues(*Master(0x1800)), (std::vector<DWORD>{0x20000008}));
    EXPECT_TRUE(NamesContaining(*master, "Write output").empty());
    EXPECT_EQ(NamesContaining(*master, "Read input"), (Lines{"NV_N5_Read input 1", "NV_N5_Read input 2"}));
    // The slave's connected input PDO aside, its dictionary is unchanged.
    auto slaveAfter = Contents(*slave);
    auto expected = slaveBefore;
    for (WORD index : {0x1800, 0x1A00}) {
        for (WORD sub = 0; sub <= 3; ++sub) {
            slaveAfter.erase(MakeObjDictKey(index, sub));
            expected.erase(MakeObjDictKey(index, sub));
        }
    }
    EXPECT_EQ(slaveAfter, expected);
}

}  // namespace
