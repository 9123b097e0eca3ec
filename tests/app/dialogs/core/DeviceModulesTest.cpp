// The device modules dialog's list and apply step on the sample modular
// coupler and a small fixture: linking, unlinking, renumbering, Cancel,
// fixed objects over device entries, and the parameter bytes exchanged with
// a scripted module library.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "DeviceModules.h"
#include "LogCapture.h"
#include "SampleNetwork.h"
#include "BlockFile.h"
#include "TestTemp.h"

namespace {

// The coupler's modules: 1 "DI8 24V DC", 2 "DO8 24V DC 0.5A", 3 "AI4 0-10V";
// each extends 0x3000 (parameters) and its own I/O object.
const std::string kDI8 = "DI8 24V DC";
const std::string kDO8 = "DO8 24V DC 0.5A";

// Builds a device at the given node id and loads the EDS at path; the module tests start from this
// with no modules linked.
std::unique_ptr<CCanDevice> LoadDevice(const std::string& path, int nodeId = 5)
{
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(nodeId);
    device->ReloadEds(path);
    return device;
}

// Links the modules in this order and applies, as OK in the dialog does.
void LinkAndApply(CCanDevice& device, std::initializer_list<WORD> numbers)
{
    // Apply commits the staged rows; until then the device's module parameters stay untouched, as
    // the check ahead of Apply below shows.
    ModuleListEditor editor(device);
    for (WORD number : numbers) editor.Add(number, -1);
    editor.Apply();
}

std::map<ObjDictKey, std::string> Names(const CCanDevice& device)
{
    std::map<ObjDictKey, std::string> names;
    // Keyed by object dictionary key, so two snapshots compare entry by entry and show any entry
    // added, removed or renamed.
    for (const auto& [key, node] : device) names[key] = node->GetParameterName();
    return names;
}

std::vector<DWORD> Keys(CCanDevice& device)
{
    std::vector<DWORD> keys;
    // Keys come out in the order GetModuleParams holds them, which the tests expect to be
    // ascending by slot.
    for (const auto& [key, params] : device.GetModuleParams()) keys.push_back(key);
    return keys;
}

std::string NameAt(const CCanDevice& device, WORD index, WORD sub)
{
    const CObjDictNode* node = device.FindNode(index, sub);
    return node != nullptr ? node->GetParameterName() : "<none>";
}

}  // namespace

TEST(DeviceModules, OfferedModulesAreListedByNumberWithTheirComments)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    ModuleListEditor editor(*device);
    // Modules come sorted by module number, and a description ends in CRLF, as a multi-line edit
    // control shows it.
    const auto modules = editor.AvailableModules();
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0]->GetModuleNo(), 1);
    EXPECT_EQ(modules[2]->GetModuleNo(), 3);
    EXPECT_TRUE(editor.Linked().empty());
    const std::string description = editor.Description(1);
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.substr(description.size() - 2), "\r\n");
}

TEST(DeviceModules, SameModuleTwiceGetsTwoSlotsAndNumberedObjects)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    ModuleListEditor editor(*device);
    // Add with -1 appends; the same module number may be added more than once, each row getting
    // its own slot.
    editor.Add(1, -1);
    editor.Add(1, -1);
    editor.Add(2, -1);
    EXPECT_TRUE(Keys(*device).empty());  // nothing before Apply
    editor.Apply();

    // A key is (slot - 1) << 16 | module number: DI8 in slots 1 and 2 gives 0x00001 and 0x10001,
    // and DO8 in slot 3 gives 0x20002. Each module's objects take consecutive sub-indices of the
    // object they extend, in slot order, and the first number in a name follows that sub-index. So
    // DO8 in slot 3 is 0x3000 sub 3, named _3_1, but 0x6200 sub 1, named _1_1.
    EXPECT_EQ(Keys(*device), (std::vector<DWORD>{0x00001, 0x10001, 0x20002}));
    EXPECT_EQ(NameAt(*device, 0x6000, 1), kDI8 + "_1_1");
    EXPECT_EQ(NameAt(*device, 0x6000, 2), kDI8 + "_2_1");
    EXPECT_EQ(NameAt(*device, 0x3000, 1), kDI8 + "_1_1");
    EXPECT_EQ(NameAt(*device, 0x3000, 2), kDI8 + "_2_1");
    EXPECT_EQ(NameAt(*device, 0x3000, 3), kDO8 + "_3_1");
    EXPECT_EQ(NameAt(*device, 0x6200, 1), kDO8 + "_1_1");
    for (const LinkedModule& row : editor.Linked()) EXPECT_TRUE(row.applied);
    EXPECT_EQ(editor.Linked()[2].module->GetSlot(), 3);
    EXPECT_TRUE(editor.IsConfigurable(0));  // extends the parameter object 0x3000
}

