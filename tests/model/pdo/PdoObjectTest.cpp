// The PDO object: COB-ID at construction, mapping within 64 bits, byte map,
// validation, backup and restore, connection and disconnection.
#include <gtest/gtest.h>

#include "CanPdo.h"
#include "PdoConnectRequest.h"
#include "PdoTestDevice.h"
#include "RecordingAppEvents.h"
#include "ScriptedMessageBox.h"

using namespace pdotest;

namespace {

// The style every failing Validate box must carry: an OK button with an exclamation icon.
constexpr int kExclamation = MB_OK | MB_ICONEXCLAMATION;

// A device read from an EDS (so it has a product name) with 8-, 16- and
// 32-bit objects to map. Its own PDOs are 0x1400, 0x1800 and 0x1801; the
// tests add PDO 2 of either direction.
struct MappingDevice {
    CCanDevice device;
    MappingDevice()
    {
        device.SetNodeId(5);
        device.ReloadEds(Fixture("pins.eds"));  // 0x6000 sub 1 and 2: 8 bits
        AddObject(device, 0x6401, 1, "Analog 16", DT_INTEGER16, ACCESS_RO);
        AddObject(device, 0x6401, 2, "Analog 16b", DT_INTEGER16, ACCESS_RO);
        AddObject(device, 0x2000, 1, "Counter 32", DT_UNSIGNED32, ACCESS_RO);
        AddObject(device, 0x2000, 2, "Counter 32b", DT_UNSIGNED32, ACCESS_RO);
        AddObject(device, 0x2000, 3, "Counter 32c", DT_UNSIGNED32, ACCESS_RO);
    }
    CCanPdo* Pdo(int direction, std::vector<DWORD> mapping, int entryAccess = ACCESS_RW)
    {
        // Both PDOs are number 2 and start with bit 31 set, so they are not connected; a transmit
        // one has communication index 0x1802 and mapping record 0x1A02.
        PdoSpec spec{2, direction, direction ? "0x80000385" : "0x80000405", ACCESS_RW, std::move(mapping)};
        spec.mappingEntryAccess = entryAccess;
        return AddPdo(device, spec);
    }
};

// Mapping words as index, sub-index and bit length: k8a is 0x6000 sub 1 with 8 bits and k16a
// 0x6401 sub 1 with 16, matching the objects MappingDevice defines.
constexpr DWORD k8a = 0x60000108, k8b = 0x60000208, k16a = 0x64010110, k16b = 0x64010210;
constexpr DWORD k32a = 0x20000120, k32b = 0x20000220, k32c = 0x20000320;

TEST(PdoConstruction, PredefinedIdentifiers)
{
    struct Case {
        int node, n, direction;
        DWORD expected;
    };
    const Case cases[] = {
        {5, 0, 1, 0x185}, {5, 0, 0, 0x205}, {5, 1, 0, 0x305}, {5, 3, 1, 0x485},
        {5, 4, 1, 0x1C1}, {5, 5, 0, 0x341}, {127, 3, 0, 0x57F}, {127, 7, 0, 0x57F},
        {0x105, 0, 1, 0x185},  // only the low byte of the node id counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPredefinedCobId(c.node, c.n, c.direction), c.expected) << c.node << " " << c.n << " " << c.direction;
}

TEST(PdoConstruction, EmptyWritableCobIdsGetThePredefinedIdentifier)
{
    struct Case {
        const char* text;
        int access;
        int node;
        int n;
        int direction;
        DWORD expected;
    };
    const Case cases[] = {
        {"0", ACCESS_RW, 5, 0, 1, 0x80000185u},               // not valid, predefined
        {"0", ACCESS_RO, 5, 0, 1, 0u},                        // read-only stays
        {"0x80000000", ACCESS_RW, 5, 1, 0, 0x80000305u},
        {"0x20000000", ACCESS_RW, 5, 1, 0, 0x20000305u},      // high bits kept as they are
        {"0x40000000", ACCESS_RW, 3, 4, 1, 0x400001BFu},      // fifth PDO: above the set
        {"0x80000000", ACCESS_RW, 127, 7, 0, 0x8000057Fu},    // capped below the SDO range
        {"0xA0000000", ACCESS_RW, 5, 0, 0, 0xA0000205u},      // 29-bit, identifier 0
        {"0x20010000", ACCESS_RW, 5, 0, 0, 0x20010000u},      // 29-bit identifier is not empty
        {"0x80000190", ACCESS_RW, 5, 0, 1, 0x80000190u},      // has an identifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CCanDevice device;
        device.SetNodeId(c.node);
        CCanPdo* pdo = AddPdo(device, {c.n, c.direction, c.text, c.access, {}});
        // ParseNumber reads the stored text so both the hex and the decimal form of a value
        // compare as numbers.
        EXPECT_EQ(ParseNumber(pdo->GetCommEntry(1)->GetValue()), c.expected);
        // A PDO counts as connected exactly when bit 31 of the stored COB-ID is clear.
        EXPECT_EQ(pdo->IsConnected(), (c.expected & 0x80000000u) == 0);
    }
}

TEST(PdoConstruction, NodeRelativeCobIdReadsNotValidUntilConnected)
{
    CCanDevice device;
    device.SetNodeId(5);
    CCanPdo* pdo = AddPdo(device, {0, 1, "$NODEID+0x180"});
    EXPECT_EQ(pdo->GetCommEntry(1)->GetValue(), "$NODEID+0x180");  // not empty: left as written
    // The value is still resolved against node 5 to 0x185, and reading with bit 31 set marks the
    // PDO as not connected.
    EXPECT_EQ(pdo->GetCobId(), 0x80000185u);
    EXPECT_FALSE(pdo->IsConnected());

    PdoConnectRequest request;
    request.cobId = 0x80000185u;  // bit 31 is cleared in the request itself
    request.transmissionType = 254;
    request.inhibitTime = 10;
    request.eventTimer = 500;
    request.pdos = {pdo};
    pdo->ApplyConnection(request);
    EXPECT_EQ(request.cobId, 0x185u);
    // The entry is rewritten as a plain decimal number: 0x185 is 389, and the "$NODEID" form is
    // gone.
    EXPECT_EQ(pdo->GetCommEntry(1)->GetValue(), "389");
    EXPECT_TRUE(pdo->IsConnected());
    EXPECT_EQ(pdo->GetTransmissionType(), 254);
    EXPECT_EQ(pdo->GetInhibitTime(), 10);
    EXPECT_EQ(pdo->GetEventTimer(), 500);
}

TEST(PdoConstruction, ZeroMappingEntriesAreDroppedWithoutLeavingAGap)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k8a, 0, k16a, 0});
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k8a, k16a}));
    // GetMappingSubNumber counts sub 0 as well: the two remaining entries give 3.
    EXPECT_EQ(pdo->GetMappingSubNumber(), 3);
    // The byte map gives each payload byte the number of the entry that fills it: k8a fills byte 0
    // and k16a bytes 1 and 2.
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 2, 2, 0, 0, 0, 0, 0}));
}

