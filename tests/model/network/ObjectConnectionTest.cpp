// Object-level connections of the matrix: the cell classification, which
// objects a connection links, finding or making PDOs for a pair of objects,
// and aligning mappings with network variables.
#include <gtest/gtest.h>

#include <set>

#include "ConnectTestSupport.h"

using namespace conntest;

namespace {

using Lines = std::vector<std::string>;

// Builds the receive/transmit object pair that ClassifyConnection and ConnectObjects take; the
// object values use the layout of kTxWord below, and the PDO indices are communication indices,
// 0x14xx for receive and 0x18xx for transmit.
PdoObjectConnection Pair(DWORD rxNode, DWORD rxIndex, DWORD rxObject, DWORD txNode, DWORD txIndex, DWORD txObject)
{
    PdoObjectConnection connection;
    connection.rxNodeId = rxNode;
    connection.rxPdoIndex = rxIndex;
    connection.rxObject = rxObject;
    connection.txNodeId = txNode;
    connection.txPdoIndex = txIndex;
    connection.txObject = txObject;
    return connection;
}

// Object references as Pair takes them: the index is in the top 16 bits and the subindex in the
// next byte, with the length byte left zero. Each one matches an object added by AddObject in the
// tests.
constexpr DWORD kTxWord = 0x20000000;  // UNSIGNED16 on node 1
constexpr DWORD kTxByte = 0x20010000;  // UNSIGNED8 on node 1
constexpr DWORD kRxWord = 0x21000000;  // UNSIGNED16 on node 2

TEST(ClassifyConnection, GivesTheCellStateOfAPair)
{
    Network net;
    CCanDevice* a = net.AddEmpty(1);
    CCanDevice* b = net.AddEmpty(2);
    AddObject(*a, 0x2000, 0, "Tx word", DT_UNSIGNED16);
    AddObject(*a, 0x2001, 0, "Tx byte", DT_UNSIGNED8);
    AddObject(*b, 0x2100, 0, "Rx word", DT_UNSIGNED16);
    // Bit 31 set in a COB-ID leaves a PDO unused, so both 0x1800 on node 1 and 0x1400 on node 2
    // are free; only 0x1801, with bit 31 clear, is in use.
    AddPdo(*a, PdoSpec(0, 1, "0x80000181"));
    AddPdo(*a, PdoSpec(1, 1, "0x281"));  // in use
    AddPdo(*b, PdoSpec(0, 0, "0x80000202"));

    struct Case {
        const char* name;
        PdoObjectConnection pair;
        int expected;
    };
    // Node 1 on both sides gives 3, and so do a receive index with no PDO (0x1405) and an absent
    // node (9). A transmit PDO in use gives 1. Free PDOs with two 16-bit objects give 2. A byte
    // against a word, or an object index node 1 lacks (0x2FFF), give 4.
    const Case cases[] = {
        {"one device", Pair(1, 0x1400, kRxWord, 1, 0x1800, kTxWord), 3},
        {"a PDO in use", Pair(2, 0x1400, kRxWord, 1, 0x1801, kTxWord), 1},
        {"a PDO missing", Pair(2, 0x1405, kRxWord, 1, 0x1800, kTxWord), 3},
        {"a device missing", Pair(9, 0x1400, kRxWord, 1, 0x1800, kTxWord), 3},
        {"objects of one size", Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), 2},
        {"objects of two sizes", Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxByte), 4},
        {"an object missing", Pair(2, 0x1400, kRxWord, 1, 0x1800, 0x2FFF0000), 4},
    };
    for (const Case& c : cases) {
        // The loop shares one EXPECT_EQ, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net.model.ClassifyConnection(c.pair), c.expected);
    }

    // Between the NMT master and another device objects of two sizes still
    // make a possible pair.
    AddObject(*a, 0x1F80, 0, "NMT startup", DT_UNSIGNED32)->SetValue("0x1");
    // The same byte-against-word pair that gave 4 above gives 2 once node 1 holds object 0x1F80
    // with value 1.
    EXPECT_EQ(net.model.ClassifyConnection(Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxByte)), 2);
}

