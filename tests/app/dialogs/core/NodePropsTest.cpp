// The node dialog's id list, name proposal, EDS facts and its write-back on a
// real network: re-import, failed import, connected devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CanException.h"
#include "CanPdo.h"
#include "DataExchange.h"
#include "LogCapture.h"
#include "NodeProps.h"
#include "RecordingAppEvents.h"
#include "ScriptedMessageBox.h"
#include "SampleNetwork.h"
#include "TestTemp.h"

using samplenet::AddDevice;
using samplenet::EdsFile;

namespace {

// Node id texts from "from" to "to", zero-padded to three digits as the dialog lists them.
std::vector<std::string> Range(int from, int to)
{
    std::vector<std::string> out;
    char text[8];
    for (int i = from; i <= to; ++i) {
        std::snprintf(text, sizeof text, "%03d", i);
        out.push_back(text);
    }
    return out;
}

size_t PartnerCount(const CCanPdo& pdo)
{
    std::list<CCanPdo*> partners;
    pdo.GetPartners(partners);
    return partners.size();
}

// Node 2's first TPDO connected to node 3's first RPDO, with partner lists
// as a loaded project has them.
void ConnectedPair(CCanOpen3Model& model, CCanDevice*& producer, CCanDevice*& consumer)
{
    // Returns early if either file fails to load, and callers check that through Built.
    producer = AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    consumer = AddDevice(model, "TARN_SD200.eds", 3, nullptr);
    if (producer == nullptr || consumer == nullptr) return;
    // The relink calls rebuild both partner lists after the first PDOs are joined with identifier
    // 0x182.
    samplenet::ConnectFirstPdos(*producer, *consumer, 0x182);
    producer->RelinkPdoPartners();
    consumer->RelinkPdoPartners();
}

// A network of that connected pair, log captured.
struct ConnectedNetwork {
    // log is declared first, so it exists before the model is built and before the pair is added.
    ConnectedNetwork() { ConnectedPair(model, producer, consumer); }
    bool Built() const { return producer != nullptr && consumer != nullptr; }

