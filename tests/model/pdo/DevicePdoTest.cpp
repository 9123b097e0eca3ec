// The device's PDO services: pins, free PDOs and COB-IDs, mapping words,
// network variables and their process image, the EDS description and the
// link to the group.
#include <gtest/gtest.h>

#include <map>

#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "DiagramLink.h"
#include "PdoConnectRequest.h"
#include "PdoTestDevice.h"
#include "RecordingAppEvents.h"
#include "ScriptedMessageBox.h"

using namespace pdotest;

namespace {

// Connects a single PDO with only a COB-ID set; the request's other fields keep whatever
// PdoConnectRequest defaults to.
void Connect(CCanPdo* pdo, DWORD cobId)
{
    PdoConnectRequest request;
    request.cobId = cobId;
    request.pdos = {pdo};
    pdo->ApplyConnection(request);
}

// Turns pins into (text, object) pairs so whole lists compare with one EXPECT_EQ;
// decltype(Pins({})) below is just that vector type.
std::vector<std::pair<std::string, const CObjDictNode*>> Pins(const std::vector<PinEntry>& pins)
{
    std::vector<std::pair<std::string, const CObjDictNode*>> out;
    for (const PinEntry& pin : pins) out.emplace_back(pin.text, pin.value);
    return out;
}

TEST(DevicePins, ListsOfAFixtureDevice)
{
    auto device = LoadFixture("pins.eds", 4);
    const CObjDictNode* in1 = device->FindNode(0x6000, 1);
    const CObjDictNode* in2 = device->FindNode(0x6000, 2);
    const CObjDictNode* out1 = device->FindNode(0x6200, 1);
    ASSERT_TRUE(in1 && in2 && out1);

    const DevicePins& tx = device->GetTxPins();
    ASSERT_EQ(tx.GetPdoMap().size(), 2u);
    auto it = tx.GetPdoMap().begin();
    EXPECT_EQ(it->first.text, "0x1800");
    EXPECT_EQ(it->first.value, nullptr);
    // The transmit map is keyed by communication index text with no object, and each key holds the
    // pins that PDO carries, here 0x6000 sub 1 for 0x1800.
    EXPECT_EQ(Pins(it->second), (decltype(Pins({})){{"0x6000,01", in1}}));
    ++it;
    EXPECT_EQ(it->first.text, "0x1801");
    EXPECT_EQ(Pins(it->second), (decltype(Pins({})){{"0x6000,02", in2}}));
    // 0x1001 may be mapped too, but lies below the transmit PDOs.
    EXPECT_EQ(Pins(tx.GetMappableList()), (decltype(Pins({})){{"0x6200,01", out1}}));

    const DevicePins& rx = device->GetRxPins();
    ASSERT_EQ(rx.GetPdoMap().size(), 1u);
    EXPECT_EQ(rx.GetPdoMap().begin()->first.text, "0x1400");
    // A receive PDO that maps nothing still shows one pin, blank and without an object.
    EXPECT_EQ(Pins(rx.GetPdoMap().begin()->second), (decltype(Pins({})){{"", nullptr}}));
    EXPECT_EQ(Pins(rx.GetMappableList()), (decltype(Pins({})){{"0x6200,01", out1}}));

    // Mapping the output into the receive PDO moves it from the mappable list.
    ASSERT_TRUE(device->FindPdo(0x1400, 0)->AddMapping(0x62000001));
    // The pin lists change only once UpdateRxPins runs; AddMapping alone does not refresh them.
    device->UpdateRxPins();
    EXPECT_EQ(Pins(rx.GetPdoMap().begin()->second), (decltype(Pins({})){{"0x6200,01", out1}}));
    EXPECT_TRUE(rx.GetMappableList().empty());
}

TEST(PdoHolder, KeysDirectionsAndReplacement)
{
    auto device = LoadFixture("pins.eds", 4);
    std::vector<CCanPdo*> pdos;
    EXPECT_TRUE(device->GetPdos(pdos, 1, TRUE));
    ASSERT_EQ(pdos.size(), 2u);
    EXPECT_EQ(pdos[0]->GetCommIndex(), 0x1800);
    EXPECT_EQ(pdos[1]->GetCommIndex(), 0x1801);
    EXPECT_TRUE(device->GetPdos(pdos, 0, FALSE));
    EXPECT_EQ(pdos.size(), 3u);
    EXPECT_FALSE(device->GetPdos(pdos, 2, TRUE));
    // Key 0x11801 carries the direction above the communication index 0x1801, which is why it
    // finds the same PDO as FindPdo(0x1801, 1).
    EXPECT_EQ(device->FindPdo(0x1801, 1), device->FindPdoByKey(0x11801));
    EXPECT_EQ(device->FindPdo(0x1801, 0), nullptr);
    EXPECT_EQ(device->FindPdoByKey(0x11801)->GetPartnerNodeId(), 0);

    // Adding a PDO under a key already held replaces the old one: the count stays 3 and the key
    // finds the new object.
    CCanPdo* replaced = device->AddPdo(device.get(), 0x11801, 1, 1);
    EXPECT_EQ(device->FindPdoByKey(0x11801), replaced);
    EXPECT_EQ(device->GetPdoCount(), 3u);
    EXPECT_FALSE(device->HasConnectedPdo());
    Connect(replaced, 0x281);
    EXPECT_TRUE(device->HasConnectedPdo());
}

TEST(DevicePdoServices, FindFreePdoPrefersOneThatMapsNothing)
{
    CCanDevice device;
    device.SetNodeId(9);
    AddObject(device, 0x6000, 1, "Input", DT_UNSIGNED8, ACCESS_RO);
    CCanPdo* connected = AddPdo(device, {0, 1, "0x189", ACCESS_RW, {0x60000108}});
    CCanPdo* used = AddPdo(device, {1, 1, "0x80000289", ACCESS_RW, {0x60000108}});
    ASSERT_TRUE(connected->IsConnected());
    // The connected PDO, whose COB-ID 0x189 has bit 31 clear, is never offered; of the rest, one
    // that already maps an object is taken only while nothing better exists.
    EXPECT_EQ(device.FindFreePdo(1), used);
    CCanPdo* empty = AddPdo(device, {2, 1, "0x80000389"});
    // Once a PDO that maps nothing exists it wins over the one that maps an object.
    EXPECT_EQ(device.FindFreePdo(1), empty);
    EXPECT_EQ(device.FindFreePdo(0), nullptr);
    // FindUnconnectedPdo does not share that preference: it still returns used, not empty.
    EXPECT_EQ(device.FindUnconnectedPdo(1), used);
    Connect(used, 0x289);
    Connect(empty, 0x389);
    EXPECT_EQ(device.FindFreePdo(1), nullptr);
    EXPECT_EQ(device.FindUnconnectedPdo(1), nullptr);
}

TEST(DevicePdoServices, FindFreePdoSkipsAStaticMapping)
{
    auto device = LoadFixture("pins.eds", 4);
    // 0x1801's mapping record is read-only; 0x1800 already maps an object.
    EXPECT_FALSE(device->FindPdo(0x1801, 1)->IsMappingWritable());
    // 0x1800 is returned although it maps an object, because 0x1801's read-only mapping rules that
    // PDO out.
    EXPECT_EQ(device->FindFreePdo(1), device->FindPdo(0x1800, 1));
    EXPECT_EQ(device->FindFreePdo(0), device->FindPdo(0x1400, 0));
}

TEST(DevicePdoServices, CobIdsBoundsAndMappingWords)
{
    CCanDevice device;
    device.SetNodeId(5);
    AddObject(device, 0x6401, 1, "Analog", DT_INTEGER16, ACCESS_RO);
    AddPdo(device, {0, 1, "0x40000185"});
    AddPdo(device, {1, 1, "0x80000186"});
    AddPdo(device, {0, 0, "0x205"});
    EXPECT_FALSE(device.IsCobIdFree(0x185));
    EXPECT_FALSE(device.IsCobIdFree(0x20000185));  // only the low 16 bits are compared
    EXPECT_FALSE(device.IsCobIdFree(0x205));
    // A COB-ID with bit 31 set belongs to a PDO that is not connected, so it does not occupy the
    // identifier.
    EXPECT_TRUE(device.IsCobIdFree(0x186));        // that PDO is not connected
    EXPECT_EQ(device.GetPdoIndexBound(1), 0x1803);
    EXPECT_EQ(device.GetPdoIndexBound(0), 0x1403);
    // The mapping word is index, sub-index and bit length: 0x6401 sub 1 is INTEGER16, so 0x6401 <<
    // 16 | 1 << 8 | 16 = 0x64010110; an object that does not exist gives 0.
    EXPECT_EQ(device.MakeMappingEntry(0x6401, 1), 0x64010110u);
    EXPECT_EQ(device.MakeMappingEntry(0x6401, 2), 0u);
}

TEST(DevicePdoServices, EdsInfo)
{
    auto device = LoadFixture("pins.eds", 4);
    device->SetPictureFile("/pictures/pin.png");
    __eds_info__ info = device->GetEdsInfo();
    EXPECT_EQ(info.edsPath, Fixture("pins.eds"));
    EXPECT_EQ(info.vendorName, "Fixture Works");
    EXPECT_EQ(info.productName, "Pin device");
    EXPECT_EQ(info.productNumber, "R7");
    EXPECT_EQ(info.revision, "3");
    EXPECT_EQ(info.description, "PDO pin fixture");
    EXPECT_EQ(info.bitmapPath, "/pictures/pin.png");
    EXPECT_EQ(info.comment, "");
    __eds_info__ copy = info;
    // __eds_info__ copies by value: clearing the copy leaves the original's fields as they were.
    copy.Empty();
    EXPECT_EQ(copy.vendorName, "");
    EXPECT_EQ(info.vendorName, "Fixture Works");
}

TEST(NetworkVariables, LandInTheirSegmentOrACompatibleOne)
{
    auto device = LoadFixture("netvars.eds", 6);
    struct Case {
        const char* name;
        int type;
        int access;
        ObjDictKey expected;
        int dataType;  // of the entry made
    };
    // Each case adds one more variable to the same device, so later cases see the entries earlier
    // ones made, such as "next in the same segment" landing on sub 2.
    const Case cases[] = {
        {"own segment", DT_UNSIGNED8, ACCESS_RWW, 0xA4C00001, DT_UNSIGNED8},
        {"next in the same segment", DT_UNSIGNED8, ACCESS_RWW, 0xA4C00002, DT_UNSIGNED8},
        {"same size and writability", DT_INTEGER16, ACCESS_RWW, 0xA5800001, DT_UNSIGNED16},
        {"first compatible in key order", DT_INTEGER8, ACCESS_RO, 0xA0400001, DT_UNSIGNED8},
        {"REAL32 does not share with integers", DT_REAL32, ACCESS_RO, 0, 0},
        {"no writable 32-bit segment", DT_UNSIGNED32, ACCESS_RWW, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjDictKey key = device->AddNetworkVariable(c.type, c.access, "v");
        EXPECT_EQ(key, c.expected);
        // A key of 0 means no segment took the variable, and there is no entry to inspect.
        if (key == 0) continue;
        const CObjDictNode* entry = device->FindNodeByKey(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetParameterName(), "NV_v");
        EXPECT_EQ(entry->GetDataType(), c.dataType);
        EXPECT_TRUE(entry->IsNetVar());
        EXPECT_NE(entry->GetPDOMapping(), 0u);
        const CObjDictNode* root = device->FindNode(KeyIndex(key), 0);
        EXPECT_EQ(root->GetParameterName(), "NetVarArray");
        EXPECT_EQ(root->GetObjectType(), OBJ_ARRAY);
    }
    std::map<WORD, CCanNetworkVar*> vars;
    vars[1] = nullptr;
    // The seeded key 1 is gone afterwards, so GetNetworkVars does not add to what the map held
    // before; five variables remain.
    device->GetNetworkVars(vars);
    EXPECT_EQ(vars.size(), 5u);
    EXPECT_EQ(vars.count(1), 0u);
}

// A device with dynamic channels whose receive PDO carries variables.
struct ImageDevice {
    // Members initialise in declaration order, so the device is loaded before rx and tx look up
    // their PDOs in it.
    std::unique_ptr<CCanDevice> device = LoadFixture("netvars.eds", 6);
    CCanPdo* rx = device->FindPdo(0x1400, 0);
    CCanPdo* tx = device->FindPdo(0x1800, 1);

    void MapNew(CCanPdo* pdo, int type, int access, const std::string& name)
    {
        const ObjDictKey key = device->AddNetworkVariable(type, access, name);
        ASSERT_NE(key, 0u);
        ASSERT_TRUE(pdo->AddMapping(key));
    }
    std::string Name(WORD index, WORD sub) const
    {
        const CObjDictNode* entry = device->FindNode(index, sub);
        return entry ? entry->GetParameterName() : "(none)";
    }
    std::vector<std::string> MappingTexts(const CCanPdo* pdo) const
    {
        std::vector<std::string> texts;
        // Walks mapping entries from sub 1 until the first missing one, so a gap would cut the
        // list short.
        for (int i = 1; pdo->GetMappingEntry(static_cast<WORD>(i)); ++i)
            texts.push_back(pdo->GetMappingEntry(static_cast<WORD>(i))->GetValue());
        return texts;
    }
};

TEST(ProcessImage, ReceiveVariablesBySizeWithPlaceholders)
{
    ImageDevice d;
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "a");
    d.MapNew(d.rx, DT_UNSIGNED16, ACCESS_RWW, "w");
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "b");
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "c");
    Connect(d.rx, 0x206);

    // Connecting sorts each variable into an area by size: the three bytes fill 0xA4C0 subs 1..3
    // in mapping order, while the 16-bit w goes to 0xA580.
    EXPECT_EQ(d.Name(0xA4C0, 1), "NV_a");
    EXPECT_EQ(d.Name(0xA4C0, 2), "NV_b");
    EXPECT_EQ(d.Name(0xA4C0, 3), "NV_c");
    EXPECT_EQ(d.Name(0xA580, 3), "NV_w");
    // The 16-bit area gets placeholder entries named UnusedNV in front of w, typed UNSIGNED16 but
    // with access type -1.
    EXPECT_EQ(d.Name(0xA580, 1), "UnusedNV");
    EXPECT_EQ(d.Name(0xA580, 2), "UnusedNV");
    EXPECT_EQ(d.Name(0xA4C0, 4), "(none)");
    // The PDO's mapping words are rewritten to the new places in the same order, keeping each
    // length: w became 0xa5800310, sub 3 with 16 bits.
    EXPECT_EQ(d.MappingTexts(d.rx),
              (std::vector<std::string>{"0xa4c00108", "0xa5800310", "0xa4c00208", "0xa4c00308"}));

    const CObjDictNode* w = d.device->FindNode(0xA580, 3);
    EXPECT_EQ(w->GetDataType(), DT_UNSIGNED16);
    EXPECT_EQ(w->GetAccessType(), ACCESS_RWW);
    EXPECT_NE(w->GetPDOMapping(), 0u);
    const CObjDictNode* unused = d.device->FindNode(0xA580, 1);
    EXPECT_EQ(unused->GetDataType(), DT_UNSIGNED16);  // a segment starts there
    EXPECT_EQ(unused->GetAccessType(), -1);
    // Sub-index 0 of the byte area holds its count of variables, here the three bytes.
    EXPECT_EQ(d.device->FindNode(0xA4C0, 0)->GetValue(), "3");
    for (WORD root : {0xA4C0, 0xA580, 0xA680, 0xA8C0, 0xA040, 0xA100, 0xA200, 0xA440})
        EXPECT_EQ(d.Name(root, 0), "NetVarArray") << std::hex << root;
    EXPECT_EQ(d.device->FindNode(0xA680, 0)->GetDataType(), DT_UNSIGNED32);

    // A second rebuild lays out the same image.
    d.device->RebuildProcessImage();
    EXPECT_EQ(d.Name(0xA580, 3), "NV_w");
    EXPECT_EQ(d.Name(0xA580, 1), "UnusedNV");
    EXPECT_EQ(d.MappingTexts(d.rx),
              (std::vector<std::string>{"0xa4c00108", "0xa5800310", "0xa4c00208", "0xa4c00308"}));
}

