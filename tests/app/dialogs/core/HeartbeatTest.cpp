/*
 * Tests the heartbeat dialog's logic on a four-device network. BuildHeartbeatRows lists the other
 * devices with a time taken from 0x1016 entries, ApplyConsumerTime writes such entries into chosen
 * devices, and ProducerTimeForm loads, checks and writes a device's 0x1017 value. The fixture adds
 * a master, two IO slaves and a guard slave from fixture EDS files, then clears the 0x1016
 * subentries of the first three, so only entries a test writes can match. Field checks run through
 * CDataExchange on a DialogFieldMap, and ScriptedMessageBox catches the message shown.
 */
#include <gtest/gtest.h>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "DataExchange.h"
#include "Heartbeat.h"
#include "ObjDictNode.h"
#include "PlcTestDevice.h"
#include "ScriptedMessageBox.h"

namespace {

class HeartbeatNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        master = plctest::AddDevice(model, plctest::ConnectFixture("master.eds"), 1);
        io3 = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 3);
        io5 = plctest::AddDevice(model, plctest::ConnectFixture("slave.eds"), 5);
        guard12 = plctest::AddDevice(model, plctest::ConnectFixture("guard_slave.eds"), 12);
        ASSERT_TRUE(master && io3 && io5 && guard12);
        // Every subentry from 1 to 127 is zeroed; the guard slave is left out because its file has
        // no 0x1016 at all, as the first test checks.
        for (CCanDevice* d : {master, io3, io5})
            for (int sub = 1; sub <= 127; ++sub)
                if (CObjDictNode* e = d->FindNode(0x1016, static_cast<WORD>(sub))) e->SetValue("0");
    }
    // Returns the row of a node id, or null when that node is not listed.
    static const HeartbeatRow* Row(const std::vector<HeartbeatRow>& rows, int node)
    {
        for (const HeartbeatRow& row : rows)
            if (row.nodeId == node) return &row;
        return nullptr;
    }
    CCanOpen3Model model;
    CCanDevice* master = nullptr;
    CCanDevice* io3 = nullptr;
    CCanDevice* io5 = nullptr;
    CCanDevice* guard12 = nullptr;
};

TEST_F(HeartbeatNetwork, BothModesReadTheSameEntry)
{
    // The producer node 5 sits in bits 16 to 23 and 0x01F4 = 500 in the low 16 bits, so io3
    // consumes io5's heartbeat with 500.
    io3->FindNode(0x1016, 1)->SetValue("0x000501F4");
    // Mode 1 gives, for every other device, the time it consumes io5's heartbeat with; io5 itself
    // gets no row.
    const auto consumers = BuildHeartbeatRows(model, *io5, 1);
    ASSERT_EQ(consumers.size(), 3u);
    EXPECT_EQ(Row(consumers, 3)->timeText, "500");
    EXPECT_EQ(Row(consumers, 1)->timeText, "");   // no match
    EXPECT_EQ(Row(consumers, 12)->timeText, "");  // no 0x1016 at all
    EXPECT_EQ(Row(consumers, 12)->nodeText, "12");
    EXPECT_EQ(Row(consumers, 5), nullptr);

    // Mode 0 turns it round: for io3, the time it expects from each producer, so node 5 again
    // shows 500.
    const auto consumerOf = BuildHeartbeatRows(model, *io3, 0);
    EXPECT_EQ(Row(consumerOf, 5)->timeText, "500");
    EXPECT_EQ(Row(consumerOf, 1)->timeText, "");

    // A zero time shows nothing.
    io3->FindNode(0x1016, 1)->SetValue("0x00050000");
    EXPECT_EQ(Row(BuildHeartbeatRows(model, *io5, 1), 3)->timeText, "");
}

TEST_F(HeartbeatNetwork, TextsAndTheirOrder)
{
    EXPECT_EQ(HeartbeatDeviceText(*io5), " 5 Fixture IO");
    EXPECT_EQ(HeartbeatDeviceText(*guard12), "12 Fixture guard");
    const auto rows = BuildHeartbeatRows(model, *io5, 1);
    ASSERT_EQ(rows.size(), 3u);
    // Plain text order: the blank of "%2i" puts one-digit ids first.
    EXPECT_EQ(rows[0].text, " 1 Fixture master");
    EXPECT_EQ(rows[1].text, " 3 Fixture IO");
    EXPECT_EQ(rows[2].text, "12 Fixture guard");
    const auto combo = HeartbeatComboDevices(model);
    ASSERT_EQ(combo.size(), 4u);
    EXPECT_EQ(combo.front(), master);
    EXPECT_EQ(combo.back(), guard12);
}

TEST_F(HeartbeatNetwork, ChangeWritesIntoTheRowDevices)
{
    // Node 99 has no device and is skipped; the master's id 1 goes into bits 16 to 23 and 300 =
    // 0x12C into the low word, giving 0x0001012C.
    EXPECT_TRUE(ApplyConsumerTime(model, *master, {3, 5, 99}, 300));
    EXPECT_EQ(ParseNumber(io3->FindNode(0x1016, 1)->GetValue()), 0x0001012Cu);
    EXPECT_EQ(ParseNumber(io5->FindNode(0x1016, 1)->GetValue()), 0x0001012Cu);
    // The entry for the same producer is replaced, not added again.
    EXPECT_TRUE(ApplyConsumerTime(model, *master, {3}, 400));
    // 400 = 0x190 in the same subentry 1.
    EXPECT_EQ(ParseNumber(io3->FindNode(0x1016, 1)->GetValue()), 0x00010190u);
    EXPECT_EQ(ConsumerTime(*io3, 1), 400);
    // When no listed node has a device, nothing is written and false comes back.
    EXPECT_FALSE(ApplyConsumerTime(model, *master, {99}, 1));
}

TEST_F(HeartbeatNetwork, ProducerTime)
{
    // The hex text 0x3E8 loads as 1000.
    io3->FindNode(0x1017, 0)->SetValue("0x3E8");
    ProducerTimeForm form;
    form.Load(io3);
    EXPECT_TRUE(form.available);
    EXPECT_EQ(form.time, 1000);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"70000", "Please enter an integer between 0 and 65535."},
                          {"-5", "Please enter an integer between 0 and 65535."},
                          {"1.5", "Please enter an integer."},
                          {"250", nullptr}};
    for (const Case& c : cases) {
        DialogFieldMap fields;
        fields.texts[IDC_HB_TIME] = c.text;
        ScriptedMessageBox box;
        // true makes the exchange read and check the fields, as on OK.
        CDataExchange dx(fields, true);
        form.DoDataExchange(dx);
        EXPECT_EQ(dx.Failed(), c.message != nullptr) << c.text;
        if (c.message) {
            EXPECT_EQ(box.LastText(), c.message) << c.text;
        }
    }
    // Write stores the last accepted text, 250, in decimal and reports the change.
    EXPECT_TRUE(form.Write(io3));
    EXPECT_EQ(io3->FindNode(0x1017, 0)->GetValue(), "250");
    EXPECT_FALSE(form.Write(io3));  // same text again: no change

    // Without a producer entry, or with a read-only one: nothing shown or written.
    form.Load(guard12);
    EXPECT_FALSE(form.available);
    DialogFieldMap fields;
    CDataExchange dx(fields, true);
    form.DoDataExchange(dx);
    EXPECT_FALSE(dx.Failed());
    EXPECT_FALSE(form.Write(guard12));
    // Access type 2 makes the entry unavailable to the form.
    io5->FindNode(0x1017, 0)->SetAccessType(2);
    form.Load(io5);
    EXPECT_FALSE(form.available);
}

}  // namespace