    LogCapture log;
    CCanOpen3Model model;
    CCanDevice* producer = nullptr;
    CCanDevice* consumer = nullptr;
};

// A device placed as the diagram places it: NMT role included.
CCanDevice* PlaceDevice(CCanOpen3Model& model, const std::string& file, int nodeId)
{
    // The node id is set before the EDS is loaded, and the device is then handed to the model's
    // own AddDevice.
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(nodeId);
    device->ReloadEds(EdsFile(file));
    return model.AddDevice(std::move(device));
}

// Node ids of every device that reports itself NMT master, in the model's device order.
std::vector<int> Masters(const CCanOpen3Model& model)
{
    std::vector<int> masters;
    for (CCanDevice* device : model.GetDevices())
        if (device->IsNmtMaster()) masters.push_back(device->GetNodeId());
    return masters;
}

DWORD ValueOf(const CCanDevice& device, WORD index, WORD sub)
{
    const CObjDictNode* entry = device.FindNode(index, sub);
    // A missing entry yields a sentinel far from the small values the tests expect, so it never
    // matches one.
    return entry != nullptr ? static_cast<DWORD>(device.EvaluateValue(entry->GetValue(), FALSE)) : 0xDEADBEEF;
}

// A copy of a sample file in a folder of its own, as another folder of the
// repository holds the same device.
std::string CopyOfSample(const std::string& file)
{
    // The same content at another path counts as a different file for the commit.
    const auto folder = ProcessTempDir() / "other";
    std::filesystem::create_directories(folder);
    const auto copy = folder / file;
    std::filesystem::copy_file(EdsFile(file), copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

}  // namespace

TEST(NodeIdList, NewNodeListsFreeIdsAndExistingNodeOnlyItsOwn)
{
    LogCapture log;
    CCanOpen3Model model;
    AddDevice(model, "TARN_DIO16.eds", 1, nullptr);
    AddDevice(model, "TARN_DIO16.eds", 2, nullptr);

    CCanDevice fresh(FALSE);
    // Nodes 1 and 2 are taken, so the list starts at 003 and the first free id is selected.
    NodeIdChoice choice = NodeIdItems(fresh, &model);
    EXPECT_EQ(choice.texts, Range(3, 127));
    EXPECT_EQ(choice.selected, 0);

    AddDevice(model, "TARN_DIO16.eds", 127, nullptr);
    choice = NodeIdItems(fresh, &model);
    // With 127 taken, the list ends at 126.
    EXPECT_EQ(choice.texts, Range(3, 126));

    fresh.SetNodeId(0);  // a device placed from the browser
    // A node id of 0 is treated as new, so the list of free ids is offered with its first entry
    // selected.
    EXPECT_EQ(NodeIdItems(fresh, &model).selected, 0);

    CCanDevice existing(FALSE);
    existing.SetNodeId(5);
    choice = NodeIdItems(existing, &model);
    // A device that already has an id lists only that id, so the id cannot be changed here.
    EXPECT_EQ(choice.texts, std::vector<std::string>{"005"});
    EXPECT_EQ(choice.selected, 0);

    // No project: nothing to choose, so OK can never give node id 0.
    EXPECT_TRUE(NodeIdItems(fresh, nullptr).texts.empty());
    EXPECT_EQ(NodeIdItems(fresh, nullptr).selected, -1);
}

TEST(NodeIdList, IdTextsAreDecimal)
{
    // Leading zeros do not mean octal, so "010" is 10 and "008" is 8.
    EXPECT_EQ(ParseNodeIdText("010"), 10);
    EXPECT_EQ(ParseNodeIdText("099"), 99);
    EXPECT_EQ(ParseNodeIdText("008"), 8);
    EXPECT_EQ(ParseNodeIdText("127"), 127);
    // An empty text, a value outside 1 to 127 or text that is not plain decimal all give 0.
    EXPECT_EQ(ParseNodeIdText(""), 0);
    EXPECT_EQ(ParseNodeIdText("000"), 0);
    EXPECT_EQ(ParseNodeIdText("128"), 0);
    EXPECT_EQ(ParseNodeIdText("0x1"), 0);
}

TEST(NodeName, ProposalTable)
{
    struct Case {
        const char* product;
        const char* path;
        const char* expected;
    } cases[] = {
        {"Drive_X", "/e/a.eds", "Drive X"},
        {"", "/e/My_io_block.eds", "My io block"},
        {"A product name of 21c", "/e/long_file_name_of_a_device.eds", "long file name of a "},
        {"Exactly twenty chars", "/e/x.eds", "Exactly twenty chars"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", "/e/x.eds", "\xC3\xA4\xC3\xB6\xC3\xBC"},  // 3 characters in 6 bytes
    };
    // Underscores become blanks. An empty product name falls back to the file name without folder
    // or extension, and so does one of 21 characters; the fallback is then cut to 20 and keeps its
    // trailing blank.
    for (const Case& c : cases) EXPECT_EQ(ProposeNodeName(c.product, c.path), c.expected) << c.product;

    // Twenty characters of a UTF-8 name are kept whole; the 21st goes.
    std::string umlauts;
    for (int i = 0; i < 21; ++i) umlauts += "\xC3\xA4";
    // The cut counts characters, not bytes: 20 two-byte sequences make 40 bytes.
    EXPECT_EQ(DialogTextLength(CutToChars(umlauts, 20)), 20u);
    EXPECT_EQ(CutToChars(umlauts, 20).size(), 40u);
    // Windows-1252 text: one character per byte.
    EXPECT_EQ(CutToChars(std::string(25, '\xE4'), 20).size(), 20u);

    // An empty name becomes the node id text.
    EXPECT_EQ(FinalNodeName("", "003"), "003");
    EXPECT_EQ(FinalNodeName("Pump", "003"), "Pump");
}

TEST(NodeName, CommentAndEdsFileNameRules)
{
    // With two line ends both go and the lines join; a single trailing line end stays.
    EXPECT_EQ(FlattenComment("one \r\ntwo \r\n"), "one two ");
    EXPECT_EQ(FlattenComment("kept\r\n"), "kept\r\n");
    // The extension matches in any case but needs a name before it.
    EXPECT_TRUE(IsEdsFileName("A.EDS"));
    EXPECT_TRUE(IsEdsFileName("x.eds"));
    EXPECT_FALSE(IsEdsFileName(".eds"));
    EXPECT_FALSE(IsEdsFileName("file.txt"));
    EXPECT_FALSE(IsEdsFileName(""));

    __eds_info__ record;
    record.productName = "P";
    record.description = "D";
    record.vendorName = "V";
    record.productNumber = "N";
    record.revision = "R";
    // Five label and value rows in a fixed order, for showing the EDS facts.
    const auto rows = EdsInfoRows(record);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Product name", "P"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Description", "D"}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"Vendor Name", "V"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Prod. number", "N"}));
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"Revision", "R"}));
}

