/*
 * Tests the NMT manager dialog's logic. It covers how a slave's guard time, retry count and three
 * flag bits pack into one 0x1F81 assignment word, and the rule that decides which controls are
 * enabled. It also covers CanOpenManagerState, which builds one row per listed device, takes edits
 * and on Apply writes them to the slaves and to the master. NmtSlaveForm is the details form; its
 * checks run through CDataExchange on a DialogFieldMap, and ScriptedMessageBox records any message
 * shown. The fixture makes node 1 the network master, with guard slaves 5 and 10 and IO slave 7.
 */
#include <gtest/gtest.h>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DataExchange.h"
#include "NmtManager.h"
#include "ObjDictNode.h"
#include "PlcTestDevice.h"
#include "ScriptedMessageBox.h"

namespace {

class NmtNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = plctest::AddDevice(model, plctest::ConnectFixture("master.eds"), 1);
        guard5 = plctest::AddDevice(model, plctest::ConnectFixture("guard_slave.eds"), 5);
        io7 = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 7);
        guard10 = plctest::AddDevice(model, plctest::ConnectFixture("guard_slave.eds"), 10);
        ASSERT_TRUE(master && guard5 && io7 && guard10);
        ASSERT_EQ(model.SetMasterDevice(master), 1);
    }
    // Returns the row of a node id, or null; rows are found by id because FillRows sorts them.
    const SlaveRow* Row(const CanOpenManagerState& state, int node)
    {
        for (const SlaveRow& row : state.rows)
            if (row.nodeId == node) return &row;
        return nullptr;
    }
    CCanOpen3Model model;
    CCanDevice* master = nullptr;
    CCanDevice* guard5 = nullptr;
    CCanDevice* io7 = nullptr;
    CCanDevice* guard10 = nullptr;
};

TEST(NmtArithmetic, AssignmentValues)
{
    // 65355 = 0xFF4B fills the top 16 bits and retry 255 = 0xFF the next byte, while the three
    // flag arguments set bits 0 to 2, giving a low byte of 0x07.
    EXPECT_EQ(ComposeAssignment(65355, 255, 1, 1, 1), 0xFF4BFF07u);
    // 1000 = 0x3E8 and retry 3, and the flags 1, 0, 1 give a low byte of 0x05.
    EXPECT_EQ(ComposeAssignment(1000, 3, 1, 0, 1), 0x03E80305u);
    SlaveRow row;
    SetRowAssignment(row, 0x03E80305u);
    EXPECT_EQ(row.time, "1000");
    EXPECT_EQ(row.retry, "3");
    // The flags text shows the whole word as lower-case hex without leading zeros.
    EXPECT_EQ(row.flags, "0x3e80305");
    // MasterByte replaces bits 0 to 2 and keeps the rest: 0xF9 drops to 0xF8, then bits 0 and 1
    // give 0xFB.
    EXPECT_EQ(MasterByte(0xF9, 1, 1, 0), 0xFB);
    EXPECT_EQ(MasterByte(0x07, 0, 0, 0), 0x00);
}

TEST(NmtArithmetic, ControlRule)
{
    // In these cases applyEnabled follows the second argument, the other three need the first one,
    // and changeShown also needs the third.
    const ManagerControls a = ManagerControlRule(true, false, true);
    EXPECT_TRUE(a.globalEnabled && a.detailsShown && a.changeShown);
    EXPECT_FALSE(a.applyEnabled);
    const ManagerControls b = ManagerControlRule(false, true, true);
    EXPECT_FALSE(b.globalEnabled || b.detailsShown || b.changeShown);
    EXPECT_TRUE(b.applyEnabled);
    EXPECT_FALSE(ManagerControlRule(true, false, false).changeShown);
}

