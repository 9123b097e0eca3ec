// Connecting PDOs: what the user is asked and told, what the views and the
// log hear, in order, and what the dictionaries hold afterwards.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <set>

#include "ConnectTestSupport.h"

using namespace conntest;

namespace {

using Lines = std::vector<std::string>;

// Style expected for the yes/no question asked before connecting a PDO that has no partner.
constexpr int kQuestion = MB_YESNO | MB_ICONQUESTION;
// Style expected for every refusal box, which offers only an OK button.
constexpr int kExclamation = MB_OK | MB_ICONEXCLAMATION;

// Node 1 transmits a 16-bit object, node 2 receives one; node 3 has a second
// receive PDO of the same shape. The editor's backups are taken.
class ConnectPdos : public testing::Test {
protected:
    void SetUp() override
    {
        a = net.AddEmpty(1);
        b = net.AddEmpty(2);
        c = net.AddEmpty(3);
        AddObject(*a, 0x2000, 0, "Tx word", DT_UNSIGNED16);
        AddObject(*b, 0x2100, 0, "Rx word", DT_UNSIGNED16);
        AddObject(*b, 0x2101, 0, "Rx byte 1", DT_UNSIGNED8);
        AddObject(*b, 0x2102, 0, "Rx byte 2", DT_UNSIGNED8);
        AddObject(*c, 0x2100, 0, "Rx word", DT_UNSIGNED16);
        // Each mapping value packs index, sub-index and bit length in the CANopen way: 0x20000010
        // is 0x2000 sub 0 with 0x10 = 16 bits. The COB-IDs have bit 31 set, so all three PDOs
        // start invalid.
        tx = AddPdo(*a, PdoSpec(0, 1, "0x80000181", {0x20000010}));
        rx = AddPdo(*b, PdoSpec(0, 0, "0x80000202", {0x21000010}));
        rx2 = AddPdo(*c, PdoSpec(0, 0, "0x80000203", {0x21000010}));
        // The backups are what a refused connection restores, so they must be taken after the
        // records are complete.
        for (CCanPdo* pdo : {tx, rx, rx2}) pdo->Backup();
        // Built last, so that building the devices leaves nothing in the recorded sequence.
        timeline.emplace();
        timeline->Name(tx, "tx");
        timeline->Name(rx, "rx");
        timeline->Name(rx2, "rx2");
    }

    // Fills every field but the PDO list the same way for all tests; the tests then check these
    // values in the dictionaries. cobId 0 leaves the choice of identifier to the connection.
    PdoConnectRequest Request(std::vector<CCanPdo*> pdos)
    {
        PdoConnectRequest request;
        request.cobId = 0;
        request.inhibitTime = 10;
        request.transmissionType = 1;
        request.eventTimer = 100;
        request.force29Bit = 0;
        request.pdos = std::move(pdos);
        return request;
    }

    // Expected lines for a rollback: for each named PDO, in the given order, two view hints and
    // then a main-window message with wParam 0.
    static Lines Rollback(const std::vector<std::string>& names)
    {
        Lines lines;
        for (const std::string& name : names) {
            lines.push_back("hint 1738 " + name);
            lines.push_back("hint 1984 " + name);
            lines.push_back("msg 1974 0 " + name);
        }
        return lines;
    }