TEST(ProcessImage, TransmitVariablesHaveTheirOwnAreas)
{
    ImageDevice d;
    d.MapNew(d.tx, DT_UNSIGNED32, ACCESS_RO, "total");
    d.MapNew(d.tx, DT_UNSIGNED8, ACCESS_RO, "x");
    d.MapNew(d.tx, DT_UNSIGNED8, ACCESS_RO, "y");
    Connect(d.tx, 0x186);
    EXPECT_EQ(d.Name(0xA040, 1), "NV_x");
    EXPECT_EQ(d.Name(0xA040, 2), "NV_y");
    // Transmit variables land in areas of their own, distinct from the receive ones above: bytes
    // at 0xA040, the 32-bit total at 0xA200 sub 2 behind an UnusedNV placeholder typed UNSIGNED32.
    EXPECT_EQ(d.Name(0xA200, 2), "NV_total");
    EXPECT_EQ(d.Name(0xA200, 1), "UnusedNV");
    EXPECT_EQ(d.device->FindNode(0xA200, 1)->GetDataType(), DT_UNSIGNED32);
    EXPECT_EQ(d.device->FindNode(0xA200, 2)->GetAccessType(), ACCESS_RO);
    // The mapping lists total first as it was added, only pointing to its new place 0xa2000220.
    EXPECT_EQ(d.MappingTexts(d.tx), (std::vector<std::string>{"0xa2000220", "0xa0400108", "0xa0400208"}));
}