TEST_F(NmtNetwork, RowsOfTheMaster)
{
    // The master's 0x1F81 subentry 5 holds the assignment of slave 5.
    master->FindNode(0x1F81, 5)->SetValue("0x3E80305");
    CanOpenManagerState state(master);
    EXPECT_EQ(state.master, 1);
    state.FillRows();
    ASSERT_EQ(state.rows.size(), 3u);  // the master itself is not listed
    // Sorted by name, then node id.
    EXPECT_EQ(state.rows[0].name, "Fixture IO");
    EXPECT_EQ(state.rows[1].nodeId, 5);
    EXPECT_EQ(state.rows[2].nodeId, 10);
    const SlaveRow* five = Row(state, 5);
    EXPECT_EQ(five->time, "1000");
    EXPECT_EQ(five->retry, "3");
    EXPECT_EQ(five->flags, "0x3e80305");
    // Node ids show as lower-case hex, so 10 becomes "0xa".
    EXPECT_EQ(Row(state, 10)->id, "0xa");
}

TEST_F(NmtNetwork, RowsWithoutAssignmentShowTheSlavesOwnValues)
{
    guard5->FindNode(0x100C, 0)->SetValue("0x64");
    CanOpenManagerState state(io7);  // not master, declares itself a slave
    EXPECT_EQ(state.master, 0);
    state.FillRows();
    ASSERT_EQ(state.rows.size(), 3u);
    EXPECT_NE(Row(state, 7), nullptr);
    // Without an assignment, the time is the slave's own 0x100C text as stored and is not
    // reformatted.
    EXPECT_EQ(Row(state, 5)->time, "0x64");
    EXPECT_EQ(Row(state, 5)->flags, "");
    EXPECT_EQ(Row(state, 7)->time, "0");  // no 0x100C at all
}

TEST_F(NmtNetwork, ApplyWritesWritableEntriesAndTheFlagsAsShown)
{
    CanOpenManagerState state(master);
    state.FillRows();
    // 500 = 0x1F4, retry 4 and flags 1, 1, 0 make 0x01F40403, which goes to every row.
    state.OnGlobal(ComposeAssignment(500, 4, 1, 1, 0));
    EXPECT_EQ(state.changed, 1);
    state.Apply();
    EXPECT_EQ(state.changed, 0);
    EXPECT_TRUE(state.ModelChanged());
    EXPECT_EQ(guard5->FindNode(0x100C, 0)->GetValue(), "500");
    EXPECT_EQ(guard5->FindNode(0x100D, 0)->GetValue(), "4");
    // Each slave's 0x1F81 subentry on the master gets the word as lower-case hex; node 7 gets it
    // too, though it has no guard time entry.
    EXPECT_EQ(master->FindNode(0x1F81, 5)->GetValue(), "0x1f40403");
    EXPECT_EQ(master->FindNode(0x1F81, 7)->GetValue(), "0x1f40403");

    // A read-only guard time is not written; the assignment still is.
    guard10->FindNode(0x100C, 0)->SetAccessType(2);
    // {2} is a row position, not a node id; after sorting that row is node 10, as the next line
    // checks.
    state.OnChange({2}, ComposeAssignment(700, 2, 1, 0, 0));
    ASSERT_EQ(state.rows[2].nodeId, 10);
    state.Apply();
    EXPECT_EQ(guard10->FindNode(0x100C, 0)->GetValue(), "500");
    EXPECT_EQ(guard10->FindNode(0x100D, 0)->GetValue(), "2");
    // 700 = 0x2BC, retry 2 and only flag bit 0 set.
    EXPECT_EQ(master->FindNode(0x1F81, 10)->GetValue(), "0x2bc0201");
}

