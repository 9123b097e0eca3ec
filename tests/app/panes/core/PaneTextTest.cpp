// Texts and shapes of the workspace trees, from devices of the sample
// library: PDO labels and lines, connection keys, the PDO list's subtree of
// a device, the EDS View's dictionary tree, and finding items' objects again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "ObjDictNode.h"
#include "PaneText.h"
#include "PaneTree.h"
#include "SampleNetwork.h"

using namespace samplenet;

namespace {

class PaneTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Node id 5 recurs through the tests: COB-ID 0x185 is 0x180 plus 5, and the device texts
        // begin with "5".
        sd200 = AddDevice(model, "TARN_SD200.eds", 5, nullptr);
        ASSERT_NE(sd200, nullptr);
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs with a null
        // device or PDO.
        tpdo = sd200->FindPdo(0x1800, 1);
        ASSERT_NE(tpdo, nullptr);
    }
    // Writes sub-index 1 of 0x1800, the COB-ID entry, in both its value and its default, because
    // the label takes some bits from the default (see the cases below).
    void SetCobId(const std::string& value, const std::string& defaultValue = "$NODEID+0x180")
    {
        CObjDictNode* entry = sd200->FindNode(0x1800, 1);
        entry->SetValue(value);
        entry->SetDefaultValue(defaultValue);
    }

    CCanOpen3Model model;
    CCanDevice* sd200 = nullptr;
    CCanPdo* tpdo = nullptr;
};

TEST_F(PaneTextTest, PdoLabels)
{
    struct Case {
        const char* value;
        const char* defaultValue;
        bool connected;
        const char* label;
        DWORD key;
    };
    // Each case sets value and default, then checks label and key. The label keeps the value's bit
    // 31 and adds it when the PDO is shown unconnected. The key clears the flag bits, so
    // 0x80000185 gives 0x185 and 0x20012345 gives 0x12345.
    const Case cases[] = {
        {"0x185", "$NODEID+0x180", true, "0x1800 0x185", 0x185},
        {"0x80000185", "$NODEID+0x180", false, "0x1800 0x80000185", 0x185},
        // A connected PDO shown as unconnected gets bit 31.
        {"0x185", "$NODEID+0x180", false, "0x1800 0x80000185", 0x185},
        // The no-RTR bit comes from the default, not from the value.
        {"0x185", "0x40000185", true, "0x1800 0x40000185", 0x185},
        {"0x40000185", "0x185", true, "0x1800 0x185", 0x185},
        // 29-bit identifiers keep their 29 bits in the key.
        {"0x20012345", "0x185", true, "0x1800 0x20012345", 0x12345},
    };
    for (const Case& c : cases) {
        // Names the COB-ID value in any failure message, since all cases share these lines.
        SCOPED_TRACE(c.value);
        SetCobId(c.value, c.defaultValue);
        EXPECT_EQ(panetext::PdoLabel(tpdo, c.connected), c.label);
        EXPECT_EQ(panetext::CobIdKey(*tpdo), c.key);
    }
    // A null PDO yields an empty label rather than a dereference.
    EXPECT_EQ(panetext::PdoLabel(nullptr, true), "");
    SetCobId("0x185");
    // The connected line adds the node id and device name in parentheses after the plain label.
    EXPECT_EQ(panetext::ConnectedPdoLine(*tpdo), "0x1800 0x185 (5 TARN SD200)");
    EXPECT_EQ(panetext::CobIdNodeText(0x181), "0x181");
    // Returns the text after the first space, bit 31 included.
    EXPECT_EQ(panetext::CobIdOfLabel("0x1800 0x80000185"), "0x80000185");
    // The PDO list joins node id and name with a bare dash, while the EDS View puts spaces around
    // it.
    EXPECT_EQ(panetext::PdoListDeviceText(*sd200), "5-TARN SD200");
    EXPECT_EQ(panetext::EdsDeviceText(*sd200), "5 - TARN SD200");
}