TEST(ProcessImage, DisconnectLeavesNoMappingOfADeletedVariable)
{
    ImageDevice d;
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "a");
    ASSERT_TRUE(d.rx->AddMapping(0x62000001));  // an ordinary output between them
    d.MapNew(d.rx, DT_UNSIGNED16, ACCESS_RWW, "w");
    Connect(d.rx, 0x206);
    d.rx->Disconnect();

    // Of the three entries only the ordinary output stays, moved up to entry 1; AddMapping was
    // given the key 0x62000001 and stored the word 0x62000108 with the length filled in.
    EXPECT_EQ(d.MappingTexts(d.rx).size(), 1u);
    EXPECT_EQ(d.rx->GetMappingValue(1), 0x62000108u);
    // Every non-zero mapping word in all eight entries must still point to an object, so no word
    // is left naming a deleted variable.
    for (int i = 1; i <= 8; ++i) {
        if (d.rx->GetMappingValue(i) != 0) {
            EXPECT_NE(d.rx->GetMappedObject(i), nullptr) << i;
        }
    }
    for (const auto& [key, entry] : d.device->GetNodes())
        EXPECT_EQ(entry->GetParameterName().find("NV_"), std::string::npos) << std::hex << key;
    // With only one 8-bit object mapped, the byte map marks just byte 0.
    EXPECT_EQ(ByteMap(*d.rx), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ProcessImage, AVariableOfAnotherSizeStaysWhereItIs)
{
    ImageDevice d;
    AddObject(*d.device, 0xA0C0, 1, "Flag", DT_BOOLEAN, ACCESS_RWW);
    d.rx->SetMappingValue(1, 0xA0C00101);
    Connect(d.rx, 0x206);
    // A one-bit BOOLEAN entry is not moved into any area, and its mapping word 0xA0C00101 is left
    // as written.
    EXPECT_EQ(d.Name(0xA0C0, 1), "Flag");
    EXPECT_EQ(d.rx->GetMappingValue(1), 0xA0C00101u);
    // No entry at index 0 may appear, as it would if a mapping word without an object were taken
    // as a key.
    EXPECT_EQ(d.device->FindNode(0, 0), nullptr);
}