    Network net;
    CCanDevice* a = nullptr;
    CCanDevice* b = nullptr;
    CCanDevice* c = nullptr;
    CCanPdo* tx = nullptr;
    CCanPdo* rx = nullptr;
    CCanPdo* rx2 = nullptr;
    // Held in an optional so that it is constructed in SetUp and destroyed with the fixture, which
    // restores the ports it replaced.
    std::optional<Timeline> timeline;
};

TEST_F(ConnectPdos, WritesTheCommunicationParametersAndAnnouncesEveryPdo)
{
    PdoConnectRequest request = Request({tx, rx, rx2});
    ASSERT_TRUE(net.model.ConnectPdos(request, 1));

    // Only the last PDO gets the two extra hints, and the success log line comes once for the
    // whole connection.
    EXPECT_EQ(timeline->Events(), (Lines{"msg 1974 1 tx", "hint 1874 tx", "msg 1974 1 rx", "hint 1874 rx",
                                         "msg 1974 1 rx2", "hint 1874 rx2", "hint 1984 rx2", "hint 1738 rx2",
                                         "log Pdo connected sucssessfully"}));
    // The requested cobId 0 is replaced by the producer's identifier with bit 31 cleared:
    // 0x80000181 becomes 0x181.
    EXPECT_EQ(request.cobId, 0x181u);
    for (CCanPdo* pdo : {tx, rx, rx2}) {
        EXPECT_TRUE(pdo->IsConnected());
        // The COB-ID entry holds its text in decimal: 0x181 = 385.
        EXPECT_EQ(pdo->GetCommEntry(1)->GetValue(), "385");
        EXPECT_EQ(pdo->GetTransmissionType(), 1);
        EXPECT_EQ(pdo->GetInhibitTime(), 10);
        EXPECT_EQ(pdo->GetEventTimer(), 100);
        std::list<CCanPdo*> partners;
        pdo->GetPartners(partners);
        // Every member lists all members, itself included, in request order.
        EXPECT_EQ(partners, (std::list<CCanPdo*>{tx, rx, rx2}));
    }
}

TEST_F(ConnectPdos, AsksBeforeConnectingAPdoWithoutPartner)
{
    // Each case either refuses or accepts the question, and `after` holds what follows the box in
    // each event.
    struct Case {
        const char* name;
        std::vector<CCanPdo*> pdos;
        int answer;
        BOOL result;
        Lines after;  // after the question
    };
    const Lines connectedTx{"msg 1974 1 tx", "hint 1874 tx", "hint 1984 tx", "hint 1738 tx",
                            "log Pdo connected sucssessfully"};
    const Lines connectedRx{"msg 1974 1 rx", "hint 1874 rx", "hint 1984 rx", "hint 1738 rx",
                            "log Pdo connected sucssessfully"};
    const Case cases[] = {
        {"producer alone, No", {tx}, IDNO, FALSE, {}},
        {"producer alone, Yes", {tx}, IDYES, TRUE, connectedTx},
        {"consumer alone, No", {nullptr, rx}, IDNO, FALSE, {}},
        {"consumer alone, Yes", {nullptr, rx}, IDYES, TRUE, connectedRx},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from disconnected PDOs and an empty sequence, and queues exactly one
        // answer.
        for (CCanPdo* pdo : {tx, rx}) net.model.DisconnectPdo(pdo);
        timeline->Clear();
        timeline->styles.clear();
        timeline->Answer(k.answer);

        PdoConnectRequest request = Request(k.pdos);
        EXPECT_EQ(net.model.ConnectPdos(request, 1), k.result);
        Lines expected{"box Do you want create PDO without partner?"};
        expected.insert(expected.end(), k.after.begin(), k.after.end());
        EXPECT_EQ(timeline->Events(), expected);
        // Only the first box is checked, because a refused question shows no second box.
        EXPECT_EQ(timeline->styles.front(), kQuestion);
        for (CCanPdo* pdo : k.pdos)
            if (pdo != nullptr) { EXPECT_EQ(pdo->IsConnected(), k.result); }
    }
}

TEST_F(ConnectPdos, RefusesEmptyRequests)
{
    // An empty list, a list of nulls and a list with a single real PDO after nulls all count as
    // empty.
    for (const std::vector<CCanPdo*>& pdos : {std::vector<CCanPdo*>{}, std::vector<CCanPdo*>{nullptr},
                                              std::vector<CCanPdo*>{nullptr, nullptr, rx}}) {
        timeline->Clear();
        PdoConnectRequest request = Request(pdos);
        EXPECT_FALSE(net.model.ConnectPdos(request, 1));
        EXPECT_EQ(timeline->Events(), Lines{"box Can not connect empty PDOs"});
        EXPECT_EQ(timeline->styles.back(), kExclamation);
    }
    // The third request held rx, and the refusal left it unconnected.
    EXPECT_FALSE(rx->IsConnected());
}

TEST_F(ConnectPdos, RefusalsShowTheirReasonAndRollEveryPdoBack)
{
    // A second receive PDO on the producer's own device.
    AddObject(*a, 0x2100, 0, "Own rx word", DT_UNSIGNED16);
    // CommIndex(0, 0) gives 0x1400 on node 1, a receive PDO on the same device as tx.
    CCanPdo* own = AddPdo(*a, PdoSpec(0, 0, "0x80000201", {0x21000010}));
    own->Backup();
    timeline->Name(own, "own");

    // The lambda keeps the request local, so only the result is checked.
    EXPECT_FALSE([&] {
        PdoConnectRequest request = Request({tx, own});
        return net.model.ConnectPdos(request, 1);
    }());
    Lines expected{"box Can not connect device to inself"};
    for (const std::string& line : Rollback({"tx", "own"})) expected.push_back(line);
    EXPECT_EQ(timeline->Events(), expected);
    EXPECT_FALSE(tx->IsConnected());
    EXPECT_FALSE(own->IsConnected());
}

TEST_F(ConnectPdos, DifferentSizesRestoreTheEditedMapping)
{
    // Only the keys are compared, so the check shows that the added mapping entry is gone. Values
    // such as the edited transmission type are checked on their own below.
    std::set<ObjDictKey> keysBefore;
    for (const auto& [key, value] : Contents(*b)) keysBefore.insert(key);
    // The editor adds a byte to the receive PDO after its backup.
    ASSERT_TRUE(rx->AddMapping(MakeObjDictKey(0x2101, 0)));
    ASSERT_EQ(MappingValues(*rx), (std::vector<DWORD>{0x21000010, 0x21010008}));
    // Sets transmission type 7 after the backup, so the rollback has to restore the 255 that
    // AddPdo wrote.
    rx->GetCommEntry(2)->SetIntValue(7);

    PdoConnectRequest request = Request({tx, rx});
    EXPECT_FALSE(net.model.ConnectPdos(request, 1));

    Lines expected{"box Can not connect PDO with different sizes"};
    for (const std::string& line : Rollback({"tx", "rx"})) expected.push_back(line);
    EXPECT_EQ(timeline->Events(), expected);
    // 0x21010008 (0x2101 sub 0, 8 bits) is removed again, leaving the one 16-bit entry that was
    // backed up.
    EXPECT_EQ(MappingValues(*rx), (std::vector<DWORD>{0x21000010}));
    EXPECT_EQ(rx->GetTransmissionType(), 255);
    EXPECT_EQ(rx->GetCobId(), 0x80000202u);
    EXPECT_FALSE(rx->IsConnected());
    std::set<ObjDictKey> keysAfter;
    for (const auto& [key, value] : Contents(*b)) keysAfter.insert(key);
    EXPECT_EQ(keysAfter, keysBefore);
}

TEST_F(ConnectPdos, MatchAsksForTheSameNumberOfObjects)
{
    // Two bytes against one word: the same size, another number of objects.
    rx->RemoveMapping(1);
    // Two 8-bit entries total 16 bits, the same as tx's single 16-bit entry.
    ASSERT_TRUE(rx->AddMapping(MakeObjDictKey(0x2101, 0)));
    ASSERT_TRUE(rx->AddMapping(MakeObjDictKey(0x2102, 0)));
    // A new backup makes the two-byte mapping the state that any rollback restores.
    rx->Backup();

    PdoConnectRequest refused = Request({tx, rx});
    EXPECT_FALSE(net.model.ConnectPdos(refused, 1));
    EXPECT_EQ(timeline->Only("box "), Lines{"box can not connect PDO with diff number of object"});

    timeline->Clear();
    PdoConnectRequest sized = Request({tx, rx});
    // With 0 as the second argument, an equal size is enough and the object count is not compared.
    EXPECT_TRUE(net.model.ConnectPdos(sized, 0));
    EXPECT_TRUE(timeline->Only("box ").empty());
    EXPECT_TRUE(rx->IsConnected());
}

TEST_F(ConnectPdos, ReadOnlyParametersOfConsumersMustAgree)
{
    // Both consumers get a read-only transmission type, so the connection cannot overwrite it with
    // the requested 1.
    for (CCanPdo* pdo : {rx, rx2}) pdo->GetCommEntry(2)->SetAccessType(ACCESS_RO);
    rx->GetCommEntry(2)->SetValue("1");
    // Sets the value to 0xFE here, and later to 0x01, which equals rx's "1". The comparison is
    // therefore by value, not by text.
    rx2->GetCommEntry(2)->SetValue("0xFE");

    PdoConnectRequest request = Request({tx, rx, rx2});
    EXPECT_FALSE(net.model.ConnectPdos(request, 1));
    Lines expected{"box 2 or more RO parameters have different values"};
    for (const std::string& line : Rollback({"tx", "rx", "rx2"})) expected.push_back(line);
    EXPECT_EQ(timeline->Events(), expected);

    // Equal values are no obstacle.
    rx2->GetCommEntry(2)->SetValue("0x01");
    timeline->Clear();
    PdoConnectRequest agreed = Request({tx, rx, rx2});
    // Only the absence of boxes is checked here, not the full event sequence.
    EXPECT_TRUE(net.model.ConnectPdos(agreed, 1));
    EXPECT_TRUE(timeline->Only("box ").empty());
}

TEST_F(ConnectPdos, AnInconsistentPdoIsReportedTwice)
{
    // Mapping entry 1 names an object the device lacks; entry 2 follows it.
    CCanPdo* gap = AddPdo(*c, PdoSpec(1, 0, "0x80000303", {0x2FFF0010, 0x21000010}));
    gap->Backup();
    timeline->Name(gap, "gap");

    PdoConnectRequest request = Request({tx, gap});
    EXPECT_FALSE(net.model.ConnectPdos(request, 1));
    // Two boxes result: a detailed one about the gap, then a general one about the inconsistency.
    EXPECT_EQ(timeline->Only("box "), (Lines{"box Gap between comm objects not allowed PDO 0x14010000 device ",
                                              "box Pdo inconsist"}));
}

TEST_F(ConnectPdos, AFailedAllocationRollsBackToo)
{
    // The producer's COB-ID may not change and another connection uses it.
    tx->GetCommEntry(1)->SetAccessType(ACCESS_RO);
    tx->GetCommEntry(1)->SetValue("0x190");
    // CommIndex(3, 1) gives 0x1803 on node 3. Its COB-ID 0x190 has bit 31 clear, so the identifier
    // is already taken.
    AddPdo(*c, PdoSpec(3, 1, "0x190"));

    PdoConnectRequest request = Request({tx, rx});
    EXPECT_FALSE(net.model.ConnectPdos(request, 1));
    Lines expected{"box CobID readonly and not unique"};
    for (const std::string& line : Rollback({"tx", "rx"})) expected.push_back(line);
    EXPECT_EQ(timeline->Events(), expected);
    // The failed allocation leaves the requested cobId at 0 in the request.
    EXPECT_EQ(request.cobId, 0u);
    EXPECT_FALSE(rx->IsConnected());
}

TEST_F(ConnectPdos, DisconnectingOnePdoDisconnectsTheWholeConnection)
{
    PdoConnectRequest request = Request({tx, rx, rx2});
    ASSERT_TRUE(net.model.ConnectPdos(request, 1));
    timeline->Clear();

    // Returns 1 after the disconnection, and 0 for a null PDO, as checked below.
    EXPECT_EQ(net.model.DisconnectPdo(rx), 1);
    EXPECT_EQ(timeline->Events(),
              (Lines{// every PDO of the connection, the asked one included
                     "msg 1974 0 tx", "hint 1984 tx", "hint 1984 tx", "hint 1738 tx", "msg 1974 0 tx",
                     "msg 1974 0 rx", "hint 1984 rx", "hint 1984 rx", "hint 1738 rx", "msg 1974 0 rx",
                     "msg 1974 0 rx2", "hint 1984 rx2", "hint 1984 rx2", "hint 1738 rx2", "msg 1974 0 rx2",
                     // then the asked one once more
                     "hint 1984 rx", "hint 1738 rx", "msg 1974 0 rx", "log Pdo disconnected"}));
    for (CCanPdo* pdo : {tx, rx, rx2}) {
        EXPECT_FALSE(pdo->IsConnected());
        // Every member ends up with the invalid-bit COB-ID of the producer, 0x80000181, not with
        // its own starting value.
        EXPECT_EQ(pdo->GetCobId(), 0x80000181u);
        std::list<CCanPdo*> partners;
        pdo->GetPartners(partners);
        EXPECT_TRUE(partners.empty());
    }

    EXPECT_EQ(net.model.DisconnectPdo(nullptr), 0);
    // Null entries are skipped. Because tx was already disconnected above, this call still returns
    // 1.
    EXPECT_EQ(net.model.DisconnectPdos({nullptr, tx, nullptr}), 1);
}

}  // namespace
