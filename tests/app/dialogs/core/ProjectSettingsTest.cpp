// The pages of the project settings sheet on networks from the sample
// library: what they offer and select, the rules between their controls, the
// checks of their fields and what they write back.
#include <gtest/gtest.h>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "LogSettingsRules.h"
#include "LogView.h"
#include "ObjDictNode.h"
#include "ProjectSettings.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"
#include "TestTemp.h"

using namespace projectsettings;
using namespace samplenet;

namespace {

// Returns the value text of subindex 0 of the object at the given index.
std::string Value(const CCanDevice* device, WORD index) { return device->FindNode(index, 0)->GetValue(); }

TEST(ProjectSettingsTables, BaudCodesAndLanguages)
{
    // Every code from 0 to 8 has a list position that maps back to the same code. Code 0 is the
    // entry shown as 1000, at position 8.
    for (DWORD code = 0; code <= 8; ++code) {
        const auto index = BaudCodeToIndex(code);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(BaudIndexToCode(*index), code);
    }
    EXPECT_EQ(BaudTexts()[*BaudCodeToIndex(8)], "800");
    EXPECT_EQ(BaudTexts()[*BaudCodeToIndex(1)], "500");
    EXPECT_EQ(BaudIndexToCode(8), 0u);  // "1000"
    EXPECT_FALSE(BaudCodeToIndex(9).has_value());
    EXPECT_FALSE(BaudIndexToCode(-1).has_value());
    struct Case {
        const char* language;
        int index;
    };
    // The language match ignores case but is not a prefix match, so "Eng" falls to 0. Empty or
    // unknown names also give index 0.
    for (const Case& c : {Case{"German", 1}, Case{"", 0}, Case{"german", 1}, Case{"Klingon", 0}, Case{"Eng", 0}})
        EXPECT_EQ(FindLanguageIndex(Languages(), c.language), c.index) << c.language;
}

TEST(ProjectSettingsTables, EditLinesKeepTheStoredLineEnds)
{
    EXPECT_EQ(ToEditLines("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(ToStoredLines("a\nb\n"), "a\r\nb\r\n");
    // Text that already has CR LF is not doubled.
    EXPECT_EQ(ToStoredLines("a\r\nb"), "a\r\nb");
    // Untouched, a description with bare line ends keeps its bytes; edited,
    // it is stored with CR LF.
    CCanOpen3Model model;
    model.description = "line\nnext\r\nlast";
    ExtraPage page(&model);
    EXPECT_EQ(page.description, "line\nnext\nlast");
    // Apply returns false when nothing changed and then leaves the mixed line ends untouched.
    // After an edit, every line end is stored as CR LF.
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(model.description, "line\nnext\r\nlast");
    page.description += "\nmore";
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.description, "line\r\nnext\r\nlast\r\nmore");
}

class ProjectSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three devices from the sample library, at node ids 1, 5 and 12.
        plc = AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
        dio = AddDevice(model, "TARN_DIO16.eds", 5, nullptr);
        aio = AddDevice(model, "TARN_AIO4.eds", 12, nullptr);
        ASSERT_TRUE(plc && dio && aio);
        GetLogView().Flush();
    }
    void TearDown() override { GetLogView().Flush(); }

    ScriptedMessageBox boxes;
    CCanOpen3Model model;
    CCanDevice* plc = nullptr;
    CCanDevice* dio = nullptr;
    CCanDevice* aio = nullptr;
};