TEST(NodeCommit, NewDeviceImportsItsFileWithTheChosenId)
{
    LogCapture log;
    CCanDevice device(FALSE);
    // The fields in order are name, node id text, picture, the two dialog texts and the EDS path.
    NodePropsValues values{"", "010", "/pics/a.bmp", "t1", "t2", EdsFile("TARN_DIO16.eds")};
    const NodeCommitOutcome outcome = CommitNodeProperties(device, values);
    EXPECT_EQ(outcome.result, NodeCommitResult::Ok);
    EXPECT_TRUE(outcome.edsReplaced);
    EXPECT_EQ(device.GetNodeId(), 10);
    // The empty name became the id text.
    EXPECT_EQ(device.GetName(), "010");
    EXPECT_EQ(device.GetPictureFile(), "/pics/a.bmp");
    EXPECT_EQ(device.GetDialogText1(), "t1");
    EXPECT_EQ(device.GetEdsPath(), EdsFile("TARN_DIO16.eds"));
    // The import filled the PDO map.
    EXPECT_FALSE(device.GetPdoMap().empty());
}

TEST(NodeCommit, SamePathDoesNotImportAgain)
{
    LogCapture log;
    CCanOpen3Model model;
    CCanDevice* device = AddDevice(model, "TARN_DIO16.eds", 4, nullptr);
    ASSERT_NE(device, nullptr);
    CObjDictNode* entry = device->FindNode(0x1017, 0);
    ASSERT_NE(entry, nullptr);
    // A changed value on a kept entry pointer shows whether the commit imported the file again.
    entry->SetValue("1234");
    const NodeCommitOutcome outcome =
        CommitNodeProperties(*device, {"Station 4", "004", "", "", "", device->GetEdsPath()});
    EXPECT_EQ(outcome.result, NodeCommitResult::Ok);
    EXPECT_FALSE(outcome.edsReplaced);
    // The same path means no import, so the very entry object and its value survive.
    EXPECT_EQ(device->FindNode(0x1017, 0), entry);
    EXPECT_EQ(entry->GetValue(), "1234");
    EXPECT_EQ(device->GetName(), "Station 4");
}

TEST(NodeCommit, FailedImportLeavesTheDeviceAsItWas)
{
    LogCapture log;
    // A file with nothing but a vendor key, which the import rejects.
    const auto bad = ProcessTempDir() / "broken.eds";
    {
        std::ofstream out(bad, std::ios::binary);
        out << "[DeviceInfo]\nVendorName=Broken\n";
    }
    CCanOpen3Model model;
    CCanDevice* device = AddDevice(model, "TARN_DIO16.eds", 6, nullptr);
    ASSERT_NE(device, nullptr);
    device->SetName("Kept");
    device->SetPictureFile("old.bmp");
    device->SetDialogTexts("a", "b");
    const std::string path = device->GetEdsPath();
    // The entry count would show a partial import.
    const size_t entries = device->size();

    const NodeCommitOutcome outcome =
        CommitNodeProperties(*device, {"New", "006", "new.bmp", "x", "y", bad.string()});
    // Rejection leaves name, picture, texts, id, path and entries untouched.
    EXPECT_EQ(outcome.result, NodeCommitResult::EdsRejected);
    EXPECT_FALSE(outcome.edsReplaced);
    EXPECT_EQ(device->GetName(), "Kept");
    EXPECT_EQ(device->GetPictureFile(), "old.bmp");
    EXPECT_EQ(device->GetDialogText1(), "a");
    EXPECT_EQ(device->GetNodeId(), 6);
    EXPECT_EQ(device->GetEdsPath(), path);
    EXPECT_EQ(device->size(), entries);

    // A new node being placed gets its id back too.
    CCanDevice fresh(FALSE);
    fresh.SetNodeId(0);
    EXPECT_EQ(CommitNodeProperties(fresh, {"", "009", "", "", "", bad.string()}).result,
              NodeCommitResult::EdsRejected);
    // After the rejected import the new node is back at 0 instead of keeping 009.
    EXPECT_EQ(fresh.GetNodeId(), 0);
    // An empty id text stops the commit with NoNodeId, even with a valid file.
    EXPECT_EQ(CommitNodeProperties(fresh, {"", "", "", "", "", EdsFile("TARN_DIO16.eds")}).result,
              NodeCommitResult::NoNodeId);
}

