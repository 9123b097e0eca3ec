// The PDO editor's rules without windows: row texts, offered objects, the
// sub-index choice, writing a mapping list, the communication pane's fields
// and the values common to a set of PDOs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../model/network/ConnectTestSupport.h"
#include "PdoEditorCore.h"

using namespace conntest;

namespace {

// Builds the path of a file in the "pdo" folder of the test fixtures.
std::string PdoFixture(const std::string& name) { return std::string(DORVANE_FIXTURES_DIR) + "/pdo/" + name; }

// A row that names an object only by index and sub-index, leaving its text and other fields at
// their defaults, as a freshly chosen row.
MappingRow ObjectRow(WORD index, WORD sub)
{
    MappingRow row;
    row.kind = MappingRow::Object;
    row.index = index;
    row.sub = sub;
    return row;
}

// A mapping entry holds the index in its top 16 bits, the sub-index in the next 8 and the bit
// length in the low 8: 0x20000320 gives 0x2000, sub 0x03 and 0x20 = 32 bits.
TEST(PdoEditorCore, RowTexts)
{
    using T = std::array<std::string, 3>;
    EXPECT_EQ(MappingRowText(0x60000108), (T{"0x6000", "0x01", "8 bit"}));
    EXPECT_EQ(MappingRowText(0x20000320), (T{"0x2000", "0x03", "32 bit"}));
    EXPECT_EQ(MappingRowText(0x64110210), (T{"0x6411", "0x02", "16 bit"}));
}

TEST(PdoEditorCore, CommObjectsOfferFreeObjectsAndNetworkVariables)
{
    Network net;
    CCanDevice* device = net.AddEmpty(3);
    AddObject(*device, 0x6000, 1, "Input", DT_UNSIGNED8, ACCESS_RO);
    AddObject(*device, 0x6000, 2, "Input", DT_UNSIGNED8, ACCESS_RO);
    AddObject(*device, 0x2100, 0, "NV_Old", DT_UNSIGNED8, ACCESS_RO);
    // The used PDO is connected on COB-ID 0x183 and maps 0x6000 sub 1 with 8 bits, which takes
    // that sub-index out of the offer.
    CCanPdo* used = AddPdo(*device, PdoSpec(0, 1, "0x183", {0x60000108}));
    CCanPdo* edited = AddPdo(*device, PdoSpec(1, 1, "0x80000283"));
    ASSERT_TRUE(used->IsConnected());
    CommObjects offered;
    offered.Fill(*device, edited);
    // 0x6000 sub 1 is in a connected PDO: the index is offered with sub 2;
    // "NV..." names and 0x1001 never are.
    ASSERT_EQ(offered.objects.count("0x6000"), 1u);
    EXPECT_EQ(offered.objects.at("0x6000"), MakeObjDictKey(0x6000, 2));
    EXPECT_EQ(offered.objects.count("0x2100"), 0u);
    EXPECT_EQ(offered.objects.count("0x1001"), 0u);
    EXPECT_TRUE(offered.netVars.empty());
    // Fill replaces the earlier result instead of adding to it: with no PDO nothing is offered.
    offered.Fill(*device, nullptr);
    EXPECT_TRUE(offered.objects.empty());

    // Network variables come with dynamic channels: read-only ones to
    // transmit PDOs, writable ones to receive PDOs.
    auto dynamic = std::make_unique<CCanDevice>(TRUE);
    dynamic->SetNodeId(4);
    // The device's objects come from the "netvars.eds" fixture.
    dynamic->ReloadEds(PdoFixture("netvars.eds"));
    CCanDevice* nv = net.Add(std::move(dynamic));
    ASSERT_TRUE(nv->GetDynamicChannelsSupported());
    offered.Fill(*nv, nv->FindPdo(0x1800, 1));
    EXPECT_EQ(offered.netVars.count("NV_ 8U"), 1u);
    EXPECT_EQ(offered.netVars.count("NV_32U"), 1u);
    EXPECT_EQ(offered.netVars.count("NV_16U"), 0u);
    EXPECT_EQ(offered.objects.count("0x1001"), 0u);
    // The receive PDO 0x1400 gets the writable variable and not the read-only one.
    offered.Fill(*nv, nv->FindPdo(0x1400, 0));
    EXPECT_EQ(offered.netVars.count("NV_16U"), 1u);
    EXPECT_EQ(offered.netVars.count("NV_32U"), 0u);
}

TEST(PdoEditorCore, ChooseSubIndex)
{
    Network net;
    CCanDevice* d = net.AddEmpty(2);
    for (WORD s = 1; s <= 3; ++s) AddObject(*d, 0x6200, s, "Out", DT_UNSIGNED8);
    AddObject(*d, 0x2000, 0, "Var", DT_UNSIGNED16);
    // The array claims four sub-indexes while only 1 to 3 exist.
    d->FindNode(0x6200, 0)->SetMaxSubIndex(4);  // sub 4 is named but missing
    // Eight empty rows, the size the editor's tests use for a mapping list.
    std::vector<MappingRow> rows(8);
    const std::set<DWORD> none;
    // First placement keeps the object's own sub-index.
    EXPECT_EQ(ChooseSubIndex(rows, 0, *d, 0x6200, 1, none), 1);
    rows[0] = ObjectRow(0x6200, 1);
    // The same array again moves on; a used sub-index is passed over.
    EXPECT_EQ(ChooseSubIndex(rows, 1, *d, 0x6200, 1, none), 2);
    // The used set holds sub 2's mapping entry, so the choice skips on to sub 3.
    EXPECT_EQ(ChooseSubIndex(rows, 1, *d, 0x6200, 1, {d->MakeMappingEntry(0x6200, 2)}), 3);
    rows[1] = ObjectRow(0x6200, 2);
    rows[2] = ObjectRow(0x6200, 3);
    // Only existing sub-objects count: no sub 4.
    EXPECT_EQ(ChooseSubIndex(rows, 3, *d, 0x6200, 1, none), -1);
    // A plain object placed twice has nowhere to go.
    rows[3] = ObjectRow(0x2000, 0);
    EXPECT_EQ(ChooseSubIndex(rows, 4, *d, 0x2000, 0, none), -1);
}

// A transmit PDO mapping three 8-bit objects, 0x6000 subs 1 to 3, in that order.
class ApplyMappingTest : public testing::Test {
protected:
    void SetUp() override
    {
        d = net.AddEmpty(2);
        AddObject(*d, 0x6000, 1, "A", DT_UNSIGNED8, ACCESS_RO);
        AddObject(*d, 0x6000, 2, "B", DT_UNSIGNED8, ACCESS_RO);
        AddObject(*d, 0x6000, 3, "C", DT_UNSIGNED8, ACCESS_RO);
        pdo = AddPdo(*d, PdoSpec(0, 1, "0x80000182", {0x60000108, 0x60000208, 0x60000308}));
    }
    Network net;
    CCanDevice* d = nullptr;
    CCanPdo* pdo = nullptr;
};

TEST_F(ApplyMappingTest, ClearingAMiddleRowCompactsTheMapping)
{
    // One row per mapping entry, with its texts filled in.
    std::vector<MappingRow> rows = RowsFromPdo(*d, *pdo);
    ASSERT_EQ(rows[1].text[0], "0x6000");
    // An emptied middle row is closed up, so entry 3 becomes entry 2 and the list shrinks to two.
    rows[1] = MappingRow::Emptied();
    EXPECT_TRUE(ApplyMapping(d, pdo, rows));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{0x60000108, 0x60000308}));
    EXPECT_TRUE(pdo->Validate());
    // The backup brings the edit back.
    pdo->Restore();
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{0x60000108, 0x60000208, 0x60000308}));
    // A null device or PDO is refused.
    EXPECT_FALSE(ApplyMapping(nullptr, pdo, rows));
    EXPECT_FALSE(ApplyMapping(d, nullptr, rows));
}