TEST(AreObjectsConnected, SameMappingPositionOrSharedBytes)
{
    Network net;
    CCanDevice* a = net.AddEmpty(1);
    CCanDevice* b = net.AddEmpty(2);
    CCanDevice* c = net.AddEmpty(3);
    // Node 1: byte, byte, word. Node 2: word, word. Node 3: like node 1.
    CObjDictNode* a8 = AddObject(*a, 0x2001, 0, "a", DT_UNSIGNED8);
    CObjDictNode* b8 = AddObject(*a, 0x2002, 0, "b", DT_UNSIGNED8);
    CObjDictNode* f16 = AddObject(*a, 0x2003, 0, "f", DT_UNSIGNED16);
    CObjDictNode* c16 = AddObject(*b, 0x2101, 0, "c", DT_UNSIGNED16);
    CObjDictNode* e16 = AddObject(*b, 0x2102, 0, "e", DT_UNSIGNED16);
    CObjDictNode* g8 = AddObject(*c, 0x2001, 0, "g", DT_UNSIGNED8);
    CObjDictNode* k16 = AddObject(*c, 0x2003, 0, "k", DT_UNSIGNED16);
    AddObject(*c, 0x2002, 0, "h", DT_UNSIGNED8);
    CObjDictNode* unmappedA = AddObject(*a, 0x2009, 0, "unmapped", DT_UNSIGNED8);
    CObjDictNode* unmappedB = AddObject(*b, 0x2109, 0, "unmapped", DT_UNSIGNED8);
    // The low byte of each mapping entry is its length in bits. tx maps 8+8+16, so a8 covers bits
    // 0-7, b8 bits 8-15 and f16 bits 16-31. rx maps c16 at bits 0-15 and e16 at bits 16-31.
    CCanPdo* tx = AddPdo(*a, PdoSpec(0, 1, "0x181", {0x20010008, 0x20020008, 0x20030010}));
    CCanPdo* rx = AddPdo(*b, PdoSpec(0, 0, "0x181", {0x21010010, 0x21020010}));
    // rx3 has the same layout as tx on the same COB-ID. other uses a different COB-ID, and idle
    // has the same identifier as tx but with bit 31 set.
    CCanPdo* rx3 = AddPdo(*c, PdoSpec(0, 0, "0x181", {0x20010008, 0x20020008, 0x20030010}));
    CCanPdo* other = AddPdo(*c, PdoSpec(1, 0, "0x182", {0x20010008}));
    CCanPdo* idle = AddPdo(*c, PdoSpec(2, 0, "0x80000181", {0x20010008}));

    struct Case {
        const char* name;
        const CCanPdo* pdoA;
        const CObjDictNode* objA;
        const CCanPdo* pdoB;
        const CObjDictNode* objB;
        BOOL expected;
    };
    // Objects of equal size match only at the same entry: f16 is entry 2 of tx and e16 is entry 1
    // of rx, so they give FALSE even though both start at bit 16. A byte matches a word when it
    // lies within the word's bits, as a8 and b8 do inside c16 but a8 does not inside e16. A null
    // PDO or object gives FALSE.
    const Case cases[] = {
        {"same position", tx, a8, rx3, g8, TRUE},
        {"same position, later entry", tx, f16, rx3, k16, TRUE},
        {"neither mapped", tx, unmappedA, rx, unmappedB, TRUE},
        {"byte inside a word", tx, a8, rx, c16, TRUE},
        {"second byte inside the first word", tx, b8, rx, c16, TRUE},
        {"byte apart from a word", tx, a8, rx, e16, FALSE},
        {"equal sizes, other positions", tx, f16, rx, e16, FALSE},
        {"another COB-ID", tx, a8, other, g8, FALSE},
        {"not connected", tx, a8, idle, g8, FALSE},
        {"no object", tx, nullptr, rx3, g8, FALSE},
        {"no PDO", nullptr, a8, rx3, g8, FALSE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(net.model.AreObjectsConnected(k.pdoA, k.objA, k.pdoB, k.objB), k.expected);
    }
}

// Node 1 transmits, node 2 receives; each has a word object.
class ConnectObjects : public testing::Test {
protected:
    // Only objects are made here; each test adds its own PDOs. Rx long is 64 bits, so one entry
    // 0x22000040 fills a receive PDO.
    void SetUp() override
    {
        a = net.AddEmpty(1);
        b = net.AddEmpty(2);
        AddObject(*a, 0x2000, 0, "Tx word", DT_UNSIGNED16);
        AddObject(*b, 0x2100, 0, "Rx word", DT_UNSIGNED16);
        AddObject(*b, 0x2200, 0, "Rx long", DT_UNSIGNED64);
    }

    Network net;
    CCanDevice* a = nullptr;
    CCanDevice* b = nullptr;
};

TEST_F(ConnectObjects, MapsBothObjectsIntoFreePdos)
{
    CCanPdo* tx = AddPdo(*a, PdoSpec(0, 1, "0x80000181"));
    CCanPdo* rx = AddPdo(*b, PdoSpec(0, 0, "0x80000202"));
    Timeline timeline;
    // No PDO exists at 0x1405 or 0x1805. ConnectObjects picks the free PDOs and writes their
    // indices back into pair, which is why pair is not const.
    PdoObjectConnection pair = Pair(2, 0x1405, kRxWord, 1, 0x1805, kTxWord);

    EXPECT_EQ(net.model.ConnectObjects(pair), 1);
    EXPECT_EQ(pair.txPdoIndex, 0x1800u);
    EXPECT_EQ(pair.rxPdoIndex, 0x1400u);
    EXPECT_EQ(MappingValues(*tx), (std::vector<DWORD>{0x20000010}));
    EXPECT_EQ(MappingValues(*rx), (std::vector<DWORD>{0x21000010}));
    // When both sides are found, no message box or other event is recorded.
    EXPECT_TRUE(timeline.Events().empty());
}

TEST_F(ConnectObjects, MakesAPartnerForTheMissingSide)
{
    CCanPdo* tx = AddPdo(*a, PdoSpec(0, 1, "0x80000181", {0x20000010}));
    AddPdo(*b, PdoSpec(0, 0, "0x80000202", {0x22000040}));  // full
    CCanPdo* rx = AddPdo(*b, PdoSpec(1, 0, "0x80000302"));
    // 0x1407 does not exist. The transmit PDO at 0x1800 already maps the word, so only a receive
    // PDO is sought, and the full 0x1400 is passed over.
    PdoObjectConnection toRx = Pair(2, 0x1407, kRxWord, 1, 0x1800, kTxWord);
    EXPECT_EQ(net.model.ConnectObjects(toRx), 1);
    EXPECT_EQ(toRx.txPdoIndex, 0x1800u);
    EXPECT_EQ(toRx.rxPdoIndex, 0x1401u);  // the empty PDO is preferred
    EXPECT_EQ(MappingValues(*rx), (std::vector<DWORD>{0x21000010}));

    // The other way round: the receive PDO is there, a transmit PDO is made.
    CCanPdo* tx2 = AddPdo(*a, PdoSpec(1, 1, "0x80000281"));
    tx->GetCommEntry(1)->SetValue("0x181");  // the first one is taken now
    // 0x1806 does not exist. 0x1800 now has a COB-ID without bit 31 set, so the word is mapped
    // into the free 0x1801 and that index is written back.
    PdoObjectConnection toTx = Pair(2, 0x1401, kRxWord, 1, 0x1806, kTxWord);
    EXPECT_EQ(net.model.ConnectObjects(toTx), 1);
    EXPECT_EQ(toTx.txPdoIndex, 0x1801u);
    EXPECT_EQ(MappingValues(*tx2), (std::vector<DWORD>{0x20000010}));
}

TEST_F(ConnectObjects, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<PdoSpec> txPdos;
        std::vector<PdoSpec> rxPdos;
        PdoObjectConnection pair;
        Lines boxes;
    };
    const PdoSpec fullRx(0, 0, "0x80000202", {0x22000040});
    // Every case expects 0, exactly these message boxes, and both devices' contents unchanged. An
    // empty boxes list means the refusal shows no message, as for an absent object or device.
    const Case cases[] = {
        {"one device", {}, {}, Pair(1, 0x1400, kTxWord, 1, 0x1800, kTxWord),
         {"box Can not connect device to itself"}},
        {"an object missing", {}, {}, Pair(2, 0x1400, 0x2FFF0000, 1, 0x1800, kTxWord), {}},
        {"a device missing", {}, {}, Pair(9, 0x1400, kRxWord, 1, 0x1800, kTxWord), {}},
        {"connected elsewhere", {PdoSpec(0, 1, "0x181", {0x20000010})}, {PdoSpec(0, 0, "0x182", {0x21000010})},
         Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), {"box Comm object mapped to different connected PDO"}},
        {"connected, no receive PDO", {PdoSpec(0, 1, "0x181", {0x20000010})}, {},
         Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), {}},
        {"no free receive PDO", {PdoSpec(0, 1, "0x80000181", {0x20000010})}, {},
         Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), {"box Rx Pdo not found"}},
        {"no free transmit PDO", {}, {PdoSpec(0, 0, "0x80000202", {0x21000010})},
         Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), {"box Tx Pdo not found"}},
        {"no free PDOs", {}, {}, Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord), {"box Tx or Rx Pdo not found"}},
        // The receive side cannot take another 16 bits: the transmit side
        // must not keep its new mapping.
        {"free PDOs, one refuses the object", {PdoSpec(0, 1, "0x80000181")}, {fullRx},
         Pair(2, 0x1405, kRxWord, 1, 0x1805, kTxWord), {}},
        {"partner refuses the object", {PdoSpec(0, 1, "0x80000181", {0x20000010})}, {fullRx},
         Pair(2, 0x1405, kRxWord, 1, 0x1800, kTxWord), {"box Rx Pdo not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh network for each case, so one case's mappings cannot leak into the next; the
        // fixture's net is not used here.
        Network net2;
        CCanDevice* tx = net2.AddEmpty(1);
        CCanDevice* rx = net2.AddEmpty(2);
        AddObject(*tx, 0x2000, 0, "Tx word", DT_UNSIGNED16);
        AddObject(*rx, 0x2100, 0, "Rx word", DT_UNSIGNED16);
        AddObject(*rx, 0x2200, 0, "Rx long", DT_UNSIGNED64);
        for (const PdoSpec& spec : c.txPdos) AddPdo(*tx, spec);
        for (const PdoSpec& spec : c.rxPdos) AddPdo(*rx, spec);
        // Snapshots taken before the call; a refusal must leave both devices exactly as they are
        // here.
        const auto txBefore = Contents(*tx);
        const auto rxBefore = Contents(*rx);

        Timeline timeline;
        PdoObjectConnection pair = c.pair;
        EXPECT_EQ(net2.model.ConnectObjects(pair), 0);
        EXPECT_EQ(timeline.Only("box "), c.boxes);
        EXPECT_EQ(Contents(*tx), txBefore);
        EXPECT_EQ(Contents(*rx), rxBefore);
    }
}