TEST(PdoQueries, AbsentEntriesGiveZero)
{
    CCanDevice device;
    // A PDO built by hand without its records in the dictionary: every query that reads a record
    // falls back to 0, -1, false or null.
    CCanPdo pdo(&device, 3, 1);
    EXPECT_EQ(pdo.GetCommIndex(), 0);
    EXPECT_EQ(pdo.GetCobId(), 0u);
    EXPECT_FALSE(pdo.IsConnected());
    EXPECT_EQ(pdo.GetCobIdAccess(), -1);
    EXPECT_EQ(pdo.GetMappingSubNumber(), 0);
    EXPECT_FALSE(pdo.IsMappingWritable());
    EXPECT_EQ(pdo.GetMappedObject(1), nullptr);
    EXPECT_EQ(pdo.GetPartnerNodeId(), 0);
}

TEST(PdoQueries, CobIdBitsLimitsAndPositions)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k16a, k8a, k32a});
    CObjDictNode* cobId = pdo->GetCommEntry(1);
    cobId->SetValue("0x40000190");
    cobId->SetDefaultValue("$NODEID+0x40000180");
    cobId->SetLowLimit("0x40000181");
    cobId->SetHighLimit("$NODEID+0x1F0");
    EXPECT_EQ(pdo->GetRawCobId(), 0x40000190u);
    // GetCobId drops the high flag bits of the raw value 0x40000190, leaving the identifier 0x190.
    EXPECT_EQ(pdo->GetCobId(), 0x190u);
    EXPECT_TRUE(pdo->IsConnected());
    EXPECT_EQ(pdo->GetDefaultRtrFlag(), 0x40000000u);
    EXPECT_EQ(pdo->GetCobIdLowLimit(), 0x181u);
    // The limits resolve "$NODEID" against node 5: the low limit becomes 0x181 without its bit 30,
    // and the high limit 0x1F0 + 5 comes back with bit 31 set as 0x800001F5.
    EXPECT_EQ(pdo->GetCobIdHighLimit(), 0x800001F5u);
    EXPECT_TRUE(pdo->IsTransmitPdo());
    EXPECT_EQ(pdo->GetCommIndex(), 0x1802);
    // 16 + 8 + 32 = 56 bits for k16a, k8a and k32a.
    EXPECT_EQ(pdo->GetMappedBits(), 56u);
    EXPECT_EQ(pdo->GetFirstMappedIndexClass(), 1);  // 0x6401: analogue inputs
    // Bits of entries 1..i with i.
    EXPECT_EQ(pdo->FindMappingPosition(d.device.FindNode(0x6000, 1)), (24u << 16) | 2u);
    EXPECT_EQ(pdo->FindMappingPosition(d.device.FindNode(0x2000, 1)), (56u << 16) | 3u);
    // An object this PDO does not map gives 0.
    EXPECT_EQ(pdo->FindMappingPosition(d.device.FindNode(0x2000, 2)), 0u);
}