// A network variable as the device makes one: "NV_" + name under a
// "NetVarArray" object.
CObjDictNode* AddVariable(CCanDevice& device, WORD index, WORD sub, const std::string& name, int dataType)
{
    if (device.FindNode(index, 0) == nullptr) {
        auto* root = new CObjDictNode(index, 0, "NetVarArray", 0, OBJ_ARRAY, dataType, ACCESS_RW, 0, &device);
        root->SetNetVar(1);
        device.AddNode(root);
    }
    auto* entry = new CObjDictNode(index, sub, "NV_" + name, 0, OBJ_VAR, dataType, ACCESS_RWW, 1, &device);
    entry->SetNetVar(1);
    device.AddNode(entry);
    return device.FindNode(index, sub);
}

// Every mapping entry of every connected PDO names an object the device has.
void ExpectMappingsResolve(const CCanDevice& device)
{
    for (const auto& [key, pdo] : device.GetPdoMap()) {
        if (!pdo->IsConnected()) continue;
        for (int i = 1; pdo->GetMappingEntry(static_cast<WORD>(i)) != nullptr; ++i) {
            EXPECT_NE(pdo->GetMappingValue(i), 0u) << std::hex << pdo->GetCommIndex() << " entry " << i;
            EXPECT_NE(pdo->GetMappedObject(i), nullptr) << std::hex << pdo->GetCommIndex() << " entry " << i;
        }
    }
}