TEST_F(ProjectSettingsTest, GlobalPageOffersMastersAndKeepsTunedValues)
{
    CCanDevice* plc2 = AddDevice(model, "TARN_PLC_M1.eds", 20, nullptr);
    ASSERT_NE(plc2, nullptr);
    ASSERT_NE(model.SetMasterDevice(plc), 0);
    GetLogView().Flush();
    model.language = "german";
    model.baudRate = 8;

    GlobalPage page(&model);
    page.Init();
    ASSERT_EQ(page.masters.size(), 2u);
    // Only the two PLC devices are listed as masters. Each is shown as its node id followed
    // directly by the name, with no space.
    EXPECT_EQ(page.masters[0].text, "1TARN PLC M1");
    EXPECT_EQ(page.masters[1].text, "20TARN PLC M1");
    EXPECT_EQ(page.master, 0);
    EXPECT_EQ(page.language, 1);
    EXPECT_EQ(BaudTexts()[page.baud], "800");

    // OK without another master leaves the master's tuned slave values
    // alone; the language is written as the list spells it.
    CObjDictNode* heartbeat = dio->FindNode(0x1017, 0);
    ASSERT_NE(heartbeat, nullptr);
    // Changes a slave's heartbeat value. The check below shows that OK without a new master keeps
    // it.
    heartbeat->SetValue("999");
    // The first Apply returns true only because "german" is rewritten as "German". The second
    // finds nothing changed.
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.language, "German");
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(heartbeat->GetValue(), "999");
    EXPECT_EQ(model.GetMasterDevice(), plc);

    // Another master, "1000" and English.
    page.master = 1;
    page.baud = 8;
    page.language = 0;
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.GetMasterDevice(), plc2);
    // List position 8 stores code 0.
    EXPECT_EQ(model.baudRate, 0u);
    EXPECT_EQ(model.language, "English");
}

TEST_F(ProjectSettingsTest, GlobalPageKeepsABaudCodeItDoesNotOffer)
{
    model.baudRate = 9;
    model.language = "";
    GlobalPage page(&model);
    page.Init();
    // Code 9 has no list position, so baud is -1 and Apply leaves the stored 9 in place.
    EXPECT_EQ(page.baud, -1);
    EXPECT_EQ(page.language, 0);
    // Empty language maps to index 0 and is written out as "English", which is why Apply returns
    // true.
    EXPECT_TRUE(page.Apply());  // the language becomes "English"
    EXPECT_EQ(model.baudRate, 9u);
    EXPECT_EQ(model.language, "English");
}

TEST_F(ProjectSettingsTest, SyncPageFindsTheProducer)
{
    {
        SyncPage page(&model);
        page.Init();
        EXPECT_EQ(page.producers.size(), 3u);
        // Sync producers are shown as node id, space, name, and all three devices are offered.
        EXPECT_EQ(page.producers[0].text, "1 TARN PLC M1");
        // No device marks itself as producer yet, so nothing is selected and the controls stay
        // off.
        EXPECT_EQ(page.producer, -1);
        EXPECT_EQ(page.global, 0);
        EXPECT_FALSE(page.controlsEnabled);
    }
    // Two producers: the one listed last (the lower node id) wins and its
    // times fill the fields, whatever their notation.
    for (CCanDevice* device : {dio, aio}) device->FindNode(0x1005, 0)->SetValue("0x40000080");
    // 0x2710 is 10000, which shows that hexadecimal values are read into the fields.
    dio->FindNode(0x1006, 0)->SetValue("0x2710");
    dio->FindNode(0x1007, 0)->SetValue("500");
    SyncPage page(&model);
    page.Init();
    ASSERT_GE(page.producer, 0);
    EXPECT_EQ(page.producers[page.producer].device, dio);
    EXPECT_EQ(page.global, 1);
    EXPECT_TRUE(page.controlsEnabled);
    EXPECT_EQ(page.cyclePeriod, 10000u);
    EXPECT_EQ(page.windowLength, 500u);

    // Another producer chosen: its times.
    aio->FindNode(0x1006, 0)->SetValue("2000");
    page.producer = IndexOfDevice(page.producers, aio);
    // OnProducer reloads the times from the newly chosen device, here its 2000.
    page.OnProducer();
    EXPECT_EQ(page.producerDevice, aio);
    EXPECT_EQ(page.cyclePeriod, 2000u);
    // "Global" off: no producer, controls off.
    page.global = 0;
    page.OnGlobal();
    EXPECT_EQ(page.producer, -1);
    EXPECT_FALSE(page.controlsEnabled);
    page.global = 1;
    page.OnGlobal();
    // Turning global back on selects the first listed producer.
    EXPECT_EQ(page.producer, 0);
    EXPECT_TRUE(page.controlsEnabled);
}