TEST(PdoMapping, SixtyFourBitsAtMostAndSilentlyRefused)
{
    ScriptedMessageBox boxes;
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k32a, k16a});
    // k32a and k16a already take 48 bits; each 8-bit object adds 8 until 64 is reached.
    EXPECT_TRUE(pdo->AddMapping(0x60000001));  // 48 + 8
    EXPECT_TRUE(pdo->AddMapping(0x60000002));  // 56 + 8 = 64
    EXPECT_FALSE(pdo->AddMapping(0x60000001)); // 64 + 8
    EXPECT_FALSE(pdo->AddMapping(0x60000009)); // no such object
    // Refusals raise no message box, so callers get only false back.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k32a, k16a, k8a, k8b}));
    const CObjDictNode* added = pdo->GetMappingEntry(4);
    ASSERT_NE(added, nullptr);
    // Entries created by AddMapping carry this name and type UNSIGNED32, unlike those made by
    // SetMappingValue or Restore.
    EXPECT_EQ(added->GetParameterName(), "PDO Mapping param");
    EXPECT_EQ(added->GetDataType(), DT_UNSIGNED32);
    EXPECT_EQ(pdo->GetMappingSubNumber(), 5);
    EXPECT_EQ(pdo->GetMappedBits(), 64u);
}

TEST(PdoMapping, NoMappingRecordTakesNoObject)
{
    MappingDevice d;
    PdoSpec spec{2, 1, "0x80000385"};
    spec.withMappingRecord = false;
    CCanPdo* pdo = AddPdo(d.device, spec);
    EXPECT_FALSE(pdo->AddMapping(0x60000001));
    // A refused mapping must not create the mapping record as a side effect.
    EXPECT_EQ(d.device.FindNode(0x1A02, 0), nullptr);
}