TEST(ProcessImage, AOneBitVariableKeepsItsObject)
{
    ImageDevice d;
    // The one-bit variable is made as the device makes variables, so it counts as a network
    // variable and not as an ordinary object.
    AddVariable(*d.device, 0xA080, 1, "flag", DT_BOOLEAN);
    ASSERT_TRUE(d.rx->AddMapping(0xA0800001));
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "a");
    Connect(d.rx, 0x206);
    EXPECT_EQ(d.Name(0xA080, 1), "NV_flag");
    // After connecting, the flag keeps index 0xA080 and its one-bit word while the byte a is
    // placed at 0xA4C0.
    EXPECT_EQ(d.MappingTexts(d.rx), (std::vector<std::string>{"0xa0800101", "0xa4c00108"}));
    ExpectMappingsResolve(*d.device);

    d.device->RebuildProcessImage();
    EXPECT_EQ(d.Name(0xA080, 1), "NV_flag");
    ExpectMappingsResolve(*d.device);

    // It leaves with the connection like every other variable.
    d.rx->Disconnect();
    // Disconnecting deletes the flag and a alike, so the PDO is left with no mapping entry at all.
    EXPECT_EQ(d.Name(0xA080, 1), "(none)");
    EXPECT_EQ(d.rx->GetMappingEntry(1), nullptr);
}