TEST_F(NmtNetwork, ApplySkipsTheOwnRowAndMissingAssignments)
{
    CanOpenManagerState state(io7);
    state.FillRows();
    // Every row gets an edit, io7's own row included.
    for (size_t i = 0; i < state.rows.size(); ++i) state.OnChange({static_cast<int>(i)}, ComposeAssignment(300, 1, 1, 0, 0));
    // Read before Apply: io7 has no 0x1F81 subentry for itself.
    const std::string ownFlags = io7->FindNode(0x1F81, 7) ? "has" : "none";
    state.Apply();
    EXPECT_EQ(ownFlags, "none");
    EXPECT_EQ(guard5->FindNode(0x100C, 0)->GetValue(), "300");
    // io7 has no guard time entry, so none is created for it.
    EXPECT_EQ(io7->FindNode(0x100C, 0), nullptr);
}

TEST_F(NmtNetwork, RefillKeepsPendingRows)
{
    CanOpenManagerState state(master);
    state.FillRows();
    // The node id is kept because a refill may put the rows in another order.
    state.OnChange({1}, ComposeAssignment(900, 9, 1, 0, 0));
    const int node = state.rows[1].nodeId;
    state.FillRows();
    // FillRows keeps the pending edit instead of reloading the device's values.
    EXPECT_EQ(Row(state, node)->time, "900");
    EXPECT_TRUE(Row(state, node)->pending);
}

TEST_F(NmtNetwork, MasterBox)
{
    // Clearing keeps the low byte without bit 0; the network has no master then.
    master->FindNode(0x1F80, 0)->SetValue("0x105");
    CanOpenManagerState state(master);
    state.OnMasterClicked(false);
    // Only the low byte 0x05 of 0x105 is kept, and clearing bit 0 leaves 4, written in decimal.
    EXPECT_EQ(master->FindNode(0x1F80, 0)->GetValue(), "4");
    EXPECT_EQ(model.GetMasterDevice(), nullptr);
    EXPECT_EQ(state.master, 0);
    EXPECT_TRUE(state.ModelChanged());

    // Ticked again, then Details confirmed unchanged: it stays master.
    state.OnMasterClicked(true);
    EXPECT_EQ(state.master, 1);
    // Ticking sets bit 0 again on the stored 4, giving 5.
    const BYTE startup = state.StartupForDetails();
    EXPECT_EQ(startup & 1, 1);
    EXPECT_EQ(startup, 5);
    // All three bits set on 5 give 7, which is written and makes the device the network master
    // again.
    state.OnMasterDetails(MasterByte(startup, 1, 1, 1));
    EXPECT_EQ(model.GetMasterDevice(), master);
    EXPECT_EQ(master->FindNode(0x1F80, 0)->GetValue(), "7");

    // A device that cannot be master shows the box cleared.
    CanOpenManagerState slave(guard5);
    // guard5 cannot be master, so ticking leaves it at 0 and the network master unchanged.
    slave.OnMasterClicked(true);
    EXPECT_EQ(slave.master, 0);
    EXPECT_EQ(model.GetMasterDevice(), master);
}