TEST_F(ApplyMappingTest, UnchangedRowsAreNotRewritten)
{
    // A text form the device writes differently stays as it is while the
    // row still names the same object.
    d->FindNode(0x1A00, 1)->SetValue("1610612999");  // 0x60000107 in decimal
    std::vector<MappingRow> rows = RowsFromPdo(*d, *pdo);
    EXPECT_TRUE(ApplyMapping(d, pdo, rows));
    // The stored text is kept because the row names the same object.
    EXPECT_EQ(d->FindNode(0x1A00, 1)->GetValue(), "1610612999");
}

TEST_F(ApplyMappingTest, AReadOnlyEntryThatWouldMoveRefusesTheWholeList)
{
    // Entry 2's sub-object becomes read-only, which the PDO reports for its mapping entry 2.
    d->FindNode(0x1A00, 2)->SetAccessType(ACCESS_RO);
    ASSERT_TRUE(pdo->IsMappingEntryReadOnly(2));
    struct Case {
        const char* what;
        std::vector<MappingRow> rows;
        int moved;  // the read-only entry the list would move, 0 for none
    };
    std::vector<MappingRow> shown = RowsFromPdo(*d, *pdo);
    std::vector<MappingRow> firstEmptied = shown;
    firstEmptied[0] = MappingRow::Emptied();
    // Row 2 still names sub 3; only row 0 is emptied, so compaction would shift the read-only
    // entry 2 to position 1.
    firstEmptied[2] = ObjectRow(0x6000, 3);
    std::vector<MappingRow> firstReplaced = shown;
    firstReplaced[0] = ObjectRow(0x6000, 3);
    firstReplaced[2] = ObjectRow(0x6000, 1);
    std::vector<MappingRow> lastEmptied = shown;
    lastEmptied[2] = MappingRow::Emptied();
    std::vector<MappingRow> allEmpty(8);
    const Case cases[] = {
        {"row 0 emptied: entry 2 would become entry 1", firstEmptied, 2},
        {"every row emptied", allEmpty, 2},
        {"others changed around it", firstReplaced, 0},
        {"a row after it emptied", lastEmptied, 0},
    };
    for (const Case& c : cases) {
        std::vector<MappingRow> rows = c.rows;
        // MovedReadOnlyEntry gives the number of the read-only entry the list would shift, or 0
        // when it stays put; every row emptied also moves entry 2.
        EXPECT_EQ(MovedReadOnlyEntry(*d, *pdo, rows), c.moved) << c.what;
        if (c.moved == 0) continue;
        // Refused with nothing written: the PDO keeps its mapping.
        EXPECT_FALSE(ApplyMapping(d, pdo, rows)) << c.what;
        EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{0x60000108, 0x60000208, 0x60000308})) << c.what;
    }
    // Swapping entries 1 and 3 around the read-only entry 2 keeps it in place, so the list is
    // written: 0x60000308, 0x60000208, 0x60000108.
    std::vector<MappingRow> rows = firstReplaced;
    EXPECT_TRUE(ApplyMapping(d, pdo, rows));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{0x60000308, 0x60000208, 0x60000108}));
    rows = lastEmptied;
    // Emptying only the last row leaves entry 2 where it was, and the list shrinks to its first
    // two entries.
    rows[0] = ObjectRow(0x6000, 1);
    EXPECT_TRUE(ApplyMapping(d, pdo, rows));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{0x60000108, 0x60000208}));
    EXPECT_EQ(ReadOnlyMoveMessage(2, *pdo),
              "Mapping entry 2 of PDO 0x1800 of node 2 is read-only and cannot move.\n"
              "The PDO keeps its mapping and nothing is connected.");
}

