// The device object: value evaluation, NMT master test, the import as a
// whole (replace on success, unchanged on failure) and the dictionary tree.
#include <gtest/gtest.h>

#include "../eds/EdsTestFile.h"
#include "LogCapture.h"

using namespace edstest;

// Observed rules: a relative form with the cobId flag set gets bit 31 added, while plain numbers
// are left unchanged. A node id of -1 subtracts one, so 0x180 becomes 0x17F.
TEST(EvaluateValue, Table)
{
    struct Case {
        const char* text;
        int nodeId;
        BOOL cobId;
        DWORD expected;
    };
    const Case cases[] = {
        {"$NODEID+0x180", 5, FALSE, 0x185},
        {"$NODEID+0x180", 5, TRUE, 0x80000185},
        {"$nodeid+0x180", 3, TRUE, 0x80000183},          // matched after upper-casing
        {"  $NODEID+0x80000180 ", 3, TRUE, 0x80000183},  // bit 31 already set: only the node id
        {"0x200", 5, TRUE, 0x200},
        {"0x200", 5, FALSE, 0x200},
        {"010", 5, FALSE, 8},
        {"10", 5, FALSE, 10},
        {"", 5, FALSE, 0},
        {"$NODEID+0x180", -1, FALSE, 0x17F},  // no node id yet: minus one
        {"$NODEID+384", 2, FALSE, 386},
        {"0x1FZ", 0, FALSE, 0x1F},            // reading stops at the first non-digit
        {"0xFFFFFFFFF", 0, FALSE, 0xFFFFFFFF},  // saturates like the 32-bit C library
        // Blanks and tabs after $NODEID and around "+" are vendor spellings of
        // the same form.
        {"$NODEID + 0x180", 5, FALSE, 0x185},
        {"$NodeID\t+\t0x200", 5, TRUE, 0x80000205},
        {"$NODEID+ 0x80000280", 2, TRUE, 0x80000282},
        {"$NODEID 0x180", 5, FALSE, 0},       // no "+": not the node-id form
        // The node id named last, or alone, is the same relative form.
        {"0x180+$NODEID", 5, FALSE, 0x185},
        {"0x180+$NODEID", 5, TRUE, 0x80000185},
        {"0x80000200+$NODEID", 7, TRUE, 0x80000207},
        {"0xC0000380+$NODEID", 7, TRUE, 0xC0000387},
        {"0x40000180+$NODEID", 7, FALSE, 0x40000187},
        {"0x40000180+$NODEID", 7, TRUE, 0xC0000187},  // bit 31 set first, as for $NODEID+n
        {"384+$NODEID", 2, FALSE, 386},
        {"0200+$NODEID", 2, FALSE, 0x82},  // leading 0: octal
        {"0x80 + $nodeid", 5, FALSE, 0x85},
        {" 0x600\t+\t$NodeId ", 0x22, FALSE, 0x622},
        {"0x580+$NODEID", -1, FALSE, 0x57F},
        {"$NODEID", 5, FALSE, 5},
        {"$nodeid", 0x22, FALSE, 0x22},
        {"$NODEID", 5, TRUE, 0x80000005},
        {"+$NODEID", 5, FALSE, 5},   // n empty, like "$NODEID+"
        // Other arithmetic is not the relative form: the number in front is
        // read, or nothing.
        {"0x180-$NODEID", 5, FALSE, 0x180},
        {"0x180 $NODEID", 5, FALSE, 0x180},
        {"0x180+$NODEIDS", 5, FALSE, 0x180},
        {"$NODEID*2", 5, FALSE, 0},
        {"$NODEID-1", 5, FALSE, 0},
        {"0x180+$NODEID+1", 5, FALSE, 0x180},
    };
    for (const Case& c : cases) {
        // A new device is built for each case, so one case's node id cannot carry over into the
        // next.
        CCanDevice device;
        device.SetNodeId(c.nodeId);
        // The result is compared as a DWORD so that values with bit 31 set compare as unsigned.
        EXPECT_EQ(static_cast<DWORD>(device.EvaluateValue(c.text, c.cobId)), c.expected)
            << c.text << " node " << c.nodeId << " cob " << c.cobId;
    }
}