TEST(NodeCommit, ConfirmingAConnectedDeviceNeverDuplicatesPartners)
{
    ConnectedNetwork net;
    ASSERT_TRUE(net.Built());
    CCanDevice* producer = net.producer;
    CCanDevice* consumer = net.consumer;
    CCanPdo* tpdo = producer->FindPdo(0x1800, 1);
    CCanPdo* rpdo = consumer->FindPdo(0x1400, 0);
    ASSERT_TRUE(tpdo && rpdo);
    const size_t before = PartnerCount(*tpdo);
    // At least two partners, so a duplicated partner would change the count.
    ASSERT_GE(before, 2u);

    EXPECT_EQ(CommitNodeProperties(*producer, {"P", "002", "", "", "", producer->GetEdsPath()}).result,
              NodeCommitResult::Ok);
    // The same path keeps the PDOs and their partner lists as they were.
    EXPECT_EQ(PartnerCount(*tpdo), before);
    EXPECT_EQ(PartnerCount(*rpdo), before);
}

TEST(NodeCommit, ReimportOfAConnectedDeviceDisconnectsItsPartners)
{
    ConnectedNetwork net;
    ASSERT_TRUE(net.Built());
    CCanDevice* producer = net.producer;
    CCanDevice* consumer = net.consumer;
    ASSERT_TRUE(consumer->FindPdo(0x1400, 0)->IsConnected());

    const NodeCommitOutcome outcome =
        CommitNodeProperties(*producer, {"", "002", "", "", "", EdsFile("TARN_AIO4.eds")});
    EXPECT_EQ(outcome.result, NodeCommitResult::Ok);
    EXPECT_TRUE(outcome.edsReplaced);
    // No half connection is left on the partner, and it lists no PDO that went.
    CCanPdo* rpdo = consumer->FindPdo(0x1400, 0);
    EXPECT_FALSE(rpdo->IsConnected());
    std::list<CCanPdo*> partners;
    rpdo->GetPartners(partners);
    // No partner left on the consumer's RPDO may belong to the producer.
    for (CCanPdo* partner : partners) EXPECT_NE(partner->GetDevice(), producer);
    for (const auto& [key, pdo] : producer->GetPdoMap()) {
        std::list<CCanPdo*> list;
        pdo->GetPartners(list);
        // Each PDO of the re-imported producer lists only PDOs of its own device.
        for (CCanPdo* partner : list) EXPECT_EQ(partner->GetDevice(), producer);
    }
}

TEST(NodeCommit, ReplacedDeviceIsAnnouncedInOrder)
{
    LogCapture log;
    CCanDevice device(FALSE);
    RecordingAppEvents events;
    // RecordingAppEvents keeps what is posted while it lives; the device is announced as removed,
    // then as added.
    AnnounceDeviceReplaced(device);
    const auto address = reinterpret_cast<std::intptr_t>(&device);
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_TRUE(events.events[0].IsMessage(WM_DEVICE_REMOVED));
    EXPECT_TRUE(events.events[1].IsMessage(WM_DEVICE_ADDED));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(events.events[i].lParam, address);
}

TEST(NodeCommit, ReimportedSlaveIsMonitoredByTheMasterAgain)
{
    LogCapture log;
    CCanOpen3Model model;
    CCanDevice* master = AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
    CCanDevice* slave = AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    ASSERT_TRUE(master && slave);
    ASSERT_EQ(model.SetMasterDevice(master), 1);
    // This sets the master's 0x1F81 entry for slave 2 to a value other than its default.
    model.SetupSlaveMonitoring(slave);
    const CObjDictNode* entry = master->FindNode(0x1F81, 2);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetValue(), entry->GetDefaultValue());

    ASSERT_EQ(CommitNodeProperties(*slave, {"", "002", "", "", "", EdsFile("TARN_SD200.eds")}).result,
              NodeCommitResult::Ok);
    // The old device's entry was given back and the new one set up.
    EXPECT_NE(master->FindNode(0x1F81, 2)->GetValue(), master->FindNode(0x1F81, 2)->GetDefaultValue());
    EXPECT_EQ(model.GetMasterDevice(), master);
}