TEST(PdoEditorCore, NetworkVariableRowCreatesItsEntry)
{
    Network net;
    auto dynamic = std::make_unique<CCanDevice>(TRUE);
    dynamic->SetNodeId(4);
    dynamic->ReloadEds(PdoFixture("netvars.eds"));
    CCanDevice* nv = net.Add(std::move(dynamic));
    CCanPdo* tx = nv->FindPdo(0x1800, 1);
    ASSERT_NE(tx, nullptr);
    CommObjects offered;
    offered.Fill(*nv, tx);
    std::vector<MappingRow> rows(8);
    // A network-variable row carries only the key offered for that name.
    rows[0].kind = MappingRow::NetVar;
    rows[0].netVarKey = offered.netVars.at("NV_ 8U");
    // Applying creates the variable's object and turns the row into an Object row with its index
    // and sub-index.
    EXPECT_TRUE(ApplyMapping(nv, tx, rows));
    ASSERT_EQ(rows[0].kind, MappingRow::Object);
    const CObjDictNode* entry = nv->FindNode(rows[0].index, rows[0].sub);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetParameterName(), "NV_NVar");
    // The mapping value is built as index << 16 | sub << 8 | 8, the bit length of the 8-bit
    // variable.
    EXPECT_EQ(tx->GetMappingValue(1), (static_cast<DWORD>(rows[0].index) << 16) | (rows[0].sub << 8) | 8u);
}