TEST_F(ProjectSettingsTest, SyncPageApplyMakesOneProducer)
{
    // 777 is written on every device so the test can see the non-producers reset to their
    // defaults.
    for (CCanDevice* device : {plc, dio, aio}) device->FindNode(0x1006, 0)->SetValue("777");
    SyncPage page(&model);
    page.Init();
    page.global = 1;
    page.OnGlobal();
    page.producer = IndexOfDevice(page.producers, aio);
    EXPECT_EQ(page.producers[page.producer].text, "12 TARN AIO4");
    page.cyclePeriod = 10000;
    page.windowLength = 2500;
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.syncGlobal, 1u);
    // 0x40000080 is 1073741824 + 128 = 1073741952, stored in decimal.
    EXPECT_EQ(Value(aio, 0x1005), "1073741952");
    EXPECT_EQ(Value(aio, 0x1006), "10000");
    EXPECT_EQ(Value(aio, 0x1007), "2500");
    for (const CCanDevice* other : {plc, dio})
        for (WORD index : {0x1005, 0x1006, 0x1007})
            EXPECT_EQ(Value(other, index), other->FindNode(index, 0)->GetDefaultValue());
    // The network's own times are not the page's business.
    EXPECT_EQ(model.syncCyclePeriod, 0u);

    // "Global" off: every device back to its defaults.
    page.global = 0;
    page.OnGlobal();
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.syncGlobal, 0u);
    for (const CCanDevice* device : {plc, dio, aio})
        for (WORD index : {0x1005, 0x1006, 0x1007})
            EXPECT_EQ(Value(device, index), device->FindNode(index, 0)->GetDefaultValue());
    // Applying again with nothing changed returns false.
    EXPECT_FALSE(page.Apply());
}