TEST_F(PaneTextTest, CommunicationAndMappingLines)
{
    // Transmission type, inhibit time (sub 3) and event time, shown in decimal. Setting sub 3 to
    // 0x64 shows It=100.
    EXPECT_EQ(panetext::PdoCommLine(*tpdo), "TType=255 It=0 Et=0 ms");
    sd200->FindNode(0x1800, 3)->SetValue("0x64");
    EXPECT_EQ(panetext::PdoCommLine(*tpdo), "TType=255 It=100 Et=0 ms");
    // A mapping value splits into index (high 16 bits), sub-index (next 8) and length (low 8, in
    // decimal). So 0x60000108 gives 0x6000, 01 and 8 bit. The line number is padded to two digits
    // and the hex is lower case.
    EXPECT_EQ(panetext::PdoMappingLine(1, 0x60000108), "01 - 0x6000,01 08 bit");
    EXPECT_EQ(panetext::PdoMappingLine(12, 0x20A1FF20), "12 - 0x20a1,ff 32 bit");
    EXPECT_EQ(panetext::MappingLineCount(*tpdo), 1);
    EXPECT_EQ(panetext::PdoMappingLine(1, tpdo->GetMappingValue(1)), "01 - 0x6041,00 16 bit");
}

TEST_F(PaneTextTest, MappingRecordWithoutEntriesShowsOnlyTheCommunicationLine)
{
    // Sub-number 1: the count alone; sub-number 0: no record at all, which
    // must not wrap round to 255 lines.
    CObjDictNode* record = sd200->FindNode(0x1A00, 0);
    ASSERT_NE(record, nullptr);
    // Sub-number 1 leaves only the count entry of the mapping record 0x1A00, so no mapping lines
    // are counted.
    record->SetSubNumber(1);
    EXPECT_EQ(panetext::MappingLineCount(*tpdo), 0);
    // Only the communication line remains under the PDO.
    EXPECT_EQ(BuildPdoListPdo(*tpdo, MakePdoKey(0x1800, 1), false).children.size(), 1u);
    // With no sub-entries at all, the count must read as zero rather than wrap to 255.
    record->SetSubNumber(0);
    EXPECT_EQ(panetext::MappingLineCount(*tpdo), 0);
    EXPECT_EQ(BuildConnectedPdo(*tpdo, MakePdoKey(0x1800, 1)).children.size(), 1u);
}