TEST(ProcessImage, AnImageBeyondTheLastSubIndexLosesNothing)
{
    // Thirty-two receive PDOs of eight byte-sized variables each: 256 bytes,
    // two more than one object's sub-indexes hold.
    ImageDevice d;
    std::vector<CCanPdo*> pdos = {d.rx};
    // PDOs 1..31 are receive PDOs added as not valid, so each is connected in turn by
    // mapAndConnect.
    for (int n = 1; n < 32; ++n) pdos.push_back(AddPdo(*d.device, {n, 0, "0x80000000"}));
    // Each PDO's variables are made just before it is connected, as the
    // connection does it.
    auto mapAndConnect = [&](int n) {
        for (int i = 0; i < 8; ++i) {
            const WORD sub = static_cast<WORD>(1 + i);
            // Every round stages its eight variables in subs 1..8 of 0xA4C1, which connecting
            // empties again by moving them into the byte area.
            AddVariable(*d.device, 0xA4C1, sub, std::to_string(n) + "_" + std::to_string(i), DT_UNSIGNED8);
            // Builds the 8-bit mapping word for each staged sub: sub 3 gives 0xA4C10008 | 3 << 8 =
            // 0xA4C10308.
            pdos[static_cast<size_t>(n)]->SetMappingValue(i + 1, 0xA4C10008u | (static_cast<DWORD>(sub) << 8));
        }
        Connect(pdos[static_cast<size_t>(n)], 0x300u + static_cast<DWORD>(n));
    };
    for (int n = 0; n < 31; ++n) mapAndConnect(n);
    // 31 PDOs of 8 bytes fill 248 subs, and the last byte of PDO 30 sits at sub 248.
    ASSERT_EQ(d.Name(0xA4C0, 248), "NV_30_7");
    ExpectMappingsResolve(*d.device);

    // The 32nd PDO pushes the image to 256 bytes; the checks require that all its variables still
    // resolve by name and that the earlier ones stay put.
    mapAndConnect(31);
    ExpectMappingsResolve(*d.device);
    for (int i = 0; i < 8; ++i) {
        const CObjDictNode* object = pdos[31]->GetMappedObject(i + 1);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->GetParameterName(), "NV_31_" + std::to_string(i));
    }
    EXPECT_EQ(d.Name(0xA4C0, 248), "NV_30_7");
}