TEST(PdoMapping, RemovingAMiddleEntryMovesTheRestDown)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k16a, k8a, k32a});
    // Bytes 0-1 are entry 1 (16 bits), byte 2 entry 2 (8 bits), bytes 3-6 entry 3 (32 bits), byte
    // 7 free.
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 2, 3, 3, 3, 3, 0}));

    // Removing entry 2 shifts entry 3 down so no gap remains, and the sub count falls from 4 to 3.
    EXPECT_TRUE(pdo->RemoveMapping(2));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k16a, k32a}));
    EXPECT_EQ(pdo->GetMappingSubNumber(), 3);
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 2, 2, 2, 2, 0, 0}));

    // The next mapping goes after the others instead of over one of them.
    EXPECT_TRUE(pdo->AddMapping(0x60000002));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k16a, k32a, k8b}));
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 2, 2, 2, 2, 3, 0}));
}

TEST(PdoMapping, ReadOnlyEntriesStay)
{
    MappingDevice d;
    // The mapping entries are created with read-only access, which RemoveMapping refuses.
    CCanPdo* pdo = d.Pdo(1, {k16a, k8a}, ACCESS_RO);
    EXPECT_TRUE(pdo->IsMappingEntryReadOnly(1));
    EXPECT_FALSE(pdo->RemoveMapping(1));
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k16a, k8a}));
}

TEST(PdoMapping, SetMappingValueCreatesTheEntryAndTheByteMapFollows)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(0, {k16a});
    // Writing past the last entry creates it, with its own name and a PDO-mapping flag of 0.
    pdo->SetMappingValue(2, k32a);
    const CObjDictNode* created = pdo->GetMappingEntry(2);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetParameterName(), "Mapping parameter");
    EXPECT_EQ(created->GetPDOMapping(), 0u);
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 2, 2, 2, 2, 0, 0}));
    pdo->SetMappingValue(1, k8a);
    // Entry 1 shrinks from 16 to 8 bits, so entry 2's four bytes move forward to bytes 1..4.
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 2, 2, 2, 2, 0, 0, 0}));
}