// Both PDOs already share COB-ID 0x181 and map the two words, so the pair is accepted. In the
// "connected elsewhere" case the receive PDO uses 0x182 and is refused.
TEST_F(ConnectObjects, AConnectedPairIsAlreadyConnectable)
{
    AddPdo(*a, PdoSpec(0, 1, "0x181", {0x20000010}));
    AddPdo(*b, PdoSpec(0, 0, "0x181", {0x21000010}));
    PdoObjectConnection pair = Pair(2, 0x1400, kRxWord, 1, 0x1800, kTxWord);
    EXPECT_EQ(net.model.ConnectObjects(pair), 1);
}

TEST(AlignPdoMappings, FillsTheShorterMappingWithNetworkVariables)
{
    Network net;
    CCanDevice* master = net.AddFixture("master.eds", 1);
    CCanDevice* plain = net.AddEmpty(2);
    CCanDevice* source = net.AddEmpty(3);
    AddObject(*source, 0x2000, 0, "Level", DT_UNSIGNED8);
    AddObject(*source, 0x2001, 0, "Speed", DT_UNSIGNED16);
    // The source PDO maps one 8-bit and one 16-bit object, 24 bits in all.
    CCanPdo* tx = AddPdo(*source, PdoSpec(0, 1, "0x80000183", {0x20000008, 0x20010010}));
    CCanPdo* masterRx = master->FindPdo(0x1400, 0);
    CCanPdo* plainRx = AddPdo(*plain, PdoSpec(0, 0, "0x80000202"));
    ASSERT_NE(masterRx, nullptr);
    const auto plainBefore = Contents(*plain);

    // The first PDO is the one the others are aligned to. The master's receive PDO gets
    // network-variable entries, and the plain device's receive PDO is left as it was.
    net.model.AlignPdoMappings({tx, masterRx, plainRx});

    // The 8-bit Level lands at 0xA4C0 and the 16-bit Speed at 0xA580, each at subindex 1, and each
    // entry keeps the source's bit length (0x08, 0x10) in its low byte.
    EXPECT_EQ(MappingValues(*masterRx), (std::vector<DWORD>{0xA4C00108, 0xA5800110}));
    EXPECT_EQ(master->FindNode(0xA4C0, 1)->GetParameterName(), "NV_Level");
    EXPECT_EQ(master->FindNode(0xA4C0, 1)->GetAccessType(), ACCESS_RWW);
    EXPECT_EQ(master->FindNode(0xA580, 1)->GetParameterName(), "NV_Speed");
    EXPECT_EQ(Contents(*plain), plainBefore);  // no dynamic channels
    // Aligning never changes the PDO that is aligned to.
    EXPECT_EQ(MappingValues(*tx), (std::vector<DWORD>{0x20000008, 0x20010010}));

    // Nothing to align to without a first PDO.
    const auto masterBefore = Contents(*master);
    // A null first entry, or an empty list, leaves the master exactly as it was.
    net.model.AlignPdoMappings({nullptr, tx, master->FindPdo(0x1401, 0)});
    net.model.AlignPdoMappings({});
    EXPECT_EQ(Contents(*master), masterBefore);
}

}  // namespace