TEST_F(ProjectSettingsTest, SyncTimesMustBeWholeNumbers)
{
    struct Case {
        const char* period;
        const char* window;
        bool accepted;
        int failedField;
    };
    // Each field is taken as an unsigned decimal with spaces allowed. Letters, a sign, hexadecimal
    // and empty text are refused. When both fields are bad, the period is the one reported.
    const Case cases[] = {
        {" 10000 ", "0", true, -1},
        {"12a", "0", false, IDC_SYNC_PERIOD},
        {"-5", "0", false, IDC_SYNC_PERIOD},
        {"100", "0x10", false, IDC_SYNC_WINDOW},
        {"", "1", false, IDC_SYNC_PERIOD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        SyncPage page(&model);
        page.Init();
        // Preset to 1 so the accepted case visibly replaces it with 10000.
        page.cyclePeriod = 1;
        DialogFieldMap fields;
        CDataExchange load(fields, false);
        page.DoDataExchange(load);
        fields.texts[IDC_SYNC_PERIOD] = c.period;
        fields.texts[IDC_SYNC_WINDOW] = c.window;
        boxes.shown.clear();
        CDataExchange save(fields, true);
        page.DoDataExchange(save);
        EXPECT_EQ(!save.Failed(), c.accepted);
        EXPECT_EQ(save.FailedField(), c.failedField);
        if (c.accepted) {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(page.cyclePeriod, 10000u);
        } else {
            // Exactly one box is shown, because the exchange stops at the first refused field.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "Please enter an integer.");
        }
    }
}

TEST_F(ProjectSettingsTest, SyncTimesKeepTheirThirtyTwoBits)
{
    // The network's times start the page; a producer's own replace them.
    model.syncCyclePeriod = 3000000000u;
    model.syncWindowLength = 0x80000000u;
    // Before Init, the page holds the network's times, which here lie above the signed 32-bit
    // range.
    EXPECT_EQ(SyncPage(&model).cyclePeriod, 3000000000u);
    EXPECT_EQ(SyncPage(&model).windowLength, 0x80000000u);

    dio->FindNode(0x1005, 0)->SetValue("0x40000080");
    dio->FindNode(0x1006, 0)->SetValue("3000000000");
    dio->FindNode(0x1007, 0)->SetValue("0xFFFFFFFF");
    SyncPage page(&model);
    page.Init();
    ASSERT_EQ(page.producerDevice, dio);
    DialogFieldMap fields;
    CDataExchange load(fields, false);
    page.DoDataExchange(load);
    EXPECT_EQ(fields.texts[IDC_SYNC_PERIOD], "3000000000");
    // 0xFFFFFFFF is shown as decimal 4294967295.
    EXPECT_EQ(fields.texts[IDC_SYNC_WINDOW], "4294967295");

    // OK with the fields untouched writes the same times back.
    CDataExchange save(fields, true);
    page.DoDataExchange(save);
    ASSERT_FALSE(save.Failed());
    page.Apply();
    EXPECT_EQ(Value(dio, 0x1006), "3000000000");
    EXPECT_EQ(Value(dio, 0x1007), "4294967295");

    // A typed time up to 0xFFFFFFFF is taken; one beyond is refused.
    struct Case {
        const char* period;
        bool accepted;
    };
    // 2147483648 is just above the signed range and is taken. 4294967296 is 2^32, one beyond 32
    // bits, and is refused.
    for (const Case& c : {Case{"2147483648", true}, Case{"4294967295", true}, Case{"4294967296", false}}) {
        fields.texts[IDC_SYNC_PERIOD] = c.period;
        boxes.shown.clear();
        CDataExchange typed(fields, true);
        page.DoDataExchange(typed);
        EXPECT_EQ(!typed.Failed(), c.accepted) << c.period;
        // A refused exchange is never applied, so the stored period stays at the last accepted
        // value.
        if (!c.accepted) continue;
        page.Apply();
        EXPECT_EQ(Value(dio, 0x1006), c.period);
    }
}

TEST_F(ProjectSettingsTest, OutputPageWritesTheThreeOptions)
{
    model.saveOnlyDifference = 1;
    OutputPage page(&model);
    EXPECT_EQ(page.saveOnlyDifference, 1);
    EXPECT_EQ(page.disableUnusedPdo, 0);
    // Nothing changed yet, so Apply returns false.
    EXPECT_FALSE(page.Apply());
    page.saveOnlyDifference = 0;
    page.disableUnusedPdo = 1;
    page.includeMappable = 1;
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(model.saveOnlyDifference, 0u);
    EXPECT_EQ(model.disableUnusedPdo, 1u);
    EXPECT_EQ(model.includeMappable, 1u);
}

TEST(ProjectSettingsLog, LoggingPageWritesModeOneOrZero)
{
    struct Case {
        int stored;
        int enable;
        int mode;
    };
    // A stored mode is read as enabled when it is nonzero, and Apply writes back the enable flag
    // itself. A stored 2 therefore becomes 1 or 0.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 0}, Case{2, 1, 1}, Case{2, 0, 0}}) {
        SetLogSettings(c.stored, "", "log");
        LogPage page;
        page.Init();
        EXPECT_EQ(page.enable, c.stored != 0 ? 1 : 0);
        EXPECT_EQ(page.ControlsEnabled(), c.stored != 0);
        EXPECT_EQ(page.extension, "log");
        page.enable = c.enable;
        page.extension = "dlg";
        EXPECT_TRUE(page.Apply());
        std::string path;
        std::string extension;
        EXPECT_EQ(GetLogSettings(path, extension), c.mode);
        EXPECT_EQ(extension, "dlg");
    }
    // Resets the shared log settings so later tests start from mode 0.
    SetLogSettings(0, "", "");
}