TEST(PdoMapping, AnOverlongMappingMarksEightBytesOnly)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k32a, k32b, k32c});
    EXPECT_EQ(pdo->GetMappedBits(), 96u);
    // 96 bits are counted in full, but only the first two 32-bit entries fit into the eight bytes
    // marked.
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(PdoValidate, MessagesWithTheirPlaceholders)
{
    // Most messages end with the communication record's key 0x18020000 and the product name read
    // from pins.eds.
    const std::string tail = " 0x18020000 Pin device";
    struct Case {
        const char* name;
        std::vector<DWORD> mapping;
        int eraseEntry;  // taken out of the dictionary, the record's count kept
        BOOL valid;
        std::string text;
    };
    // Each case gets a fresh device and message box recorder, so one box per failing case can be
    // checked in isolation.
    const std::vector<Case> cases = {
        {"valid", {k16a, k32a}, 0, TRUE, ""},
        {"entry missing", {k16a, k32a}, 2, FALSE, "Sub num incorrect" + tail},
        {"object missing before one present", {0x21000108, k8a}, 0, FALSE,
         "Gap between comm objects not allowed PDO 0x18020000 device Pin device"},
        {"object missing at the end", {k8a, 0x21000108}, 0, FALSE, "Sub num incorrect" + tail},
        {"length differs from the object", {0x60000110}, 0, FALSE, "Map info not correspond with real object" + tail},
        {"same object twice", {k8a, k16a, k8a}, 0, FALSE,
         "Can not create PDO with duplicate objects.\n PDO 0x18020000 device Pin device"},
        {"exactly 64 bits", {k32a, k32b}, 0, TRUE, ""},
        {"above 64 bits", {k32a, k32b, k8a}, 0, FALSE, "PDO length more then 64 bits" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappingDevice d;
        CCanPdo* pdo = d.Pdo(1, c.mapping);
        if (c.eraseEntry) d.device.EraseNode(MakeObjDictKey(0x1A02, static_cast<WORD>(c.eraseEntry)), TRUE);
        ScriptedMessageBox boxes;
        EXPECT_EQ(pdo->Validate(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.text);
            EXPECT_EQ(boxes.shown[0].style, kExclamation);
        }
    }
}

TEST(PdoValidate, MissingReferences)
{
    ScriptedMessageBox boxes;
    CCanPdo orphan(nullptr, 0, 1);
    EXPECT_FALSE(orphan.Validate());
    CCanDevice device;
    CCanPdo noComm(&device, 0, 1);
    EXPECT_FALSE(noComm.Validate());
    PdoSpec spec{0, 1, "0x80000185"};
    spec.withMappingRecord = false;
    EXPECT_FALSE(AddPdo(device, spec)->Validate());
    // Each missing reference gives its own box, checked in the order device, communication record,
    // mapping record.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Incorrect device reference");
    EXPECT_EQ(boxes.shown[1].text, "Incorrect comm node reference");
    EXPECT_EQ(boxes.shown[2].text, "Incorrect mapnode reference");
}

TEST(PdoRestore, PutsBackWhatTheBackupHeld)
{
    struct Case {
        const char* name;
        std::vector<DWORD> before;         // mapping at backup time
        std::vector<DWORD> after;          // mapping written since (0: entry removed)
        std::vector<DWORD> restored;
    };
    const Case cases[] = {
        {"value changed", {k16a, k8a}, {k16a, k8b}, {k16a, k8a}},
        {"entry added since", {k16a, k8a}, {k16a, k8a, k32a}, {k16a, k8a}},
        {"entry removed since", {k16a, k8a, k32a}, {k16a, k8a}, {k16a, k8a, k32a}},
        {"all replaced", {k8a}, {k32a, k32b}, {k8a}},
        {"nothing mapped before", {}, {k16a}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappingDevice d;
        CCanPdo* pdo = d.Pdo(1, c.before);
        pdo->Backup();
        // Writes the after values over entries 1..n and removes every entry beyond them, up to
        // entry 8, that still exists.
        for (size_t i = 0; i < 8; ++i) {
            const int entry = static_cast<int>(i) + 1;
            if (i < c.after.size()) {
                pdo->SetMappingValue(entry, c.after[i]);
            } else if (pdo->GetMappingEntry(static_cast<WORD>(entry)) != nullptr) {
                d.device.RemoveNode(MakeObjDictKey(0x1A02, static_cast<WORD>(entry)), TRUE);
            }
        }
        ScriptedMessageBox boxes;
        EXPECT_EQ(pdo->Restore(), 1);
        EXPECT_EQ(MappingValues(*pdo), c.restored);
        EXPECT_TRUE(boxes.shown.empty());
        // A second Restore returns 0 because the first one used the backup up.
        EXPECT_EQ(pdo->Restore(), 0);  // the backup is used up
    }
}

TEST(PdoRestore, CreatedEntriesAreNamedAndReadOnlyOnesReported)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k16a, k8a});
    pdo->Backup();
    d.device.RemoveNode(MakeObjDictKey(0x1A02, 2), TRUE);
    ASSERT_EQ(pdo->Restore(), 1);
    // An entry Restore has to create gets yet another name, "PDO Mapping parameter".
    EXPECT_EQ(pdo->GetMappingEntry(2)->GetParameterName(), "PDO Mapping parameter");

    MappingDevice r;
    CCanPdo* fixed = r.Pdo(1, {k16a, k8a}, ACCESS_RO);
    fixed->Backup();
    fixed->GetMappingEntry(2)->SetValue("0x60000208");
    ScriptedMessageBox boxes;
    // A read-only entry is still counted as restored (1), but it keeps its changed value k8b and a
    // plain MB_OK box reports it.
    EXPECT_EQ(fixed->Restore(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Can not restore ReadOnly PDO");
    EXPECT_EQ(boxes.shown[0].style, MB_OK);
    EXPECT_EQ(fixed->GetMappingValue(2), k8b);
}

TEST(PdoRestore, CommunicationParametersComeBackWhole)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k16a});
    // Bits 31 and 30 set: not valid and no RTR.
    pdo->GetCommEntry(1)->SetValue("0xC0000190");  // not valid, no RTR
    pdo->Backup();
    PdoConnectRequest request;
    request.cobId = 0x191;
    request.transmissionType = 1;
    request.inhibitTime = 7;
    request.eventTimer = 9;
    request.pdos = {pdo};
    pdo->ApplyConnection(request);
    ASSERT_TRUE(pdo->IsConnected());
    ASSERT_EQ(pdo->Restore(), 1);
    EXPECT_EQ(pdo->GetRawCobId(), 0xC0000190u);
    // Restore returns the communication parameters of the backup, including the transmission type
    // 255 and timers 0 that the connection changed.
    EXPECT_EQ(pdo->GetTransmissionType(), 255);
    EXPECT_EQ(pdo->GetInhibitTime(), 0);
    EXPECT_EQ(pdo->GetEventTimer(), 0);
}