TEST_F(PaneTextTest, ReadOnlyMappingOverlay)
{
    // Writable count and entry: no overlay; a read-only entry marks the line
    // in both panes; a read-only count marks every line of the PDO list only.
    auto overlays = [](const CCanPdo& pdo) {
        // In the PDO list the communication line comes first, so child 1 is the first mapping
        // line. In the connected pane mapping lines come first, so child 0 is that line.
        const PaneNode list = BuildPdoListPdo(pdo, MakePdoKey(0x1800, 1), true);
        const PaneNode connected = BuildConnectedPdo(pdo, MakePdoKey(0x1800, 1));
        return std::make_pair(list.children.at(1).overlay, connected.children.at(0).overlay);
    };
    EXPECT_EQ(overlays(*tpdo), std::make_pair(0, 0));
    // A read-only mapping entry gives overlay 2 in the PDO list and kConnectedReadOnlyOverlay in
    // the connected pane.
    sd200->FindNode(0x1A00, 1)->SetAccessType(ACCESS_RO);
    EXPECT_EQ(overlays(*tpdo), std::make_pair(2, kConnectedReadOnlyOverlay));

    // The same device from a file whose mapping count is read-only.
    std::ifstream in(EdsFile("TARN_SD200.eds"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string eds = text.str();
    const std::size_t section = eds.find("[1A00sub0]");
    ASSERT_NE(section, std::string::npos);
    // Finds the first "AccessType=rw" after the [1A00sub0] header. The 13 replaced characters are
    // exactly that text's length, so the file only changes that entry's access to ro.
    const std::size_t access = eds.find("AccessType=rw", section);
    ASSERT_NE(access, std::string::npos);
    eds.replace(access, 13, "AccessType=ro");
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "pane_text_ro_count.eds";
    std::ofstream(file, std::ios::binary) << eds;
    // A device outside the model, node 6, loaded from the edited copy. The temporary file is
    // removed only after ReloadEds has returned.
    auto locked = std::make_unique<CCanDevice>(FALSE);
    locked->SetNodeId(6);
    locked->ReloadEds(file.string());
    std::filesystem::remove(file);
    // A read-only count marks the mapping line in the PDO list only. The connected pane stays 0.
    EXPECT_EQ(overlays(*locked->FindPdo(0x1800, 1)), std::make_pair(2, 0));
}

TEST_F(PaneTextTest, PdoListDeviceShape)
{
    SetCobId("0x185");
    // The image passed in PdoListImages is the one the folder item carries.
    const PaneNode root = BuildPdoListDevice(*sd200, PdoListImages{9});
    EXPECT_EQ(root.kind, PaneItemKind::Device);
    EXPECT_EQ(root.text, "5-TARN SD200");
    ASSERT_GE(root.children.size(), 2u);
    const PaneNode& folder = root.children.front();
    EXPECT_EQ(folder.text, "Unconnected PDO");
    EXPECT_EQ(folder.image, 9);
    // The connected PDO directly under the device, checked; every other PDO
    // under the folder, in key order (receive PDOs first).
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[1].text, "0x1800 0x185");
    EXPECT_EQ(root.children[1].state, kCheckedState);
    EXPECT_EQ(root.children[1].object, tpdo);
    EXPECT_EQ(root.children[1].key, MakePdoKey(0x1800, 1));
    std::vector<PdoKey> keys;
    for (const PaneNode& pdo : folder.children) {
        EXPECT_EQ(pdo.state, 0);
        EXPECT_EQ(pdo.image, 4);
        // Unconnected labels show bit 31 set, so the COB-ID part of each text starts with "0x8".
        EXPECT_EQ(pdo.text.substr(pdo.text.find(' ') + 1, 3), "0x8");
        EXPECT_EQ(pdo.children.front().kind, PaneItemKind::CommLine);
        keys.push_back(pdo.key);
    }
    // Every PDO except the connected one lands in the folder.
    EXPECT_EQ(keys.size(), sd200->GetPdoCount() - 1);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_LT(keys.front(), 0x10000u);  // a receive PDO comes first
}

TEST_F(PaneTextTest, DeviceWithoutPdosShowsOnlyTheFolder)
{
    // Even with no PDOs the folder item is built, just empty.
    sd200->ClearPdos();
    const PaneNode root = BuildPdoListDevice(*sd200, PdoListImages{9});
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].kind, PaneItemKind::UnconnectedFolder);
    EXPECT_TRUE(root.children[0].children.empty());
}

TEST_F(PaneTextTest, ConnectedPdoLinesSortMappingBeforeCommunication)
{
    const PaneNode line = BuildConnectedPdo(*tpdo, MakePdoKey(0x1800, 1));
    ASSERT_EQ(line.children.size(), 2u);
    EXPECT_EQ(line.children[0].kind, PaneItemKind::MappingLine);
    EXPECT_EQ(line.children[1].kind, PaneItemKind::CommLine);
    EXPECT_EQ(line.children[1].image, 0);
    // A COB-ID node takes its text and key from the identifier and is checked.
    const PaneNode node = BuildCobIdNode(0x185, 8);
    EXPECT_EQ(node.text, "0x185");
    EXPECT_EQ(node.state, kCheckedState);
    EXPECT_EQ(node.key, 0x185u);
}

// The items under an entry item, as kind and text.
std::vector<std::string> Texts(const PaneNode& node, PaneItemKind kind)
{
    std::vector<std::string> texts;
    for (const PaneNode& child : node.children)
        if (child.kind == kind) texts.push_back(child.text);
    return texts;
}

// Returns the first child whose text starts with prefix (rfind at position 0). The pointer points
// into parent's vector and lasts only as long as that vector is unchanged.
const PaneNode* FindChild(const PaneNode& parent, const std::string& prefix)
{
    for (const PaneNode& child : parent.children)
        if (child.text.rfind(prefix, 0) == 0) return &child;
    return nullptr;
}