// After a re-import the device takes the road of a new device: the master
// is decided without it. Either way the network has one master, node 1,
// and it watches slave 5.
TEST(NodeCommit, ReimportSetsUpTheNmtRoleAsForANewDevice)
{
    struct Case {
        const char* name;
        int reimported;
        std::string file;
    };
    // In the first case the master is re-imported from a copy at another path; in the second,
    // slave 5 gets the PLC file.
    const Case cases[] = {
        {"the master's PLC file from another folder", 1, CopyOfSample("TARN_PLC_M1.eds")},
        {"a slave given a PLC file", 5, EdsFile("TARN_PLC_M1.eds")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        CCanOpen3Model model;
        CCanDevice* master = PlaceDevice(model, "TARN_PLC_M1.eds", 1);
        CCanDevice* slave = PlaceDevice(model, "TARN_DIO16.eds", 5);
        ASSERT_TRUE(master && slave);
        // Placing gives the master an assignment of 7 for slave 5, with only the three low flag
        // bits set.
        ASSERT_EQ(ValueOf(*master, 0x1F81, 5), 7u);
        CCanDevice* device = c.reimported == 1 ? master : slave;

        char idText[8];
        std::snprintf(idText, sizeof idText, "%03d", c.reimported);
        ASSERT_EQ(CommitNodeProperties(*device, {"", idText, "", "", "", c.file}).result, NodeCommitResult::Ok);
        EXPECT_EQ(Masters(model), std::vector<int>{1});
        EXPECT_EQ(ValueOf(*master, 0x1F81, 5), 7u);
        // 0x50258 holds producer 5 in bits 16 to 23 and 0x258 = 600 in the low word, so the master
        // consumes slave 5's heartbeat with 600.
        EXPECT_EQ(ValueOf(*master, 0x1016, 5), 0x50258u);
        // Slave 5's producer time is 150 after the commit in both cases.
        EXPECT_EQ(ValueOf(*slave, 0x1017, 0), 150u);
    }
}

// Another EDS file for a connected device drops its connections: the user
// is asked first, and No changes nothing at all.
TEST(NodeCommit, ReimportOfAConnectedDeviceAsksFirst)
{
    // The exact text expected in the single message box shown for the commit.
    const std::string question =
        "You attempt to change the EDS file of connected device\n TARN DIO16.\n Are you sure to disconnect this "
        "device and load the new file?";
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        ConnectedNetwork net;
        ASSERT_TRUE(net.Built());
        CCanDevice* producer = net.producer;
        CCanDevice* consumer = net.consumer;
        producer->SetName("Kept");
        const std::string path = producer->GetEdsPath();
        CCanPdo* tpdo = producer->FindPdo(0x1800, 1);
        ASSERT_TRUE(tpdo != nullptr && tpdo->IsConnected());
        const size_t partners = PartnerCount(*tpdo);
        // The box returns the answer given here.
        ScriptedMessageBox boxes{answer};

        const NodeCommitOutcome outcome =
            CommitNodeProperties(*producer, {"New", "002", "", "", "", EdsFile("TARN_AIO4.eds")});

        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, question);
        // Only the button type bits of the style are compared.
        EXPECT_EQ(boxes.shown[0].style & MB_TYPEMASK, MB_YESNO);
        const bool yes = answer == IDYES;
        // No gives Declined and leaves path, name, PDO object, connection and partners as they
        // were; Yes replaces the file and drops the connection.
        EXPECT_EQ(outcome.result, yes ? NodeCommitResult::Ok : NodeCommitResult::Declined);
        EXPECT_EQ(outcome.edsReplaced, yes);
        EXPECT_EQ(producer->GetEdsPath(), yes ? EdsFile("TARN_AIO4.eds") : path);
        EXPECT_EQ(producer->GetName(), yes ? "New" : "Kept");
        EXPECT_EQ(consumer->FindPdo(0x1400, 0)->IsConnected(), !yes);
        if (!yes) {
            EXPECT_EQ(producer->FindPdo(0x1800, 1), tpdo);
            EXPECT_TRUE(tpdo->IsConnected());
            EXPECT_EQ(PartnerCount(*tpdo), partners);
        }
    }
}

TEST(NodeCommit, NoQuestionWithoutConnectionsOrWithoutANewFile)
{
    ConnectedNetwork net;
    ASSERT_TRUE(net.Built());
    // A device with no connections.
    CCanDevice* alone = AddDevice(net.model, "TARN_DIO16.eds", 4, nullptr);
    ASSERT_NE(alone, nullptr);
    ScriptedMessageBox boxes;

    // The connected producer keeps its own path, so nothing is asked.
    EXPECT_EQ(CommitNodeProperties(*net.producer, {"P", "002", "", "", "", net.producer->GetEdsPath()}).result,
              NodeCommitResult::Ok);
    EXPECT_EQ(CommitNodeProperties(*alone, {"", "004", "", "", "", EdsFile("TARN_AIO4.eds")}).result,
              NodeCommitResult::Ok);
    // Neither commit showed a box.
    EXPECT_TRUE(boxes.shown.empty());
}