TEST(PdoEditorCore, RootPaneFormatsAndParses)
{
    RootPaneState s;
    // Bit 29 of the COB-ID sets force29 and is stripped from the shown text, leaving "0x1A5".
    s.SetValues(0x200001A5, 0, 255, 100, 0, false);
    EXPECT_EQ(s.cobId, "0x1A5");
    EXPECT_EQ(s.force29, 1);
    EXPECT_EQ(s.transmissionType, "255");
    EXPECT_EQ(s.eventTimer, "100");
    // With bit 31 set and bit 29 clear the text is the same but force29 is 0.
    s.SetValues(0x800001A5, 0, 0, 0, 0, false);
    EXPECT_EQ(s.cobId, "0x1A5");
    EXPECT_EQ(s.force29, 0);

    struct Parse {
        const char* cob;
        const char* inhibit;
        DWORD cobOut;
        WORD inhibitOut;
    };
    // "0x1FF" reads as hex 511 and "010" as octal 8; "70000" keeps its low 16 bits, 70000 − 65536
    // = 4464; "abc" gives 0.
    for (const Parse& p : {Parse{"0x1FF", "10", 511, 10}, Parse{"010", "70000", 8, 4464}, Parse{"abc", "0", 0, 0}}) {
        s.cobId = p.cob;
        s.inhibitTime = p.inhibit;
        s.force29 = 1;
        PdoConnectRequest request;
        s.FillRequest(request);
        EXPECT_EQ(request.cobId, p.cobOut) << p.cob;
        EXPECT_EQ(request.inhibitTime, p.inhibitOut) << p.inhibit;
        EXPECT_EQ(request.force29Bit, 1);
    }
}