TEST_F(PaneTextTest, EdsTreeOfARecord)
{
    // The second device, at node 2, sorts before node 5 in DevicesByNodeId.
    CCanDevice* dio = AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    ASSERT_NE(dio, nullptr);
    // Every device gets a root, but only the one passed (sd200) is expanded and given the image 8.
    // The others have no children.
    const std::vector<PaneNode> roots = BuildEdsTree(DevicesByNodeId(model), *sd200, 8);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].text, "2 - TARN DIO16");
    EXPECT_TRUE(roots[0].children.empty());
    EXPECT_EQ(roots[1].text, "5 - TARN SD200");
    EXPECT_EQ(roots[1].image, 8);
    // One child per object, counted as the nodes whose sub-index is 0.
    EXPECT_EQ(roots[1].children.size(), std::count_if(sd200->GetNodes().begin(), sd200->GetNodes().end(),
                                                      [](const auto& e) { return e.second->GetSubIndex() == 0; }));

    const PaneNode* identity = FindChild(roots[1], "0x1018 - ");
    ASSERT_NE(identity, nullptr);
    // Seven properties, the counter with its seven, then sub-objects 1 to 4
    // with seven each.
    const std::vector<std::string> properties = Texts(*identity, PaneItemKind::Property);
    ASSERT_EQ(properties.size(), 7u);
    EXPECT_EQ(properties[0], "Object type: (Record)");
    EXPECT_EQ(properties[1], "Data type");  // a record has no data type of its own
    EXPECT_EQ(properties[3], "Low limit");
    const PaneNode* counter = FindChild(*identity, "0x0000 - NrOfObjects");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->kind, PaneItemKind::NrOfObjects);
    const std::vector<std::string> counterProps = Texts(*counter, PaneItemKind::Property);
    ASSERT_EQ(counterProps.size(), 7u);
    EXPECT_EQ(counterProps[0], "Object type: (Var)");
    EXPECT_EQ(counterProps[1], "Data type: (Uint8)");
    EXPECT_EQ(counterProps[2], "Access: (ReadOnly)");
    const std::vector<std::string> subs = Texts(*identity, PaneItemKind::SubObject);
    ASSERT_EQ(subs.size(), 4u);
    EXPECT_EQ(subs[0].substr(0, 9), "0x0001 - ");
    EXPECT_EQ(subs[3].substr(0, 9), "0x0004 - ");
    for (const PaneNode& child : identity->children)
        if (child.kind == PaneItemKind::SubObject) {
            const std::vector<std::string> props = Texts(child, PaneItemKind::Property);
            ASSERT_EQ(props.size(), 7u);
            EXPECT_EQ(props[0], "Object type");
            EXPECT_EQ(props[1], "Data type");
        }
    // 7 properties, 1 counter and 4 sub-objects give 12 children.
    EXPECT_EQ(identity->children.size(), 7u + 1u + 4u);

    // A plain object shows its own types.
    const PaneNode* deviceType = FindChild(roots[1], "0x1000 - ");
    ASSERT_NE(deviceType, nullptr);
    EXPECT_EQ(Texts(*deviceType, PaneItemKind::Property)[1], "Data type: (UInt32)");
}