TEST(ProcessImage, DevicesWithoutDynamicChannelsKeepTheirEntries)
{
    CCanDevice device;
    device.SetNodeId(8);
    AddObject(device, 0xA4C0, 1, "Panel value", DT_UNSIGNED8, ACCESS_RWW);
    // A device built here without the netvars fixture has no dynamic channels, so its object at
    // 0xA4C0 is an ordinary entry.
    CCanPdo* rx = AddPdo(device, {0, 0, "0x80000208", ACCESS_RW, {0xA4C00108}});
    Connect(rx, 0x208);
    EXPECT_EQ(rx->GetMappingValue(1), 0xA4C00108u);
    EXPECT_EQ(device.FindNode(0xA4C0, 1)->GetParameterName(), "Panel value");
    // Connecting neither rewrites the mapping nor creates the 16-bit area at 0xA580.
    EXPECT_EQ(device.FindNode(0xA580, 0), nullptr);
    rx->Disconnect();
    EXPECT_EQ(rx->GetMappingValue(1), 0xA4C00108u);
    EXPECT_NE(device.FindNode(0xA4C0, 1), nullptr);
}

TEST(ProcessImage, RestoreRebuildsTheImage)
{
    ImageDevice d;
    d.MapNew(d.rx, DT_UNSIGNED16, ACCESS_RWW, "w");
    Connect(d.rx, 0x206);
    // Alone, w takes the first sub of the 16-bit area, with no placeholder in front of it.
    ASSERT_EQ(d.Name(0xA580, 1), "NV_w");
    d.rx->Backup();
    d.MapNew(d.rx, DT_UNSIGNED8, ACCESS_RWW, "late");
    // Restore brings back the mapping of the backup and rebuilds the image from it, so the
    // variable mapped after the backup is deleted as well.
    ASSERT_EQ(d.rx->Restore(), 1);
    EXPECT_EQ(d.MappingTexts(d.rx), (std::vector<std::string>{"0xa5800110"}));
    EXPECT_EQ(d.Name(0xA4C0, 1), "(none)");  // the unmapped variable is gone
}