// Entry 0x1F80 is evaluated with the device's node id before bit 0 is tested. With "$NODEID+0",
// node 1 gives 1 (bit 0 set) and node 2 gives 2 (bit 0 clear).
TEST(IsNmtMaster, BitZeroOfNmtStartup)
{
    struct Case {
        const char* value;  // nullptr: no entry
        int nodeId;
        BOOL expected;
    };
    const Case cases[] = {
        {nullptr, 1, FALSE}, {"0x00000001", 5, TRUE}, {"0x00000004", 5, FALSE},
        {"$NODEID+0", 1, TRUE}, {"$NODEID+0", 2, FALSE}, {"0x5", 0, TRUE},
    };
    for (const Case& c : cases) {
        CCanDevice device;
        device.SetNodeId(c.nodeId);
        if (c.value) {
            // The entry is created on the heap, names the device as its owner and is handed to the
            // device through AddNode.
            auto* entry = new CObjDictNode(0x1F80, 0, "NMT startup", 0, OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0, &device);
            entry->SetValue(c.value);
            ASSERT_TRUE(device.AddNode(entry));
        }
        EXPECT_EQ(device.IsNmtMaster(), c.expected) << (c.value ? c.value : "none") << " node " << c.nodeId;
    }
}

// Each sample is imported for node 2. The log must hold only the start and end messages, and the
// PDO counts must match NrOfRXPDO and NrOfTXPDO.
TEST(Import, SamplesLoadWithoutAnyLoggedProblem)
{
    struct Sample {
        const char* file;
        size_t rx, tx, modules, netVars;
    };
    const Sample samples[] = {
        {"TARN_PLC_M1.eds", 1, 1, 0, 0}, {"TARN_DIO16.eds", 1, 1, 0, 0}, {"TARN_AIO4.eds", 1, 1, 0, 0},
        {"TARN_SD200.eds", 4, 4, 0, 0},  {"TARN_MBC8.eds", 1, 1, 3, 0}, {"TARN_HMI_NV.eds", 2, 2, 0, 6},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        LogCapture log;
        CCanDevice device;
        device.SetNodeId(2);
        // ImportCode returns 0 on success. The failure codes are checked in
        // AFailedImportLeavesTheDeviceAsItWas.
        ASSERT_EQ(ImportCode(device, SampleEds(s.file)), 0);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"-> Start Parsing EDS File", "-> Parsing EDS File complete"}));
        // CountPdos(0) counts receive PDOs and CountPdos(1) counts transmit PDOs.
        EXPECT_EQ(device.CountPdos(0), static_cast<int>(s.rx));
        EXPECT_EQ(device.CountPdos(1), static_cast<int>(s.tx));
        EXPECT_EQ(device.GetModules().size(), s.modules);
        EXPECT_EQ(device.GetNetVars().size(), s.netVars);
        EXPECT_EQ(device.GetImportFlag(), 0u);
        EXPECT_EQ(device.GetDeviceInfo().NrOfRXPDO, s.rx);
        EXPECT_EQ(device.GetDeviceInfo().NrOfTXPDO, s.tx);
        EXPECT_EQ(device.GetFileInfo().FileName, s.file);
    }
}

TEST(Import, SamplesCarryWhatTheirRoleNeeds)
{
    CCanDevice plc, dio, aio, modular;
    plc.SetNodeId(1);
    ASSERT_EQ(ImportCode(plc, SampleEds("TARN_PLC_M1.eds")), 0);
    EXPECT_TRUE(plc.IsNmtMaster());
    EXPECT_EQ(plc.GetSimpleBootUpMaster(), 1);
    EXPECT_EQ(plc.GetPlcParams().Generate_WLD, 1);
    EXPECT_NE(plc.FindNode(0x1F81, 127), nullptr);

    ASSERT_EQ(ImportCode(dio, SampleEds("TARN_DIO16.eds")), 0);
    EXPECT_FALSE(dio.IsNmtMaster());
    EXPECT_EQ(dio.GetPlcParams().Generate_WLD, 0);
    EXPECT_NE(dio.FindNode(0x1017, 0), nullptr);
    // DIO16 carries 0x1017 and not 0x100C. AIO4 is the other way round, and it gets guard-time
    // entries filled with defaults.
    EXPECT_EQ(dio.FindNode(0x100C, 0), nullptr);

    ASSERT_EQ(ImportCode(aio, SampleEds("TARN_AIO4.eds")), 0);
    EXPECT_EQ(aio.FindNode(0x1017, 0), nullptr);
    // Guard time and life time factor get the program's defaults.
    ASSERT_NE(aio.FindNode(0x100C, 0), nullptr);
    EXPECT_EQ(aio.FindNode(0x100C, 0)->GetValue(), "500");
    EXPECT_EQ(aio.FindNode(0x100D, 0)->GetValue(), "3");

    ASSERT_EQ(ImportCode(modular, SampleEds("TARN_MBC8.eds")), 0);
    const GsdInfo gsd = modular.GetGsdInfo();
    EXPECT_EQ(gsd.PrmEntry, 0x3000);
    // The module description file sits next to the EDS, named by GSDFileName.
    EXPECT_TRUE(std::ifstream(SampleEds(gsd.GSDFileName + ".gse")).is_open());
    EXPECT_TRUE(std::ifstream(SampleEds(gsd.GSDFileName + ".gsd")).is_open());
    for (const auto& [number, module] : modular.GetModules()) {
        // Every module has exactly one sub-extension under the device's parameter-entry key.
        EXPECT_EQ(module->GetSubExtends().count(gsd.GetPrmEntryKey()), 1u) << module->GetProductName();
    }
}