TEST_F(PaneTextTest, EdsPropertySuffixesAndOverlays)
{
    // Sub-object values show "()" also when empty; read-only entries mark
    // the entry and all seven properties, writable ones only the types.
    sd200->FindNode(0x1800, 3)->SetDefaultValue("");
    // With an empty device list the roots are sd200's own objects, which is why they are found by
    // their object pointer.
    const std::vector<PaneNode> roots = BuildEdsTree({}, *sd200, 8);
    auto find = [&](WORD index) {
        return std::find_if(roots.begin(), roots.end(),
                            [&](const PaneNode& n) { return n.object == sd200->FindNode(index, 0); });
    };
    auto overlays = [](const PaneNode& entry) {
        std::vector<int> marks;
        for (const PaneNode& p : entry.children)
            if (p.kind == PaneItemKind::Property) marks.push_back(p.overlay);
        return marks;
    };
    auto comm = find(0x1800);
    ASSERT_NE(comm, roots.end());
    const PaneNode* inhibit = FindChild(*comm, "0x0003 - ");
    ASSERT_NE(inhibit, nullptr);
    EXPECT_EQ(inhibit->overlay, 0);
    // Property 5 is the default. An empty default still shows "()".
    EXPECT_EQ(Texts(*inhibit, PaneItemKind::Property)[5], "Default: ()");
    // A writable entry marks only its first three properties and not the entry itself.
    EXPECT_EQ(overlays(*inhibit), (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));

    auto identity = find(0x1018);
    ASSERT_NE(identity, roots.end());
    const PaneNode* vendor = FindChild(*identity, "0x0001 - ");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->overlay, 1);
    // A read-only entry is marked itself and on all seven properties.
    EXPECT_EQ(overlays(*vendor), (std::vector<int>(7, 1)));
    EXPECT_EQ(Texts(*vendor, PaneItemKind::Property)[5], "Default: (0x000003A7)");
}

TEST_F(PaneTextTest, SubObjectWithoutItsObjectStandsBesideTheObjects)
{
    // A damaged project: 0x1801's sub-index 0 is gone, so its sub-objects
    // follow 0x1800 in key order but do not belong under it.
    sd200->EraseNode(MakeObjDictKey(0x1801, 0), TRUE);
    const std::vector<PaneNode> roots = BuildEdsTree({}, *sd200, 8);
    const PaneNode* comm = nullptr;
    for (const PaneNode& root : roots)
        if (root.object == sd200->FindNode(0x1800, 0)) comm = &root;
    ASSERT_NE(comm, nullptr);
    // Only sub-objects of 0x1800 itself may sit under 0x1800, even though 0x1801's entries follow
    // it in key order.
    for (const PaneNode& child : comm->children)
        if (child.kind == PaneItemKind::SubObject) EXPECT_EQ(static_cast<const CObjDictNode*>(child.object)->GetIndex(), 0x1800);
    // The orphaned sub-object is emitted as a root of its own.
    const bool besides = std::any_of(roots.begin(), roots.end(), [&](const PaneNode& n) {
        return n.kind == PaneItemKind::SubObject && n.object == sd200->FindNode(0x1801, 1);
    });
    EXPECT_TRUE(besides);
}

TEST_F(PaneTextTest, ObjectsAreFoundAgainOnlyWhileTheyExist)
{
    CCanDevice* other = AddDevice(model, "TARN_DIO16.eds", 2, nullptr);
    const PdoKey key = MakePdoKey(0x1800, 1);
    // Resolving returns the pointer only when the model holds that object. An unknown address or a
    // null model gives nullptr.
    EXPECT_EQ(ResolveDevice(&model, sd200), sd200);
    EXPECT_EQ(ResolveDevice(&model, reinterpret_cast<const void*>(0x1234)), nullptr);
    EXPECT_EQ(ResolveDevice(nullptr, sd200), nullptr);
    EXPECT_EQ(ResolvePdo(&model, tpdo), tpdo);
    EXPECT_EQ(ResolvePdo(&model, reinterpret_cast<const void*>(77)), nullptr);
    // The four-argument form also needs the PDO to belong to the given device.
    EXPECT_EQ(ResolvePdo(&model, sd200, key, tpdo), tpdo);
    EXPECT_EQ(ResolvePdo(&model, other, key, tpdo), nullptr);
    // The item's key must name that very PDO.
    EXPECT_EQ(ResolvePdo(&model, sd200, MakePdoKey(0x1801, 1), tpdo), nullptr);
    EXPECT_EQ(KeyOfPdo(*tpdo), key);
    // Devices are ordered by ascending node id, so node 2 comes before node 5.
    EXPECT_EQ(DevicesByNodeId(model).front(), other);
}

}  // namespace
