// Predefined COB-IDs and the choice of a free COB-ID for a connection.
#include <gtest/gtest.h>

#include <optional>

#include "ConnectTestSupport.h"

using namespace conntest;

namespace {

struct PredefinedCase {
    int node;
    int n;
    int direction;
    DWORD expected;
};

TEST(PredefinedCobId, FollowsThePredefinedSetAndStaysBelowTheSdoRange)
{
    // Node 5, n 0, direction 1 gives 0x180 + 5 = 0x185, and n 1, direction 0 gives 0x300 + 5 =
    // 0x305. Node 127, n 3, direction 0 gives 0x57F, and n 7 gives the same 0x57F, staying below
    // 0x580. Node 0x105 uses only its low byte 0x05.
    const PredefinedCase cases[] = {
        {5, 0, 1, 0x185},   {5, 1, 0, 0x305},   {5, 4, 1, 0x1C1},    {5, 3, 0, 0x505},
        {127, 3, 0, 0x57F}, {127, 7, 0, 0x57F}, {0x105, 0, 1, 0x185},  // only the node id's low byte
        {1, 0, 0, 0x201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.node << " n " << c.n << " dir " << c.direction);
        EXPECT_EQ(CCanOpen3Model::GetPredefinedCobId(c.node, c.n, c.direction), c.expected);
    }
}

// A requested value of 0 means no request, and a nonzero force29 forces 29-bit identifiers. An
// expected value of 0 means the allocation was refused.
struct AllocateCase {
    const char* name;
    PdoSpec producer;
    PdoSpec consumer;
    std::optional<std::string> otherConnected;  // a connected PDO of a third device
    DWORD requested;
    int force29;
    DWORD expected;
    const char* box;  // message shown, empty for none
};

// Tx and Rx differ only in PdoSpec's second argument: 1 for the producing side and 0 for the
// consuming side in these tests.
PdoSpec Tx(std::string cobId) { return PdoSpec(0, 1, std::move(cobId)); }
PdoSpec Rx(std::string cobId) { return PdoSpec(0, 0, std::move(cobId)); }
PdoSpec WithAccess(PdoSpec spec, int access)
{
    spec.cobIdAccess = access;
    return spec;
}
PdoSpec WithLimits(PdoSpec spec, std::string low, std::string high)
{
    spec.lowLimit = std::move(low);
    spec.highLimit = std::move(high);
    return spec;
}

TEST(AllocateCobId, ChoosesAFreeIdentifierWithinEveryLimit)
{
    // A third device's connected PDO holding 0x190 moves the request 0x190 up to 0x191. The top
    // bit is dropped, so 0x80000185 gives 0x185. In 29-bit cases 0x20000000 is added once:
    // 0xA0000123 gives 0x20000123, and 0x1FFFFFFF gives 0x3FFFFFFF.
    const AllocateCase cases[] = {
        {"requested id in use moves up", Tx("0x80000181"), Rx("0x80000202"), "0x190", 0x190, 0, 0x191, ""},
        {"requested id free", Tx("0x80000181"), Rx("0x80000202"), std::nullopt, 0x190, 0, 0x190, ""},
        {"no request: the producer's identifier, not its valid bit", Tx("0x80000185"), Rx("0x80000202"),
         std::nullopt, 0, 0, 0x185, ""},
        {"the connection's own PDOs use no identifier", Tx("0x185"), Rx("0x185"), std::nullopt, 0, 0, 0x185, ""},
        {"a consumer's LowLimit raises the start", Tx("0x80000185"), WithLimits(Rx("0x80000202"), "0x300", ""),
         std::nullopt, 0, 0, 0x300, ""},
        {"a consumer's HighLimit caps the search", Tx("0x80000181"), WithLimits(Rx("0x80000202"), "", "0x1FF"),
         std::nullopt, 0x250, 0, 0, "Can not create CobID"},
        {"a producer's HighLimit caps the search", WithLimits(Tx("0x80000181"), "", "0x800001FF"),
         Rx("0x80000202"), std::nullopt, 0x1FF, 0, 0, "Can not create CobID"},
        {"the last 11-bit identifier in use", Tx("0x80000181"), Rx("0x80000202"), "0x57F", 0x57F, 0, 0,
         "Can not create CobID"},
        {"a read-only COB-ID is the result", WithAccess(Tx("0x199"), ACCESS_RO), Rx("0x80000202"), std::nullopt,
         0x300, 0, 0x199, ""},
        {"a read-only COB-ID used elsewhere", WithAccess(Tx("0x199"), ACCESS_RO), Rx("0x80000202"), "0x199", 0, 0,
         0, "CobID readonly and not unique"},
        {"a read-only consumer COB-ID", Tx("0x80000181"), WithAccess(Rx("0x80000222"), ACCESS_CONST),
         std::nullopt, 0x300, 0, 0x80000222, ""},
        {"11 and 29 bit mixed", Tx("0x80000181"), Rx("0xA0000202"), std::nullopt, 0, 0, 0,
         "Can not connect PDOs with 11 and 29 bit CobID"},
        {"forced 29 bit", Tx("0x80000181"), Rx("0x80000202"), std::nullopt, 0, 1, 0x20000181, ""},
        {"forced 29 bit makes mixed PDOs 29 bit", Tx("0x80000181"), Rx("0xA0000202"), std::nullopt, 0, 1,
         0x20000181, ""},
        {"29 bit: bit 29 is set once", Tx("0xA0000123"), Rx("0xA0000456"), std::nullopt, 0, 0, 0x20000123, ""},
        {"29 bit: an identifier above 16 bits in use", Tx("0xA0000123"), Rx("0xA0000456"), "0x20010000",
         0x20010000, 0, 0x20010001, ""},
        {"29 bit: the highest identifier", Tx("0xA0000123"), Rx("0xA0000456"), std::nullopt, 0x1FFFFFFF, 0,
         0x3FFFFFFF, ""},
        {"29 bit: beyond the highest identifier", Tx("0xA0000123"), Rx("0xA0000456"), "0x3FFFFFFF", 0x1FFFFFFF, 0,
         0, "Can not create CobID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        CCanDevice* a = net.AddEmpty(1);
        CCanDevice* b = net.AddEmpty(2);
        CCanPdo* producer = AddPdo(*a, c.producer);
        CCanPdo* consumer = AddPdo(*b, c.consumer);
        // The third device's PDO makes its identifier count as in use during the search.
        if (c.otherConnected) AddPdo(*net.AddEmpty(3), Tx(*c.otherConnected));

        // Timeline records the boxes shown during the call, and Only("box ") keeps just those
        // entries.
        Timeline timeline;
        const std::list<CCanPdo*> consumers{consumer};
        EXPECT_EQ(net.model.AllocateCobId(producer, &consumers, c.requested, c.force29), c.expected);
        const std::vector<std::string> boxes = timeline.Only("box ");
        // An empty box text in the case means no box may appear.
        if (*c.box == '\0')
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_EQ(boxes, std::vector<std::string>{std::string("box ") + c.box});
    }
}

TEST(AllocateCobId, WithoutAnyPdoIsMixedAndRefused)
{
    Network net;
    Timeline timeline;
    const std::list<CCanPdo*> none;
    // With no producer and no consumers, the set counts as mixed 11/29-bit, so the result is 0 and
    // that box is shown.
    EXPECT_EQ(net.model.AllocateCobId(nullptr, &none, 0x200, 0), 0u);
    EXPECT_EQ(timeline.Only("box "), std::vector<std::string>{"box Can not connect PDOs with 11 and 29 bit CobID"});
}

TEST(IsCobIdFree, ComparesWholeIdentifiersOfConnectedPdosOnly)
{
    Network net;
    CCanDevice* a = net.AddEmpty(1);
    AddPdo(*a, Tx("0x20010185"));                  // connected, 29-bit identifier 0x10185
    AddPdo(*a, PdoSpec(1, 1, "0x80000190"));  // not connected
    // 0x10185 counts as used, so bit 29 is not part of the comparison. 0x20000185 shares the low
    // 16 bits yet is free, so the rest of the identifier is compared. 0x190 belongs only to an
    // unconnected PDO and is free.
    EXPECT_FALSE(net.model.IsCobIdFree(0x20010185));
    EXPECT_FALSE(net.model.IsCobIdFree(0x10185));
    EXPECT_TRUE(net.model.IsCobIdFree(0x20000185));  // same low 16 bits, another identifier
    EXPECT_TRUE(net.model.IsCobIdFree(0x190));
}

}  // namespace