TEST(DeviceModules, UnlinkingTheFirstOfThreeRenumbersTheOthers)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    LinkAndApply(*device, {1, 2, 1});
    // A fresh editor reads the applied modules back from the device, as when the dialog is opened
    // again.
    ModuleListEditor editor(*device);  // as the dialog opens again
    ASSERT_EQ(editor.Linked().size(), 3u);
    ASSERT_EQ(editor.Remove(0), ModuleListEditor::RemoveResult::Removed);
    editor.Apply();
    // Renumbering moves DO8 to slot 1 (key 0x00002) and the second DI8 to slot 2 (0x10001). Their
    // objects shift down one sub-index, and the highest sub-index of each extended object
    // disappears.
    EXPECT_EQ(Keys(*device), (std::vector<DWORD>{0x00002, 0x10001}));
    EXPECT_EQ(NameAt(*device, 0x3000, 1), kDO8 + "_1_1");
    EXPECT_EQ(NameAt(*device, 0x3000, 2), kDI8 + "_2_1");
    EXPECT_EQ(NameAt(*device, 0x3000, 3), "<none>");
    EXPECT_EQ(NameAt(*device, 0x6000, 1), kDI8 + "_1_1");
    EXPECT_EQ(NameAt(*device, 0x6000, 2), "<none>");
}

TEST(DeviceModules, CancelAfterRemoveLeavesTheDeviceAsItWas)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    LinkAndApply(*device, {1, 3});
    const auto names = Names(*device);
    const auto keys = Keys(*device);
    {
        // Removes and the insert at position 0 are staged only inside the editor.
        ModuleListEditor editor(*device);
        editor.Remove(1);
        editor.Remove(0);
        editor.Add(2, 0);
        // Cancel: the editor goes without Apply.
    }
    // The editor went out of scope without Apply, so every name and key must match the snapshot;
    // destroying the editor writes nothing back.
    EXPECT_EQ(Names(*device), names);
    EXPECT_EQ(Keys(*device), keys);
}

TEST(DeviceModules, FixedObjectOverADeviceEntryBorrowsAndReturnsItsName)
{
    LogCapture log;
    auto device = LoadDevice(std::string(DORVANE_FIXTURES_DIR) + "/eds/modular.eds");
    ASSERT_NE(device->GetModules().count(1), 0u);
    // 0x2100 exists before any module is linked, so module 1's fixed object at that index lays
    // itself over this entry instead of creating a new one.
    device->SetImportFlag(1);
    ASSERT_TRUE(device->AddNode(new CObjDictNode(0x2100, 0, "Device filter", 7, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0,
                                                 device.get())));
    device->SetImportFlag(0);
    LinkAndApply(*device, {1});
    // The module's name replaces the entry's, and the old name is kept in fixedParams.savedName so
    // that unlinking can restore it.
    EXPECT_EQ(NameAt(*device, 0x2100, 0), "Filter time");
    ASSERT_EQ(device->GetModuleParams().size(), 1u);
    ASSERT_EQ(device->GetModuleParams().front().second.fixedParams.size(), 1u);
    EXPECT_EQ(device->GetModuleParams().front().second.fixedParams.front().second.savedName, "Device filter");
    {
        // Applying an unchanged list must not put a second override on 0x2100 or replace the saved
        // name.
        ModuleListEditor editor(*device);  // applying again changes nothing
        editor.Apply();
        EXPECT_EQ(NameAt(*device, 0x2100, 0), "Filter time");
        editor.Remove(0);
        editor.Apply();
    }
    EXPECT_EQ(NameAt(*device, 0x2100, 0), "Device filter");
    EXPECT_TRUE(device->GetModuleParams().empty());
}