// The page takes only a program log path and a device log extension that an
// opened project could bring back; anything else is refused with the rule,
// nothing is written and the field keeps the focus.
TEST(ProjectSettingsLog, LoggingPageRefusesWhatAProjectCouldNotBringBack)
{
    const std::filesystem::path dir = ProcessTempDir();
    const std::string folder = (dir / "folder.log").string();
    // A real folder named like a log file lets the folder check be reached past the name check.
    std::filesystem::create_directories(folder);
    const std::string good = (dir / "program.log").string();
    struct Case {
        int storedMode;
        std::string storedPath;
        int enable;
        std::string path;
        std::string extension;
        int failedField;  // -1: taken
        std::string message;
    };
    const std::string pathRule = kLogPathRule;
    const std::string extensionRule = kLogExtensionRule;
    // The name check ignores case, as Run.TXT shows. Empty path and extension are taken. An
    // extension with path parts, or one naming EDS files, is refused.
    const Case cases[] = {
        {0, "", 1, good, "log", -1, ""},
        {0, "", 1, "", "", -1, ""},
        {0, "", 1, (dir / "Run.TXT").string(), ".txt", -1, ""},
        {0, "", 1, (dir / "run.sh").string(), "log", IDC_LOG_PATH,
         "The program log \"" + (dir / "run.sh").string() +
             "\" cannot be used: its name does not end in \".log\" or \".txt\". " + pathRule},
        {1, good, 1, folder, "log", IDC_LOG_PATH,
         "The program log \"" + folder + "\" cannot be used: it is a folder. " + pathRule},
        {1, good, 1, good, "../x", IDC_LOG_EXTENSION,
         "The device log extension \"../x\" cannot be used: it is not a plain file extension. " + extensionRule},
        {1, good, 1, good, "EDS", IDC_LOG_EXTENSION,
         "The device log extension \"EDS\" cannot be used: device logs would replace the EDS files. " +
             extensionRule},
        // Logging off: a stored setting left as it is names nothing written
        // to; a changed one is checked.
        {0, "/var/tmp/run.sh", 0, "/var/tmp/run.sh", "", -1, ""},
        {0, good, 0, "/var/tmp/run.sh", "", IDC_LOG_PATH,
         "The program log \"/var/tmp/run.sh\" cannot be used: its name does not end in \".log\" or \".txt\". " +
             pathRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.extension);
        SetLogSettings(c.storedMode, c.storedPath, "log");
        ScriptedMessageBox boxes;
        LogPage page;
        page.Init();
        DialogFieldMap fields;
        CDataExchange load(fields, false);
        page.DoDataExchange(load);
        // Typed over what the load exchange wrote, as a user would.
        fields.checks[IDC_ENABLE_LOGGING] = c.enable;
        fields.texts[IDC_LOG_PATH] = c.path;
        fields.texts[IDC_LOG_EXTENSION] = c.extension;
        CDataExchange save(fields, true);
        page.DoDataExchange(save);
        EXPECT_EQ(save.FailedField(), c.failedField);
        std::string path;
        std::string extension;
        if (c.failedField < 0) {
            EXPECT_TRUE(boxes.shown.empty());
            // Only accepted cases are applied. Logging off still stores the typed path.
            page.Apply();
            EXPECT_EQ(GetLogSettings(path, extension), c.enable);
            EXPECT_EQ(path, c.path);
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].style, MB_OK | MB_ICONEXCLAMATION);
        // The sheet applies nothing of a page that was refused.
        EXPECT_EQ(GetLogSettings(path, extension), c.storedMode);
        EXPECT_EQ(path, c.storedPath);
    }
    SetLogSettings(0, "", "");
    // Removes what the cases created in the shared temp folder.
    for (const char* made : {"folder.log", "program.log", "Run.TXT"}) std::filesystem::remove_all(dir / made);
}

}  // namespace