TEST(PdoConnection, PartnersFollowTheRequestAndLeaveWithADeletedPdo)
{
    Network net;
    CCanDevice* a = net.AddEmpty(1);
    CCanDevice* b = net.AddEmpty(2);
    CCanPdo* tx = AddPdo(*a, {0, 1, "0x80000181"});
    CCanPdo* rx = AddPdo(*b, {0, 0, "0x80000202"});
    PdoConnectRequest request;
    request.cobId = 0x181;
    // The null slot in the request is passed over, and only the two PDOs become partners.
    request.pdos = {tx, nullptr, rx};
    tx->ApplyConnection(request);
    rx->ApplyConnection(request);
    std::list<CCanPdo*> partners;
    rx->GetPartners(partners);
    // A PDO's partner list holds itself as well as the other side; GetPartners replaces what the
    // list held, as the reuse below relies on.
    EXPECT_EQ(partners, (std::list<CCanPdo*>{tx, rx}));
    EXPECT_EQ(rx->GetPartnerNodeId(), 1);
    // The partner node of each side is the node of the other device: 1 for rx and 2 for tx.
    EXPECT_EQ(tx->GetPartnerNodeId(), 2);
    EXPECT_TRUE(tx->HasPartnerOnDevice(b));
    EXPECT_FALSE(tx->HasPartnerOnDevice(nullptr));

    // The receiving device's PDO is made again (as a new import does): the
    // old one leaves the transmit PDO's partners.
    b->AddPdo(b, MakePdoKey(0x1400, 0), 0, 0);
    tx->GetPartners(partners);
    EXPECT_EQ(partners, (std::list<CCanPdo*>{tx}));
    EXPECT_EQ(tx->GetPartnerNodeId(), 0);
}