TEST(PdoEditorCore, RootPaneEnablesByReadOnlyBits)
{
    struct Case {
        DWORD flags;
        bool disableAll, hide;
        bool cob, type, inhibit, event, shown;
    };
    // Each case sets read-only bits and the two switches; for example TypeRo | EventRo with hide
    // disables the type and event fields and hides the "connected" box.
    const Case cases[] = {
        {0, false, false, true, true, true, true, true},
        {RootPaneState::CobIdRo, false, false, false, true, true, true, true},
        {RootPaneState::TypeRo | RootPaneState::EventRo, false, true, true, false, true, false, false},
        {RootPaneState::InhibitRo, true, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        RootPaneState s;
        s.readOnly = c.flags;
        s.EnableFields(c.disableAll, c.hide);
        EXPECT_EQ(s.cobEnabled, c.cob);
        EXPECT_EQ(s.typeEnabled, c.type);
        EXPECT_EQ(s.inhibitEnabled, c.inhibit);
        EXPECT_EQ(s.eventEnabled, c.event);
        EXPECT_EQ(s.connectedShown, c.shown);
    }
    // Connecting disables the edits; a hidden box stays hidden.
    RootPaneState s;
    s.SetValues(0x181, 0, 0, 0, 0, true);
    s.SetConnected(1);
    EXPECT_FALSE(s.cobEnabled);
    EXPECT_FALSE(s.connectedShown);
}

TEST(PdoEditorCore, CommonParameterOfASet)
{
    Network net;
    CCanDevice* a = net.AddEmpty(5);
    CCanDevice* b = net.AddEmpty(6);
    // Both COB-IDs are texts with $NODEID, so each depends on the node of its own device.
    CCanPdo* tx = AddPdo(*a, PdoSpec(0, 1, "$NODEID+0x180"));
    CCanPdo* rx = AddPdo(*b, PdoSpec(0, 0, "$NODEID+0x200"));
    DWORD value = 0;
    DWORD flags = 0;
    // Each text is evaluated by its own device: node 5's "$NODEID+0x180".
    ASSERT_TRUE(CommonPdoParameter({tx, rx}, 1, value, flags, 1));
    EXPECT_EQ(value & 0x7FF, 0x185u);
    EXPECT_EQ(flags, 0u);
    // A read-only entry wins and marks the field.
    b->FindNode(0x1400, 1)->SetAccessType(ACCESS_RO);
    ASSERT_TRUE(CommonPdoParameter({tx, rx}, 1, value, flags, 1));
    // The read-only receive entry of node 6 decides the value: 0x200 + 6 = 0x206.
    EXPECT_EQ(value & 0x7FF, 0x206u);
    EXPECT_EQ(flags, 1u);
    // A missing entry counts as a read-only "0", except a receive PDO's
    // inhibit time or event timer.
    b->RemoveNode(MakeObjDictKey(0x1400, 3), TRUE);
    a->RemoveNode(MakeObjDictKey(0x1800, 3), TRUE);
    flags = 0;
    value = 77;
    // With only the receive PDO, flags still gets bit 2 but value keeps its earlier 77.
    ASSERT_TRUE(CommonPdoParameter({rx}, 3, value, flags, 2));
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(value, 77u);
    // Adding the transmit PDO, whose missing sub-index 3 counts as "0", sets the value to 0.
    ASSERT_TRUE(CommonPdoParameter({tx, rx}, 3, value, flags, 2));
    EXPECT_EQ(value, 0u);
    // Without any device nothing can be said.
    EXPECT_FALSE(CommonPdoParameter({nullptr}, 1, value, flags, 1));
}

TEST(PdoEditorCore, ZeroCobIdTakesTheFirstFreeOne)
{
    Network net;
    CCanDevice* a = net.AddEmpty(2);
    CCanDevice* b = net.AddEmpty(3);
    CCanDevice* c = net.AddEmpty(4);
    AddPdo(*a, PdoSpec(0, 1, "0x180"));
    AddPdo(*b, PdoSpec(0, 1, "0x181"));
    CCanPdo* edited = AddPdo(*c, PdoSpec(0, 1, "0"));
    // The COB-ID text of the edited PDO is set to "0" directly in its communication entry.
    c->FindNode(0x1800, 1)->SetValue("0");
    // With the model the first free COB-ID is searched upwards from 0x180: 0x180 and 0x181 are
    // taken by nodes 2 and 3, so 0x182; without a model nothing is taken and 0x180 is used.
    RootFill fill = ComputeRootFill({edited}, &net.model);
    ASSERT_TRUE(fill.changed);
    EXPECT_EQ(fill.cobId, 0x182u);
    fill = ComputeRootFill({edited}, nullptr);
    EXPECT_EQ(fill.cobId, 0x180u);
    // A connected and an unconnected PDO make a mixed set.
    CCanPdo* connected = a->FindPdo(0x1800, 1);
    // A set holding both a connected and an unconnected PDO is mixed and is not reported as
    // connected.
    fill = ComputeRootFill({connected, edited}, &net.model);
    EXPECT_TRUE(fill.mixed);
    EXPECT_FALSE(fill.connected);
}

}  // namespace