TEST(DevicePdoServices, ModuleParameterEntriesOfOneModule)
{
    CCanDevice device;
    // Loads an EDS from the source tree whose parameter entry for modules is 0x3000, as the next
    // line requires.
    device.ReloadEds(std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/TARN_MBC8.eds");
    ASSERT_EQ(device.GetGsdInfo().PrmEntry, 0x3000);
    device.SetImportFlag(1);  // 0x3000's sub-index 0 is read-only
    CObjDictNode* prm1 = AddObject(device, 0x3000, 1, "Module 1 parameters", DT_UNSIGNED8);
    CObjDictNode* prm2 = AddObject(device, 0x3000, 2, "Module 1 more", DT_UNSIGNED8);
    CObjDictNode* other = AddObject(device, 0x3001, 1, "Elsewhere", DT_UNSIGNED8);
    device.SetImportFlag(0);
    ASSERT_TRUE(prm1 && prm2 && other);
    ModuleParamSet set;
    // The second entry has no pointer (as after a project was read): found by key.
    set.subExtParams.push_back({0x30000000, {{prm1->GetKey(), prm1}, {prm2->GetKey(), nullptr}, {other->GetKey(), other}}});
    device.GetModuleParams().push_back({0x00000001, set});
    device.GetModuleParams().push_back({0x00010002, ModuleParamSet{}});

    std::list<CObjDictNode*> nodes;
    device.CollectModulePrmNodes(0x00000001, nodes);
    // prm2 is found through its key although its pointer is null; other, though listed, lies at
    // 0x3001 and is not returned.
    EXPECT_EQ(nodes, (std::list<CObjDictNode*>{prm1, prm2}));
    nodes.clear();
    device.CollectModulePrmNodes(0x00010002, nodes);
    // A module whose parameter set is empty gives no entries and leaves the list empty.
    EXPECT_TRUE(nodes.empty());

    EXPECT_FALSE(device.HasModifiedModulePrms(0x00000001));
    other->SetModified(1);
    // Only entries that CollectModulePrmNodes would return count, so changing other, at 0x3001,
    // leaves the answer false.
    EXPECT_FALSE(device.HasModifiedModulePrms(0x00000001));
    prm2->SetModified(1);
    EXPECT_TRUE(device.HasModifiedModulePrms(0x00000001));
}

// Records which PDOs the network model is asked to take out of their
// connections.
struct DisconnectRecorder {
    std::vector<CCanPdo*> asked;
    int answer = 1;
    // Stands in for the network model: notes each PDO, disconnects it so DisconnectAll sees
    // progress, and returns answer as the model's verdict.
    int LeavePdoConnection(CCanPdo* pdo)
    {
        asked.push_back(pdo);
        pdo->Disconnect();
        return answer;
    }
};

TEST(PdoHolder, DisconnectAllAsksTheModelForEachConnectedPdo)
{
    CCanDevice device;
    device.SetNodeId(5);
    CCanPdo* a = AddPdo(device, {0, 0, "0x205"});
    AddPdo(device, {1, 0, "0x80000305"});
    CCanPdo* c = AddPdo(device, {0, 1, "0x185"});
    // Without a model DisconnectAll does nothing and reports failure.
    EXPECT_FALSE(device.DisconnectAll<DisconnectRecorder>(nullptr));
    DisconnectRecorder model;
    EXPECT_TRUE(device.DisconnectAll(&model));
    // Only the two connected PDOs are asked for, in the order the device holds them; the one at
    // 0x80000305 has bit 31 set and is skipped.
    EXPECT_EQ(model.asked, (std::vector<CCanPdo*>{a, c}));
    EXPECT_FALSE(device.HasConnectedPdo());

    Connect(a, 0x205);
    model.answer = 0;
    // A model answer of 0 for any PDO makes the whole call report failure.
    EXPECT_FALSE(device.DisconnectAll(&model));
}

TEST(DevicePdoServices, TheNetworkOfADevice)
{
    CCanDevice loose;
    EXPECT_EQ(loose.GetParentModel(), nullptr);
    EXPECT_EQ(loose.GetModel(), nullptr);

    CCanOpen3Model network;
    // The device is created here with TRUE as its constructor argument before being moved into the
    // network.
    auto device = std::make_unique<CCanDevice>(TRUE);
    device->SetNodeId(4);
    CCanDevice* raw = device.get();
    network.AppendChild(std::move(device));
    EXPECT_EQ(raw->GetParentModel(), &network);
    EXPECT_EQ(raw->GetModel(), &network);

    // A diagram that is no network gives none.
    Network plain;
    // Network is the tests' own diagram; a device added to it has neither parent model nor model,
    // because that diagram is not a CCanOpen3Model.
    CCanDevice* other = plain.AddEmpty(5);
    EXPECT_EQ(other->GetParentModel(), nullptr);
    EXPECT_EQ(other->GetModel(), nullptr);
}

TEST(DeviceLink, RoutedWithOneBend)
{
    Network net;
    CCanDevice* device = net.AddEmpty(3);
    auto link = std::make_unique<DiagramLink>();
    link->SetVertices({{10, 20}, {300, 400}});
    DiagramLink* raw = link.get();
    net.model.AppendChild(std::move(link));
    const int updates = net.model.GetUpdateCount();
    device->AttachLink(raw);
    // Attaching routes the link with one bend at the end's x and the start's y: (10,20) to
    // (300,400) goes through (300,20).
    EXPECT_EQ(raw->GetVertices(), (std::vector<DiagramPoint>{{10, 20}, {300, 20}, {300, 400}}));
    // Attaching also notifies the model, which shows as a higher update count.
    EXPECT_GT(net.model.GetUpdateCount(), updates);
    EXPECT_EQ(device->GetLinkComponent(), raw);

    // Moved ends keep the shape: first across, then down.
    raw->SetVertices({{50, 60}, {300, 20}, {100, 500}});
    device->Refresh();
    // Refresh recomputes the bend from the two ends alone: (50,60) to (100,500) bends at (100,60),
    // and the old middle point (300,20) is dropped.
    EXPECT_EQ(raw->GetVertices(), (std::vector<DiagramPoint>{{50, 60}, {100, 60}, {100, 500}}));

    raw->SetVertices({{7, 7}});
    device->AttachLinkGeometry();
    // A link with a single vertex has no two ends to route between, and it stays as it is.
    EXPECT_EQ(raw->GetVertices(), (std::vector<DiagramPoint>{{7, 7}}));
}

}  // namespace