TEST_F(NmtNetwork, SlaveDetailsValuesAndBounds)
{
    // Assignment with time 10, retry 2 and flags 1, 0, 1; the form takes only bits 1 and 2 from
    // it.
    master->FindNode(0x1F81, 5)->SetValue(std::to_string(ComposeAssignment(10, 2, 1, 0, 1)));
    guard5->FindNode(0x100C, 0)->SetValue("250");
    guard5->FindNode(0x100D, 0)->SetAccessType(3);
    NmtSlaveForm form(guard5);
    // The guard time shown is the slave's own 250, not the 10 from the assignment.
    EXPECT_EQ(form.guardTime, 250);
    EXPECT_TRUE(form.guardEnabled);
    // Access type 3 on 0x100D disables the retry edit.
    EXPECT_FALSE(form.retryEnabled);
    EXPECT_EQ(form.bit1, 0);
    EXPECT_EQ(form.bit2, 1);

    // Without a device both edits are enabled, and the result starts at 1, with only bit 0 set.
    NmtSlaveForm global(nullptr);
    EXPECT_TRUE(global.guardEnabled && global.retryEnabled);
    EXPECT_EQ(global.Result(), 1u);

    struct Case {
        const char* guard;
        const char* retry;
        const char* message;
    };
    // 65355 and 255 are the upper bounds; one more in either field fails with that field's range
    // message.
    const Case cases[] = {
        {"65355", "255", nullptr},
        {"65356", "0", "Please enter an integer between 0 and 65355."},
        {"0", "256", "Please enter an integer between 0 and 255."},
        {"x", "0", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        DialogFieldMap fields;
        fields.checks = {{IDC_NMT_BIT0, 1}, {IDC_NMT_BIT1, 1}, {IDC_NMT_BIT2, 1}};
        fields.texts = {{IDC_NMT_GUARD, c.guard}, {IDC_NMT_RETRY, c.retry}};
        ScriptedMessageBox box;
        CDataExchange dx(fields, true);
        global.DoDataExchange(dx);
        EXPECT_EQ(dx.Failed(), c.message != nullptr) << c.guard;
        if (c.message) {
            EXPECT_EQ(box.LastText(), c.message);
        } else {
            // With all three boxes ticked, the accepted case packs to 0xFF4BFF07, as in the
            // arithmetic test.
            EXPECT_EQ(global.Result(), 0xFF4BFF07u);
        }
    }
}

TEST_F(NmtNetwork, SlaveDetailsCheckOnlyTheFieldsTheUserCanEdit)
{
    // Read-only guard time and life-time factor beyond the edits' bounds: OK
    // passes and the result carries the device's own guard time.
    struct Case {
        const char* guard;
        const char* retry;
    };
    // Each case has one value beyond its edit's bound, 65400 for the guard time and 300 for the
    // factor.
    for (const Case& c : {Case{"65400", "200"}, Case{"100", "300"}}) {
        SCOPED_TRACE(c.guard);
        guard5->FindNode(0x100C, 0)->SetValue(c.guard);
        guard5->FindNode(0x100C, 0)->SetAccessType(2);
        guard5->FindNode(0x100D, 0)->SetValue(c.retry);
        guard5->FindNode(0x100D, 0)->SetAccessType(3);
        NmtSlaveForm form(guard5);
        ASSERT_FALSE(form.guardEnabled || form.retryEnabled);
        DialogFieldMap fields;
        {
            CDataExchange load(fields, false);
            form.DoDataExchange(load);
        }
        // Loading puts the device's texts into the fields unchecked.
        EXPECT_EQ(fields.GetText(IDC_NMT_GUARD), c.guard);
        EXPECT_EQ(fields.GetText(IDC_NMT_RETRY), c.retry);
        fields.checks[IDC_NMT_BIT1] = 1;
        ScriptedMessageBox box;
        CDataExchange dx(fields, true);
        form.DoDataExchange(dx);
        EXPECT_FALSE(dx.Failed()) << box.LastText();
        EXPECT_TRUE(box.shown.empty());
        EXPECT_EQ(form.Result(), ComposeAssignment(std::stoul(c.guard), std::stoul(c.retry), 1, 1, form.bit2));
    }

    // An editable field is still checked while the other is read-only.
    guard5->FindNode(0x100D, 0)->SetAccessType(0);
    NmtSlaveForm editable(guard5);
    ASSERT_TRUE(editable.retryEnabled && !editable.guardEnabled);
    DialogFieldMap fields;
    fields.texts = {{IDC_NMT_GUARD, "65400"}, {IDC_NMT_RETRY, "256"}};
    ScriptedMessageBox box;
    CDataExchange refused(fields, true);
    editable.DoDataExchange(refused);
    EXPECT_TRUE(refused.Failed());
    // Only the retry edit is checked, so it is the field that fails, while the read-only 65400
    // passes.
    EXPECT_EQ(refused.FailedField(), IDC_NMT_RETRY);
    EXPECT_EQ(box.LastText(), "Please enter an integer between 0 and 255.");
}

}  // namespace