TEST(Import, AFailedImportLeavesTheDeviceAsItWas)
{
    CCanDevice device;
    device.SetNodeId(4);
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_MBC8.eds")), 0);
    // This is set after the good import so the test can see whether a failed import resets the PLC
    // parameters.
    device.GetPlcParams().configuredNodeId = 4;
    const size_t entries = device.size();
    const std::string value = device.FindNode(0x1400, 1)->GetValue();

    // Rejected late: after the object lists, modules and PDOs were read.
    const std::string bad = WriteEds(MinimalEds("[1000ObjectLinks]\nObjectLinks=5\n", "CompactPDO=1\nNrOfRXPDO=2\n"));
    // 502 is a file rejected while parsing, and 501 is a file that cannot be opened. Neither may
    // change anything checked below.
    EXPECT_EQ(ImportCode(device, bad), 502);
    EXPECT_EQ(ImportCode(device, TempFolder().string() + "/missing.eds"), 501);

    EXPECT_EQ(device.GetEdsPath(), SampleEds("TARN_MBC8.eds"));
    EXPECT_EQ(device.size(), entries);
    EXPECT_EQ(device.FindNode(0x1400, 1)->GetValue(), value);
    EXPECT_EQ(device.GetProductName(), "TARN MBC8");
    EXPECT_EQ(device.GetModules().size(), 3u);
    EXPECT_EQ(device.CountPdos(0), 1);
    EXPECT_EQ(device.GetPlcParams().configuredNodeId, 4);
    EXPECT_EQ(device.GetImportFlag(), 0u);
    // Every entry still names this device as its owner, so no entries from the failed parse leaked
    // in.
    for (const auto& [key, entry] : device.GetNodes()) ASSERT_EQ(entry->GetOwner(), &device);
}

TEST(Import, ASecondFileReplacesTheFirst)
{
    CCanDevice device;
    device.SetNodeId(7);
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_MBC8.eds")), 0);
    // A module parameter is added by hand so the test can see that the second import clears it.
    device.GetModuleParams().push_back({0x00001, {}});
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_DIO16.eds")), 0);

    // A device that only ever imported DIO16 serves as the reference for what a replacing import
    // must produce.
    CCanDevice fresh;
    fresh.SetNodeId(7);
    ASSERT_EQ(ImportCode(fresh, SampleEds("TARN_DIO16.eds")), 0);

    ASSERT_EQ(device.size(), fresh.size());
    for (const auto& [key, entry] : fresh.GetNodes()) {
        const CObjDictNode* mine = device.FindNodeByKey(key);
        ASSERT_NE(mine, nullptr) << std::hex << key;
        EXPECT_EQ(mine->GetValue(), entry->GetValue()) << std::hex << key;
        EXPECT_EQ(mine->GetOwner(), &device);
    }
    EXPECT_EQ(device.FindNode(0x3000, 0), nullptr);  // the coupler's object is gone
    EXPECT_TRUE(device.GetModules().empty());
    EXPECT_TRUE(device.GetModuleParams().empty());
    // A file without [SupportedModules] leaves the module header empty.
    EXPECT_EQ(device.GetGsdInfo().GSDFileName, "");
    EXPECT_EQ(device.GetGsdInfo().PrmEntry, 0);
    EXPECT_EQ(device.GetGsdInfo().PrmOffset, 0);
    EXPECT_EQ(device.GetPdoList().size(), fresh.GetPdoList().size());
    EXPECT_EQ(device.GetSectionNames(), fresh.GetSectionNames());
    EXPECT_EQ(device.GetPlcParams().owner, &device);
    // The replacing import marks the dictionary as changed.
    EXPECT_EQ(device.GetDictChanged(), 1);
}