TEST(DeviceModules, FixedObjectTheModuleCreatedGoesWithItUnlessAnotherModuleStillHasIt)
{
    LogCapture log;
    auto device = LoadDevice(std::string(DORVANE_FIXTURES_DIR) + "/eds/modular.eds");
    ASSERT_EQ(device->FindNode(0x2100, 0), nullptr);
    // Here 0x2100 does not exist before linking, so the module creates it, and both copies of
    // module 1 claim it.
    LinkAndApply(*device, {1, 1});
    EXPECT_EQ(NameAt(*device, 0x2100, 0), "Filter time");
    {
        ModuleListEditor editor(*device);
        editor.Remove(1);
        editor.Apply();
    }
    EXPECT_EQ(NameAt(*device, 0x2100, 0), "Filter time");  // the first module still has it
    {
        ModuleListEditor editor(*device);
        editor.Remove(0);
        editor.Apply();
    }
    // Only when no linked module claims the object any more is the entry deleted.
    EXPECT_EQ(device->FindNode(0x2100, 0), nullptr);
}

TEST(DeviceModules, ModuleWhoseObjectAConnectedPdoMapsCannotBeUnlinked)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    LinkAndApply(*device, {1});
    CCanPdo* tpdo = device->FindPdo(0x1800, 1);
    ASSERT_NE(tpdo, nullptr);
    ASSERT_TRUE(tpdo->AddMapping(MakeObjDictKey(0x6000, 1)));
    // Setting the COB-ID in sub 1 to 0x185 makes the TPDO count as connected, which is what blocks
    // the unlink below.
    device->FindNode(0x1800, 1)->SetValue("0x185");
    ASSERT_TRUE(tpdo->IsConnected());

    ModuleListEditor editor(*device);  // found by key, as after reading a project
    ASSERT_EQ(editor.Linked().size(), 1u);
    EXPECT_TRUE(editor.Linked()[0].linked);
    // Refused leaves the row linked and still in the list.
    EXPECT_EQ(editor.Remove(0), ModuleListEditor::RemoveResult::Refused);
    EXPECT_EQ(editor.Linked().size(), 1u);
}

TEST(DeviceModules, UnlinkingRemovesMappingsOfItsObjectsFromUnconnectedPdos)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    LinkAndApply(*device, {1});
    CCanPdo* tpdo = device->FindPdo(0x1800, 1);
    ASSERT_TRUE(tpdo->AddMapping(MakeObjDictKey(0x6000, 1)));
    ASSERT_FALSE(tpdo->IsConnected());
    {
        ModuleListEditor editor(*device);
        ASSERT_EQ(editor.Remove(0), ModuleListEditor::RemoveResult::Removed);
        editor.Apply();
    }
    // In the CANopen mapping layout the top 24 bits of a mapping entry are index << 8 | sub, so
    // 0x600001 means 0x6000 sub 1, and no mapping sub-index may still point there.
    for (WORD sub = 1; sub <= 8; ++sub) {
        const CObjDictNode* mapping = device->FindNode(0x1A00, sub);
        if (mapping != nullptr) EXPECT_NE(ParseNumber(mapping->GetValue()) >> 8, 0x600001u);
    }
}