TEST(PdoConnection, RelinkFindsEqualValidCobIdsAcrossTheNetwork)
{
    Network net;
    CCanDevice* a = net.AddEmpty(1);
    CCanDevice* b = net.AddEmpty(2);
    CCanDevice* c = net.AddEmpty(3);
    CCanPdo* rxB = AddPdo(*b, {0, 0, "0x190"});
    // "400" is decimal for 0x190, so this transmit PDO matches the two receive ones.
    CCanPdo* txA = AddPdo(*a, {0, 1, "400"});
    CCanPdo* rxC = AddPdo(*c, {1, 0, "0x190"});
    CCanPdo* idleA = AddPdo(*a, {1, 1, "0x80000190"});
    CCanPdo* idleC = AddPdo(*c, {0, 0, "0x80000190"});
    for (CCanDevice* device : {a, b, c}) device->RelinkPdoPartners();
    std::list<CCanPdo*> partners;
    rxB->GetPartners(partners);
    // Relinking joins PDOs with equal connected COB-IDs on all three devices into one group.
    EXPECT_EQ(partners, (std::list<CCanPdo*>{txA, rxB, rxC}));
    EXPECT_EQ(rxB->GetPartnerNodeId(), 1);
    // An unused 11-bit identifier links nothing.
    idleA->GetPartners(partners);
    EXPECT_TRUE(partners.empty());
    idleC->GetPartners(partners);
    EXPECT_TRUE(partners.empty());
}

TEST(PdoConnection, DisconnectAnnouncesOnlyWhatWasConnected)
{
    MappingDevice d;
    CCanPdo* pdo = d.Pdo(1, {k16a});
    PdoConnectRequest request;
    request.cobId = 0x190;
    request.pdos = {pdo};
    pdo->ApplyConnection(request);

    RecordingAppEvents events;
    pdo->Disconnect();
    EXPECT_FALSE(pdo->IsConnected());
    // Disconnecting sets bit 31 and keeps the identifier, 0x190 becoming 0x80000190.
    EXPECT_EQ(pdo->GetRawCobId(), 0x80000190u);
    // A real disconnection posts the connection message with wParam 0 and lParam the PDO, followed
    // by two update hints.
    ASSERT_EQ(events.events.size(), 3u);
    EXPECT_TRUE(events.events[0].IsMessage(WM_PDO_CONNECTION_CHANGED));
    EXPECT_EQ(events.events[0].wParam, 0u);
    EXPECT_EQ(events.events[0].lParam, reinterpret_cast<std::intptr_t>(pdo));
    EXPECT_TRUE(events.events[1].IsHint(HINT_PDO_CONNECTION_CHANGED));
    EXPECT_EQ(events.events[1].object, pdo);
    EXPECT_TRUE(events.events[2].IsHint(HINT_PDO_CONNECTION_CHANGED));
    std::list<CCanPdo*> partners;
    pdo->GetPartners(partners);
    EXPECT_TRUE(partners.empty());
    // Ordinary mapped objects and their bytes stay after disconnecting.
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k16a}));
    EXPECT_EQ(ByteMap(*pdo), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));

    events.Clear();
    pdo->Disconnect();
    ASSERT_EQ(events.events.size(), 1u);
    // Disconnecting a PDO that is not connected sends only the update hint, no connection message.
    EXPECT_TRUE(events.events[0].IsHint(HINT_PDO_CONNECTION_CHANGED));
}

TEST(PdoConnection, DisconnectDropsOnlyNetworkVariableMappings)
{
    MappingDevice d;
    AddObject(d.device, 0x2100, 1, "NV_speed", DT_UNSIGNED16, ACCESS_RO);
    AddObject(d.device, 0x2100, 2, "NV_state", DT_UNSIGNED8, ACCESS_RO);
    CCanPdo* pdo = d.Pdo(1, {0x21000110, k8a, 0x21000208, k16a});
    PdoConnectRequest request;
    request.cobId = 0x190;
    request.pdos = {pdo};
    pdo->ApplyConnection(request);
    pdo->Disconnect();
    // Both 0x2100 entries are dropped and the two others move down to entries 1 and 2, three subs
    // in all.
    EXPECT_EQ(MappingValues(*pdo), (std::vector<DWORD>{k8a, k16a}));
    EXPECT_EQ(pdo->GetMappingSubNumber(), 3);
    // The variables themselves stay: this device has no dynamic channels.
    EXPECT_NE(d.device.FindNode(0x2100, 1), nullptr);
}

}  // namespace