TEST(Import, PdoCobIdsStartInvalid)
{
    CCanDevice device;
    device.SetNodeId(5);
    ASSERT_EQ(ImportCode(device, SampleEds("TARN_SD200.eds")), 0);
    const CObjDictNode* cobId = device.FindNode(0x1800, 1);
    ASSERT_NE(cobId, nullptr);
    // With node 5 the stored COB-ID evaluates to 0x80000185 whether or not the cobId flag is set,
    // so bit 31 is already part of the stored value.
    EXPECT_EQ(static_cast<DWORD>(device.EvaluateValue(cobId->GetValue(), TRUE)), 0x80000185u);
    EXPECT_EQ(static_cast<DWORD>(device.EvaluateValue(cobId->GetValue(), FALSE)), 0x80000185u);
}

TEST(DictionaryTree, ObjectsSortedWithTheirSubIndexes)
{
    CCanDevice device;
    // Passing a null tree is tolerated, even before any import.
    EXPECT_NO_THROW(device.FillDictionaryTree(nullptr, FALSE));
    ASSERT_EQ(ImportCode(device, FixtureEds("modular.eds")), 0);

    DictionaryTreeItem tree;
    device.FillDictionaryTree(&tree, FALSE);
    EXPECT_EQ(tree.text, "Modular coupler");
    // The root item carries 0xFFFFFFFF as its data. An object item carries its index in the high
    // 16 bits, so 0x1400 gives 0x14000000.
    EXPECT_EQ(tree.data, 0xFFFFFFFFu);
    EXPECT_TRUE(tree.expanded);
    std::vector<std::string> texts;
    for (const auto& item : tree.children) texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1000 Device type", "1400 RPDO communication", "1600 RPDO mapping",
                                               "6000 Read input 8-bit"}));
    const DictionaryTreeItem& rpdo = tree.children[1];
    EXPECT_EQ(rpdo.image, 2);
    EXPECT_EQ(rpdo.data, 0x14000000u);
    ASSERT_EQ(rpdo.children.size(), 2u);
    EXPECT_EQ(rpdo.children[0].text, "1400, 0 NrOfObjects");
    EXPECT_EQ(rpdo.children[0].data, 0x1400FFFFu);
    EXPECT_EQ(rpdo.children[1].text, "1400, 1 COB-ID");
    EXPECT_EQ(rpdo.children[1].image, 3);
}

TEST(DictionaryTree, LinkedObjectsHangBelowTheObjectThatLinksThem)
{
    CCanDevice device;
    for (WORD index : {0x2000, 0x2001, 0x2002}) {
        // Each index gets one subindex-0 entry owned by the device.
        ASSERT_TRUE(device.AddNode(new CObjDictNode(index, 0, "Obj", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, &device)));
    }
    device.FindNode(0x2000, 0)->AddLink(0x2001);
    device.FindNode(0x2001, 0)->AddLink(0x2000);  // a cycle
    device.FindNode(0x2001, 0)->AddLink(0x2002);
    // A link to an index that does not exist must not break filling the tree.
    device.FindNode(0x2002, 0)->AddLink(0x3000);  // does not exist

    DictionaryTreeItem tree;
    device.FillDictionaryTree(&tree, TRUE);
    // Every object is linked to, so none stands at the top; without links
    // followed all three do.
    EXPECT_TRUE(tree.children.empty());
    device.FillDictionaryTree(&tree, FALSE);
    EXPECT_EQ(tree.children.size(), 3u);

    CCanDevice chain;
    for (WORD index : {0x2000, 0x2001}) {
        ASSERT_TRUE(chain.AddNode(new CObjDictNode(index, 0, "Obj", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, &chain)));
    }
    chain.FindNode(0x2000, 0)->AddLink(0x2001);
    chain.FindNode(0x2001, 0)->AddLink(0x2000);
    // The stale count must not hide 0x2000 or change where it is placed.
    chain.FindNode(0x2000, 0)->SetLinkRefCount(7);  // stale marks are cleared first
    // A root outside the cycle that links into it.
    ASSERT_TRUE(chain.AddNode(new CObjDictNode(0x1000, 0, "Root", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, &chain)));
    chain.FindNode(0x1000, 0)->AddLink(0x2000);
    chain.FillDictionaryTree(&tree, TRUE);
    ASSERT_EQ(tree.children.size(), 1u);
    const DictionaryTreeItem& root = tree.children[0];
    EXPECT_EQ(root.text, "1000 Root");
    EXPECT_EQ(root.image, 5);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].text, "2000 Obj");
    EXPECT_EQ(root.children[0].image, 5);
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].text, "2001 Obj");
    EXPECT_EQ(root.children[0].children[0].image, 4);
    // 0x2001 links back to 0x2000, which is already on the way down.
    EXPECT_TRUE(root.children[0].children[0].children.empty());
}