TEST(DeviceModules, ParameterBytesTable)
{
    // Three values into 12 bytes for a module of 14: least significant first.
    const std::vector<std::uint8_t> packed = PackParams({0x04030201, 0x08070605, 0x0C0B0A09}, 14, {});
    // The buffer has L - 2 bytes, so a module length of 14 gives 12 bytes; three 32-bit values
    // fill them exactly, low byte first.
    EXPECT_EQ(packed, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Bytes no value covers keep the module's defaults.
    EXPECT_EQ(PackParams({0x11}, 8, {0, 0, 1, 2, 3, 4, 5, 6}), (std::vector<std::uint8_t>{0x11, 0, 0, 0, 5, 6}));
    // A value is cut at the end of the buffer; nothing for L <= 2.
    EXPECT_EQ(PackParams({0xAABBCCDD}, 4, {}), (std::vector<std::uint8_t>{0xDD, 0xCC}));
    EXPECT_TRUE(PackParams({1}, 2, {}).empty());
    EXPECT_TRUE(PackParams({1}, 0, {}).empty());

    const std::vector<std::uint8_t> d{0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Reading starts after the two leading bytes (0xEE here) and builds 32-bit words, low byte
    // first. A last word shorter than four bytes keeps the bytes it has, as 0x0B0A09 from the
    // 13-byte buffer. The second argument changes how many words come back, and 1, 14 and 15 give
    // none.
    EXPECT_EQ(UnpackParams(d, 2), (std::vector<DWORD>{0x04030201, 0x08070605, 0x0C0B0A09}));
    const std::vector<std::uint8_t> d13(d.begin(), d.end() - 1);
    EXPECT_EQ(UnpackParams(d13, 2), (std::vector<DWORD>{0x04030201, 0x08070605, 0x0B0A09}));
    EXPECT_EQ(UnpackParams(d, 6), (std::vector<DWORD>{0x04030201, 0x08070605}));
    EXPECT_TRUE(UnpackParams(d, 1).empty());
    EXPECT_TRUE(UnpackParams(d, 15).empty());
    EXPECT_TRUE(UnpackParams(d, 14).empty());

    // The description file sits next to the EDS under the given base name, with .gsd for German
    // and .gse for English. Only the last path component of the name is used, so
    // "../../etc/passwd" gives passwd in the EDS directory.
    EXPECT_EQ(ModuleDescriptionPath("/eds/TARN_MBC8.eds", "TARN_MBC8", "German"), "/eds/TARN_MBC8.gsd");
    EXPECT_EQ(ModuleDescriptionPath("/eds/TARN_MBC8.eds", "TARN_MBC8", "English"), "/eds/TARN_MBC8.gse");
    EXPECT_EQ(ModuleDescriptionPath("C:\\eds\\x.eds", "../../etc/passwd", "English"), "C:\\eds\\passwd.gse");
}

namespace {

// A module library answering from a script.
class ScriptedLibrary : public IModuleLibrary {
public:
    // Each GetModuleData records the asked name and returns the next queued reply, or an empty
    // vector once the queue is spent; OpenConfigDlg returns confirm, so 0 acts as Cancel. Model
    // holds a reference to its owner, so the library must outlive every model that Open returns.
    struct Model : IModuleLibraryModel {
        ScriptedLibrary& owner;
        explicit Model(ScriptedLibrary& o) : owner(o) {}
        std::vector<std::uint8_t> GetModuleData(const std::string& name) override
        {
            owner.asked.push_back(name);
            if (owner.data.empty()) return {};
            auto next = owner.data.front();
            owner.data.pop_front();
            return next;
        }
        void SetActualValues(const std::string&, const std::vector<std::uint8_t>& values) override
        {
            owner.actual.push_back(values);
        }
        int OpenConfigDlg(const std::string& name) override
        {
            owner.opened.push_back(name);
            return owner.confirm;
        }
    };
    std::unique_ptr<IModuleLibraryModel> Open(const std::string& path) override
    {
        paths.push_back(path);
        return std::make_unique<Model>(*this);
    }
    // Replies are consumed front first; paths, asked, opened and actual record each call in order
    // for the checks.
    std::deque<std::vector<std::uint8_t>> data;
    int confirm = 1;
    std::vector<std::string> paths, asked, opened;
    std::vector<std::vector<std::uint8_t>> actual;
};

}  // namespace

TEST(DeviceModules, ConfigureExchangesTheParameterEntriesWithTheLibrary)
{
    LogCapture log;
    CCanOpen3Model model;
    model.language = "English";
    // Added through a model whose language is English, so the description path ends in .gse.
    CCanDevice* device = samplenet::AddDevice(model, "TARN_MBC8.eds", 5, nullptr);
    ASSERT_NE(device, nullptr);
    ModuleListEditor editor(*device);
    editor.Add(2, -1);
    editor.Add(1, -1);  // configured below: slot 2, key 1 << 16 | 1

    ScriptedLibrary library;
    // Two replies are queued for each call. The entry ends up with the second reply's bytes after
    // the two leading ones, low byte first: 11 22 33 44 gives 0x44332211.
    library.data = {{9, 9, 0xA0, 0, 0, 0}, {9, 9, 0x11, 0x22, 0x33, 0x44}};
    ConfigurePorts ports;
    ports.library = &library;
    // canOpen returning true means the built path is taken as existing, so askFile is never
    // needed.
    ports.canOpen = [](const std::string&) { return true; };
    ConfigureModule(editor, 1, ports);

    ASSERT_EQ(library.paths.size(), 1u);
    EXPECT_EQ(library.paths[0], samplenet::EdsFile("TARN_MBC8.gse"));
    EXPECT_EQ(library.opened, std::vector<std::string>{kDI8});
    EXPECT_TRUE(library.actual.empty());  // nothing modified yet
    std::list<CObjDictNode*> nodes;
    device->CollectModulePrmNodes(0x10001, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(ParseNumber(nodes.front()->GetValue()), 0x44332211u);
    // The entry is marked modified, which makes the next call hand its value to the library.
    EXPECT_NE(nodes.front()->IsModified(), 0u);
    // The edited bytes reach the configuration export: the module sits in
    // slot 2, so its parameter entry is 0x3000 sub 2.
    {
        ExportFiles files;
        std::vector<BYTE> stream;
        device->ExportConfiguration((ProcessTempDir() / "modules.dvx").string(), stream, files);
        EXPECT_NE(files.listing.find(" 0x3000 02 7/4  0x44332211\r\n"), std::string::npos) << files.listing;
    }

    // The modified value goes to the library first, in L - 2 bytes.
    library.data = {{9, 9, 0, 0, 0, 0}, {9, 9, 1, 0, 0, 0}};
    ConfigureModule(editor, 1, ports);
    ASSERT_EQ(library.actual.size(), 1u);
    EXPECT_EQ(library.actual[0], (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));

    // Cancel in the library's dialog leaves the entries alone.
    library.confirm = 0;
    library.data = {{9, 9, 0, 0, 0, 0}, {9, 9, 7, 0, 0, 0}};
    ConfigureModule(editor, 1, ports);
    nodes.clear();
    device->CollectModulePrmNodes(0x10001, nodes);
    // Still 1 from the previous round rather than 7 from this round's second reply.
    EXPECT_EQ(ParseNumber(nodes.front()->GetValue()), 1u);
}

TEST(DeviceModules, ConfigureAsksForAMissingDescriptionFile)
{
    LogCapture log;
    auto device = LoadDevice(samplenet::EdsFile("TARN_MBC8.eds"));
    ModuleListEditor editor(*device);
    editor.Add(1, -1);
    ScriptedLibrary library;
    ConfigurePorts ports;
    ports.library = &library;
    // canOpen returning false makes the built path count as missing, so ConfigureModule asks
    // through askFile with that path and its extension; an empty answer cancels.
    ports.canOpen = [](const std::string&) { return false; };
    std::vector<std::string> asked;
    std::string answer;
    ports.askFile = [&](const std::string& built, const std::string& ext) {
        asked.push_back(built + "|" + ext);
        return answer;
    };
    ConfigureModule(editor, 0, ports);  // cancelled
    answer = samplenet::EdsFile("TARN_MBC8.gse");
    // The answer equals the path already found missing, so nothing is opened.
    ConfigureModule(editor, 0, ports);  // the same path again
    EXPECT_TRUE(library.paths.empty());
    answer = "/elsewhere/coupler.gse";
    ConfigureModule(editor, 0, ports);
    EXPECT_EQ(library.paths, std::vector<std::string>{"/elsewhere/coupler.gse"});
    // Each of the three calls asked exactly once, the first with the built .gse path.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], samplenet::EdsFile("TARN_MBC8.gse") + "|.gse");
}
