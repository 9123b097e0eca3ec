// Whole projects: header and network saved and read back, the safe save, and
// damaged, truncated or foreign files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CanException.h"
#include "ChildProcess.h"
#include "LogCapture.h"
#include "LogSettingsRules.h"
#include "LogView.h"
#include "ProjectFile.h"
#include "RecordingAppEvents.h"
#include "SampleNetwork.h"

using namespace samplenet;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    // The folder name is built from the suite name, the test name and the process id, so two
    // processes running the same test do not share a folder.
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests have "/" in their names.
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = fs::temp_directory_path() / ("dorvane_net_" + std::to_string(::getpid()) + "_" + name);
        // A folder of the same name left behind by an earlier run is cleared first, so Names()
        // sees only this test's files.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Uses the error_code overload, so a failed cleanup cannot throw out of the destructor.
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Sorted, so tests can compare it with a fixed list, for example to show that a save left no
    // temporary file next to the project.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty vector, because the iterator range is then empty.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so a shorter write fully replaces a longer file. Write failures are not
// reported.
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Passed only to Store and to the archive built in memory; no test writes a file at this path.
const std::string kPath = "/projects/plant.dvx";

// Reads bytes as a project into model; true when it loaded. Only the
// reader's own errors are expected.
bool ReadBytes(const std::vector<BYTE>& bytes, CCanOpen3Model& model)
{
    try {
        CArchive ar(CArchive::load, bytes, kPath);
        // Any exception other than the two caught below escapes and fails the calling test.
        ProjectFile::Read(ar, model);
        return true;
    } catch (const ArchiveError&) {
        return false;
    } catch (const CCanException&) {
        return false;
    }
}

// A network with one device of every sample kind, groups, links, a
// connection, module parameters and options.
void BuildSmallNetwork(CCanOpen3Model& model)
{
    CCanGroup* cell = AddGroup(model, "Cell", {100, 100});
    CCanGroup* spare = AddGroup(model, "Spare", {100, 600});
    AddDevice(model, "TARN_PLC_M1.eds", 1, cell);
    AddDevice(model, "TARN_DIO16.eds", 2, cell);
    AddDevice(model, "TARN_AIO4.eds", 3, spare);
    CCanDevice* coupler = AddDevice(model, "TARN_MBC8.eds", 4, cell);
    // Node 5 has no group, so the network also holds a device outside every group.
    AddDevice(model, "TARN_HMI_NV.eds", 5, nullptr);
    AddDevice(model, "TARN_SD200.eds", 6, spare);
    // Links the first PDOs of nodes 2 and 5 on COB-ID 0x182, so the stored file holds a
    // connection.
    ConnectFirstPdos(*model.FindDevice(2), *model.FindDevice(5), 0x182);
    ModuleParamSet set;
    set.fixedParams.push_back({0x21000000, FixedParamInfo{nullptr, "Module input"}});
    set.subExtParams.push_back({0x30000000, SubExtEntryList{{0x30000100, nullptr}}});
    coupler->GetModuleParams().push_back({0x00000001, set});
    SetDistinctOptions(model);
}

// GetPartners fills a list; copying it into a vector keeps its order and lets EXPECT_EQ compare it
// with ordered expectations.
std::vector<CCanPdo*> Partners(const CCanPdo* pdo)
{
    std::list<CCanPdo*> list;
    pdo->GetPartners(list);
    return std::vector<CCanPdo*>(list.begin(), list.end());
}

// The model a failed load must leave as it was.
void FillTarget(CCanOpen3Model& target)
{
    // A group and a description mark the target. A load that changes anything shows up in its
    // stored bytes, its description or its child count.
    AddGroup(target, "Kept", {5, 5});
    target.description = "untouched";
}

// The program's log settings come back whatever happens in a test.
struct KeepLogSettings {
    KeepLogSettings() { mode = GetLogSettings(path, extension); }
    // Restores in the destructor, so a failed ASSERT that leaves the test early still puts the
    // settings back.
    ~KeepLogSettings()
    {
        RecordingAppEvents quiet;
        SetLogSettings(mode, path, extension);
    }
    int mode = 0;
    std::string path, extension;
};

class ProjectFileTest : public ::testing::Test {
protected:
    // Each test captures the log, so tests can read or reset the messages produced by a load.
    LogCapture log;
};

}  // namespace

// ---- the full network --------------------------------------------------------

class FullNetworkTest : public ::testing::Test {
protected:
    // The 127-device network is built and stored once for the whole suite. Every test compares
    // against the same saved bytes and must not change original.
    static void SetUpTestSuite()
    {
        LogCapture log;
        original = new CCanOpen3Model;
        BuildFullNetwork(*original);
        saved = new std::vector<BYTE>(ProjectFile::Store(*original, kPath));
    }
    // The pointers are reset after the delete, so nothing from this suite can reach the freed
    // objects.
    static void TearDownTestSuite()
    {
        delete original;
        delete saved;
        original = nullptr;
        saved = nullptr;
    }

    LogCapture log;
    static CCanOpen3Model* original;
    static std::vector<BYTE>* saved;
};

CCanOpen3Model* FullNetworkTest::original = nullptr;
std::vector<BYTE>* FullNetworkTest::saved = nullptr;

TEST_F(FullNetworkTest, ComesBackEqualInEveryStoredField)
{
    ASSERT_EQ(original->GetDeviceCount(), 127);
    TempFolder folder;
    const std::string path = folder.File("plant.dvx");
    // Goes through Save and Load on disk rather than through bytes in memory, so the file path is
    // covered too.
    ProjectFile::Save(*original, path);

    int documentStandIn = 0;
    auto* document = reinterpret_cast<CCanOpen4Doc*>(&documentStandIn);
    CCanOpen3Model back;
    // Set before Load; the checks below require the same pointer on the model and on every device
    // read back.
    back.SetDocument(document);
    // The version read back is 1, the version Store writes in the header's first four bytes.
    const ProjectHeader header = ProjectFile::Load(path, back, false);
    EXPECT_EQ(header.version, 1u);

    // Everything stored is written again byte for byte.
    EXPECT_EQ(ProjectFile::Store(back, kPath), *saved);

    EXPECT_EQ(back.GetDeviceCount(), 127);
    EXPECT_EQ(back.GetChildCount(), original->GetChildCount());
    EXPECT_EQ(back.GetDocument(), document);
    EXPECT_EQ(back.GetName(), "Model");
    EXPECT_EQ(back.baudRate, 3u);
    EXPECT_EQ(back.description, "Line 4 conveyor");
    // Links are counted as the children that are CanLinkComponents.
    size_t links = 0;
    for (const auto& child : back.Children()) links += dynamic_cast<CanLinkComponent*>(child.get()) ? 1 : 0;
    // 115 is 127 nodes minus the 12 multiples of 10 from 10 to 120, the same rule the loop checks
    // for each device.
    EXPECT_EQ(links, 115u);

    for (int node = 1; node <= 127; ++node) {
        CCanDevice* was = original->FindDevice(node);
        CCanDevice* is = back.FindDevice(node);
        ASSERT_NE(is, nullptr) << node;
        EXPECT_EQ(is->GetId(), node);
        EXPECT_EQ(is->GetNetworkModel(), &back);
        EXPECT_EQ(is->GetDocument(), document);
        EXPECT_EQ(is->GetEdsPath(), was->GetEdsPath());
        EXPECT_EQ(is->size(), was->size()) << node;
        EXPECT_EQ(is->GetPdoList().size(), was->GetPdoList().size()) << node;
        EXPECT_EQ(is->GetTxPins().GetPdoMap().size(), was->GetTxPins().GetPdoMap().size()) << node;
        EXPECT_EQ(is->GetRxPins().GetMappableList().size(), was->GetRxPins().GetMappableList().size()) << node;
        EXPECT_EQ(is->GetGroupId(), was->GetGroupId());
        EXPECT_EQ(is->GetLinkComponent() != nullptr, node == 1 || node % 10 != 0) << node;
        if (is->GetLinkComponent()) {
            // Each link runs from port 0 of the device to port 0 of the device's group.
            EXPECT_EQ(is->GetLinkComponent()->GetHeadPort(), is->GetPort(0));
            EXPECT_EQ(is->GetLinkComponent()->GetTailPort(), back.FindGroup(is->GetGroupId())->GetPort(0));
        }
    }
}

TEST_F(FullNetworkTest, PdoPartnersAreFoundOnEveryDeviceAlsoWithoutGroupLink)
{
    CCanOpen3Model back;
    ASSERT_TRUE(ReadBytes(*saved, back));

    // Node 11 is linked to a group, node 20 is not.
    ASSERT_NE(back.FindDevice(11)->GetLinkComponent(), nullptr);
    ASSERT_EQ(back.FindDevice(20)->GetLinkComponent(), nullptr);
    // FindPdo's second argument is 1 for transmit indices (0x18xx) and 0 for receive indices
    // (0x14xx), as the pdo lambda in the next test also does.
    CCanPdo* tx = back.FindDevice(11)->FindPdo(0x1800, 1);
    CCanPdo* rx = back.FindDevice(20)->FindPdo(0x1400, 0);
    ASSERT_TRUE(tx && rx);
    // Each partner list holds the PDO itself and its partner, with node 11's transmit PDO first.
    // The missing group link on node 20 makes no difference.
    const std::vector<CCanPdo*> both{tx, rx};
    EXPECT_EQ(Partners(tx), both);
    EXPECT_EQ(Partners(rx), both);

    CCanPdo* tx2 = back.FindDevice(2)->FindPdo(0x1800, 1);
    CCanPdo* rx3 = back.FindDevice(3)->FindPdo(0x1400, 0);
    ASSERT_TRUE(tx2 && rx3);
    EXPECT_EQ(Partners(tx2), (std::vector<CCanPdo*>{tx2, rx3}));
    EXPECT_TRUE(tx2->IsConnected());
    EXPECT_EQ(Partners(back.FindDevice(4)->FindPdo(0x1400, 0)), std::vector<CCanPdo*>{});
}

namespace {

// The partners a PDO gets from walking the whole network for its COB-ID:
// device by device in the network's child order, transmit PDOs before
// receive PDOs, every PDO whose COB-ID (bit 30 cleared) equals this one's
// raw COB-ID; none for an unused 11-bit identifier.
std::vector<CCanPdo*> WalkedPartners(const CCanOpen3Model& model, const CCanPdo& pdo)
{
    std::vector<CCanPdo*> found;
    const DWORD cobId = pdo.GetRawCobId();
    if (cobId >= CCanPdo::COBID_INVALID && cobId <= (CCanPdo::COBID_INVALID | 0xFFFFu)) return found;
    for (const auto& child : model.Children()) {
        const auto* device = dynamic_cast<const CCanDevice*>(child.get());
        if (device == nullptr) continue;
        std::vector<CCanPdo*> pdos;
        device->GetPdos(pdos, 1, TRUE);
        device->GetPdos(pdos, 0, FALSE);
        // Others are compared by GetCobId against this PDO's raw value. For node 6's 0x1403, raw
        // 0x60000123, no PDO's value with bit 30 cleared can be equal, not even its own, so its
        // list is empty.
        for (CCanPdo* other : pdos)
            if (other->GetCobId() == cobId) found.push_back(other);
    }
    return found;
}

}  // namespace

TEST_F(ProjectFileTest, AfterALoadPartnerListsAreThoseOfAWalkOverTheNetwork)
{
    CCanOpen3Model model;
    CCanGroup* cell = AddGroup(model, "Cell", {100, 100});
    // Added out of node order: partners follow the network's order.
    for (const auto& [file, node] : std::vector<std::pair<std::string, int>>{
             {"TARN_PLC_M1.eds", 1}, {"TARN_SD200.eds", 9}, {"TARN_SD200.eds", 4}, {"TARN_SD200.eds", 6},
             {"TARN_DIO16.eds", 2}})
        ASSERT_NE(AddDevice(model, file, node, cell), nullptr) << file;
    // One COB-ID written in several texts; 29-bit identifiers; bit 30 set;
    // unused identifiers of 11 and 29 bits.
    const struct {
        int node;
        WORD comm;
        const char* cobId;
    } cobIds[] = {
        {9, 0x1800, "0x1A0"},      {4, 0x1400, "416"},         {6, 0x1402, "0x000001a0"},
        {1, 0x1400, "0X1A0"},      {4, 0x1801, "0x20000123"},  {9, 0x1401, "536871203"},
        {6, 0x1403, "0x60000123"}, {6, 0x1801, "$NODEID+0x2000011E"},  {9, 0x1802, "0xa0000124"},
        {2, 0x1800, "0x80000182"}, {2, 0x1400, "0x80000182"},  {6, 0x1800, "0x202"},
    };
    // Sets subindex 1 of each communication index from text. 0x1A0 is also written as decimal 416,
    // as zero-padded lower case and with "0X". Decimal 536871203 is 0x20000123. On node 6,
    // $NODEID+0x2000011E gives 0x20000124, node 9's 0x1802 identifier apart from bit 31.
    for (const auto& row : cobIds) model.FindDevice(row.node)->FindNode(row.comm, 1)->SetValue(row.cobId);

    CCanOpen3Model back;
    // Read back from stored bytes, so the partner lists are the ones the reader builds.
    ASSERT_TRUE(ReadBytes(ProjectFile::Store(model, kPath), back));
    auto pdo = [&back](int node, WORD comm) {
        CCanPdo* found = back.FindDevice(node)->FindPdo(comm, comm >= 0x1800 ? 1 : 0);
        EXPECT_NE(found, nullptr) << node << " " << comm;
        return found;
    };

    // One producer, three consumers, the node-1 consumer first.
    const std::vector<CCanPdo*> connection{pdo(1, 0x1400), pdo(9, 0x1800), pdo(4, 0x1400), pdo(6, 0x1402)};
    // Every member of the connection sees the same list, including itself.
    for (CCanPdo* member : connection) EXPECT_EQ(Partners(member), connection);
    // Bit 30 is left out when others look for partners, not when the PDO
    // that carries it looks.
    const std::vector<CCanPdo*> wide{pdo(9, 0x1401), pdo(4, 0x1801), pdo(6, 0x1403)};
    EXPECT_EQ(Partners(pdo(4, 0x1801)), wide);
    EXPECT_EQ(Partners(pdo(9, 0x1401)), wide);
    // Node 6's 0x1403 appears in the lists of the other two, but its own search keeps bit 30 and
    // finds nothing.
    EXPECT_EQ(Partners(pdo(6, 0x1403)), std::vector<CCanPdo*>{});
    // An unused 29-bit identifier is not in the range that links nothing; a
    // node-relative one is unused (bit 31 set) and links the same.
    EXPECT_EQ(Partners(pdo(6, 0x1801)), (std::vector<CCanPdo*>{pdo(9, 0x1802), pdo(6, 0x1801)}));
    EXPECT_EQ(Partners(pdo(2, 0x1800)), std::vector<CCanPdo*>{});
    // No other PDO uses 0x202, so the list holds only the PDO itself.
    EXPECT_EQ(Partners(pdo(6, 0x1800)), std::vector<CCanPdo*>{pdo(6, 0x1800)});

    // And every other PDO of the network as the walk gives it.
    size_t pdos = 0;
    for (CCanDevice* device : back.GetDevices()) {
        for (const auto& [key, each] : device->GetPdoMap()) {
            EXPECT_EQ(Partners(each.get()), WalkedPartners(back, *each))
                << "node " << device->GetNodeId() << " PDO " << std::hex << each->GetCommIndex();
            ++pdos;
        }
    }
    // Counts the PDOs visited, so the loop cannot pass by comparing nothing.
    EXPECT_EQ(pdos, 2u * 2 + 3u * 8);
}

// ---- saving -------------------------------------------------------------------

namespace {

// A component whose record cannot be written.
class UnwritableComponent : public DiagramComponent {
    DECLARE_SERIAL(UnwritableComponent)

public:
    // Throws only when storing, so a save fails part-way through the records; loading still goes
    // through the base class.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) throw ArchiveError(ArchiveError::Kind::Io, "disk full");
        DiagramComponent::Serialize(ar);
    }
};
IMPLEMENT_SERIAL(UnwritableComponent, 1)

}  // namespace

// The text under a device's symbol.
static std::string NameLabel(const CCanDevice& device)
{
    // Takes the label at CP_BOTTOM_CENTER as the name. A device without such a label gives "(no
    // label)", so the comparison fails with a clear value.
    for (const auto& child : device.Children())
        if (auto* label = dynamic_cast<const DiagramLabel*>(child.get()); label && label->GetControlPoint() == CP_BOTTOM_CENTER)
            return label->GetText();
    return "(no label)";
}

TEST_F(ProjectFileTest, ADeviceShowsItsNameUnderItsSymbolAlsoFromAnOlderProject)
{
    CCanOpen3Model model;
    CCanDevice* unnamed = AddDevice(model, "TARN_AIO4.eds", 2, nullptr);
    // This device is named before it joins the model, so its label shows that name. Node 2's label
    // comes from its EDS.
    auto owned = std::make_unique<CCanDevice>(FALSE);
    owned->SetNodeId(3);
    owned->ReloadEds(EdsFile("TARN_DIO16.eds"));
    owned->SetName("Press left");
    model.AppendChild(std::move(owned));
    EXPECT_EQ(NameLabel(*unnamed), "TARN AIO4");
    EXPECT_EQ(NameLabel(*model.FindDevice(3)), "Press left");

    // Written while the label still showed the product name.
    unnamed->SetName("AIO4 left");
    // SetName does not redraw the label, so the stored record holds a label that differs from the
    // name. Reading it back shows the name.
    ASSERT_EQ(NameLabel(*unnamed), "TARN AIO4");
    CCanOpen3Model back;
    ASSERT_TRUE(ReadBytes(ProjectFile::Store(model, kPath), back));
    EXPECT_EQ(NameLabel(*back.FindDevice(2)), "AIO4 left");
    EXPECT_EQ(NameLabel(*back.FindDevice(3)), "Press left");
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    TempFolder folder;
    const std::string path = folder.File("cell.dvx");
    CCanOpen3Model model;
    BuildSmallNetwork(model);
    ProjectFile::Save(model, path);
    const std::vector<BYTE> before = ReadFile(path);
    ASSERT_FALSE(before.empty());

    // The file system refuses to let the new file grow past half the
    // project: the write itself fails part-way.
    const int status = RunInChild([&] {
        // Exit codes: 2 means the limit could not be set, 3 a ProjectFileError of another kind, 1
        // no error, and 0 the expected CannotWrite.
        if (!LimitFileSize(before.size() / 2)) return 2;
        try {
            ProjectFile::Save(model, path);
        } catch (const ProjectFileError& e) {
            return e.kind() == ProjectFileError::Kind::CannotWrite ? 0 : 3;
        }
        return 1;  // reported as saved
    });
    EXPECT_EQ(status, 0);
    // The old bytes are intact and the folder holds only the project, so the partial write never
    // replaced the file.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cell.dvx"});

    // A second failure, this time raised while a record serialises rather than by the file system.
    model.AppendChild(std::make_unique<UnwritableComponent>());
    try {
        ProjectFile::Save(model, path);
        FAIL() << "saved";
    } catch (const ProjectFileError& e) {
        EXPECT_EQ(e.kind(), ProjectFileError::Kind::CannotWrite);
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(std::string(e.what()).find("has not been changed"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cell.dvx"});  // no temporary file left

    CCanOpen3Model empty;
    // Saving into a folder that does not exist also throws.
    EXPECT_THROW(ProjectFile::Save(empty, folder.File("missing/cell.dvx")), ProjectFileError);
}

TEST_F(ProjectFileTest, SaveWritesTheHeaderWithTheLogSettings)
{
    KeepLogSettings keep;
    RecordingAppEvents events;  // no log file is reopened
    // The event recorder set up above is live while these settings are made and later applied.
    SetLogSettings(2, "/logs/plant.log", "lg");

    TempFolder folder;
    CCanOpen3Model model;
    const std::vector<BYTE> bytes = ProjectFile::Store(model, folder.File("h.dvx"));
    // Version 1 and mode 2 as four little-endian bytes each. Then the length byte 15 and the 15
    // characters of "/logs/plant.log", then the length byte 2 and "lg".
    const std::vector<BYTE> header = {1, 0, 0, 0, 2, 0, 0, 0, 15, '/', 'l', 'o', 'g', 's', '/', 'p', 'l', 'a',
                                      'n', 't', '.', 'l', 'o', 'g', 2, 'l', 'g'};
    ASSERT_GT(bytes.size(), header.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size())), header);

    // Loading applies them again, announced once.
    const std::string path = folder.File("h.dvx");
    WriteFile(path, bytes);
    SetLogSettings(0, "/other.log", "x");
    // Cleared, so only the load's own announcement is counted.
    events.Clear();
    CCanOpen3Model back;
    ProjectFile::Load(path, back);
    std::string logPath, extension;
    EXPECT_EQ(GetLogSettings(logPath, extension), 2);
    EXPECT_EQ(logPath, "/logs/plant.log");
    EXPECT_EQ(extension, "lg");
    EXPECT_EQ(events.Count(WM_LOG_SETTINGS_CHANGED), 1u);

    // A header of version 0 carries no settings and leaves them alone; so
    // does a file that cannot be read.
    std::vector<BYTE> old = {0, 0, 0, 0};
    // A version-0 header is four zero bytes, followed by the same body as before.
    old.insert(old.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size()), bytes.end());
    WriteFile(path, old);
    SetLogSettings(1, "/kept.log", "k");
    events.Clear();
    EXPECT_EQ(ProjectFile::Load(path, back).version, 0u);
    // Three bytes are cut from the end, so the header is whole but the load fails, and the
    // settings must stay as they were.
    std::vector<BYTE> cut(bytes.begin(), bytes.end() - 3);
    WriteFile(path, cut);
    EXPECT_THROW(ProjectFile::Load(path, back), ProjectFileError);
    EXPECT_EQ(GetLogSettings(logPath, extension), 1);
    EXPECT_EQ(logPath, "/kept.log");
    EXPECT_EQ(events.Count(WM_LOG_SETTINGS_CHANGED), 0u);
}

// ---- log settings a project may choose -----------------------------------------

namespace {

struct LogPathCase {
    const char* name;
    std::string file;       // in the test's folder; empty: the path is empty
    const char* reason;     // empty: the project's path is used
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LogPathCase& c, std::ostream* out) { *out << c.name; }

class ProjectLogPathTest : public ::testing::TestWithParam<LogPathCase> {};

}  // namespace

// A project may name a program log that is a ".log" or ".txt" file (or
// none); anything else keeps the program's own mode and path.
TEST_P(ProjectLogPathTest, PathIsUsedOnlyWhenItIsAPlainLogFile)
{
    const LogPathCase& c = GetParam();
    TempFolder folder;
    WriteFile(folder.File("plain.log"), {'x'});
    WriteFile(folder.File("target.txt"), {'x'});
    // link.log points at an existing file and dangling.txt at one that is never made. Each of
    // these names would pass the name rule, so only the kind of file refuses them.
    fs::create_symlink(folder.File("target.txt"), folder.File("link.log"));
    fs::create_symlink(folder.File("nowhere.txt"), folder.File("dangling.txt"));
    fs::create_directory(folder.File("folder.log"));
    ASSERT_EQ(::mkfifo(folder.File("fifo.log").c_str(), 0600), 0);

    ProjectHeader header;
    header.version = 1;
    header.logMode = 2;
    // An empty file field leaves the path empty, which is the NoPath case, and that is accepted.
    header.logPath = c.file.empty() ? std::string() : folder.File(c.file);
    header.logExtension = "log";
    // Mode 1 and this path stand for the program's current settings, which a refused path falls
    // back to.
    const ProjectLogSettings settings = ProjectFile::CheckLogSettings(header, 1, "/current/program.log");
    EXPECT_EQ(settings.extension, "log");
    if (std::string(c.reason).empty()) {
        EXPECT_EQ(settings.mode, 2);
        EXPECT_EQ(settings.path, header.logPath);
        EXPECT_TRUE(settings.refusals.empty());
        EXPECT_EQ(settings.notice, "");
        return;
    }
    EXPECT_EQ(settings.mode, 1);
    EXPECT_EQ(settings.path, "/current/program.log");
    ASSERT_EQ(settings.refusals.size(), 1u);
    EXPECT_EQ(settings.refusals[0], "The log file \"" + header.logPath + "\" named in the project was not used: " +
                                        c.reason + ". The log settings stay as they were.");
    // The user is told which setting, why, the rule and what is used instead.
    EXPECT_EQ(settings.notice, "The program log \"" + header.logPath + "\" named in the project was not used: " +
                                   c.reason + ". The program log must be a file whose name ends in \".log\" or "
                                   "\".txt\" and that, if it exists, is a regular file (not a link, folder or device). "
                                   "The program log stays \"/current/program.log\".");
    // The page's rule is the same one.
    EXPECT_EQ(LogPathRefusal(header.logPath), c.reason);
}

// The name check ignores case (new.TXT and Program.Log pass). A name ending in ".sh" or "/" fails.
// A link is refused as a link whether or not its target exists.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProjectLogPathTest,
    ::testing::Values(LogPathCase{"Existing", "plain.log", ""}, LogPathCase{"NewUpperCaseText", "new.TXT", ""},
                      LogPathCase{"MixedCase", "Program.Log", ""}, LogPathCase{"NoPath", "", ""},
                      LogPathCase{"StartUpFile", ".bashrc", "its name does not end in \".log\" or \".txt\""},
                      LogPathCase{"LogInTheMiddle", "run.log.sh", "its name does not end in \".log\" or \".txt\""},
                      LogPathCase{"FolderPath", "sub/", "its name does not end in \".log\" or \".txt\""},
                      LogPathCase{"SymbolicLink", "link.log", "it is a symbolic link"},
                      LogPathCase{"DanglingLink", "dangling.txt", "it is a symbolic link"},
                      LogPathCase{"Folder", "folder.log", "it is a folder"},
                      LogPathCase{"Pipe", "fifo.log", "it is not a regular file"}),
    [](const ::testing::TestParamInfo<LogPathCase>& info) { return std::string(info.param.name); });

TEST(ProjectLogNotice, NamesEveryRefusedSettingAndWhatIsUsedInstead)
{
    ProjectHeader header;
    header.version = 1;
    header.logMode = 1;
    header.logPath = "/tmp/run.sh";
    header.logExtension = "eds";
    // Run with current mode 0 and with mode 1 plus an empty current path. Both leave no program
    // log and no device logs, so the notice is the same both times.
    for (const auto& [mode, current] : {std::pair<int, std::string>{0, "/current/program.log"}, {1, ""}}) {
        const ProjectLogSettings settings = ProjectFile::CheckLogSettings(header, mode, current);
        // Both the path and the extension "eds" are refused, and the notice joins their two parts
        // with a blank line.
        EXPECT_EQ(settings.refusals.size(), 2u);
        EXPECT_EQ(settings.notice,
                  "The program log \"/tmp/run.sh\" named in the project was not used: its name does not end in "
                  "\".log\" or \".txt\". " + std::string(kLogPathRule) +
                      " No program log is written.\n\nThe device log extension \"eds\" named in the project was "
                      "not used: device logs would replace the EDS files. " + kLogExtensionRule +
                      " No device logs are written.")
            << mode;
    }
}

// A device log is the EDS path with the extension put in its place: only a
// plain extension other than the EDS's own may come from a project.
TEST(ProjectLogExtension, OnlyAPlainExtensionIsUsed)
{
    const char* const notPlain = "it is not a plain file extension";
    const char* const eds = "device logs would replace the EDS files";
    // A leading dot, upper case, digits, '_' and '-' are allowed. Separators, "..", ".", a space
    // and a newline are not. "EDS", ".Dcf" and "eds" are refused whatever their case.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"", nullptr},      {"log", nullptr},  {".txt", nullptr}, {"dev_log-2", nullptr}, {"LOG", nullptr},
        {"../x", notPlain}, {"a/b", notPlain}, {"..", notPlain},  {".", notPlain},        {"a\\b", notPlain},
        {"lo g", notPlain}, {"log\n", notPlain}, {"EDS", eds},    {".Dcf", eds},          {"eds", eds},
    };
    for (const auto& [extension, reason] : cases) {
        ProjectHeader header;
        header.version = 1;
        header.logMode = 1;
        header.logExtension = extension;
        const ProjectLogSettings settings = ProjectFile::CheckLogSettings(header, 0, "");
        // The header's mode 1 is kept even when its extension is refused.
        EXPECT_EQ(settings.mode, 1) << extension;
        if (reason == nullptr) {
            EXPECT_EQ(settings.extension, extension);
            EXPECT_TRUE(settings.refusals.empty()) << extension;
            continue;
        }
        // A refused extension is replaced by an empty one. A newline in it appears as '?', so
        // "log\n" is shown as "log?".
        EXPECT_EQ(settings.extension, "") << extension;
        ASSERT_EQ(settings.refusals.size(), 1u) << extension;
        // The extension is named as one line of plain text.
        std::string shown = extension;
        std::replace(shown.begin(), shown.end(), '\n', '?');
        EXPECT_EQ(settings.refusals[0], "The device log extension \"" + shown +
                                            "\" named in the project was not used: " + reason +
                                            ". No device logs are written.");
        EXPECT_EQ(LogExtensionRefusal(extension), reason) << extension;
    }
}

// Loading such a project keeps the program's settings, logs why, and writes
// nothing into the files it named; saving writes what the project held.
TEST_F(ProjectFileTest, ARefusedLogFileIsLoggedAndLeftAlone)
{
    KeepLogSettings keep;
    TempFolder folder;
    const std::string ownLog = folder.File("own.log");
    SetLogSettings(1, ownLog, "");
    const std::string startUp = folder.File("start-up");
    WriteFile(startUp, {'k', 'e', 'p', 't', '\n'});

    CCanOpen3Model model;
    // The header names an existing file whose name has no log extension, and an extension that
    // contains a path separator. Both must be refused.
    ProjectHeader evil;
    evil.version = 1;
    evil.logMode = 2;
    evil.logPath = startUp;
    evil.logExtension = "../x";
    const std::string path = folder.File("received.dvx");
    // Store's third argument gives the header to write instead of the program's current settings.
    WriteFile(path, ProjectFile::Store(model, path, &evil));
    // Reset, so only the load's messages are checked.
    log.Reset();

    CCanOpen3Model back;
    const ProjectHeader header = ProjectFile::Load(path, back);
    EXPECT_EQ(header.logPath, startUp);
    EXPECT_EQ(header.logExtension, "../x");
    std::string logPath, extension;
    EXPECT_EQ(GetLogSettings(logPath, extension), 1);
    EXPECT_EQ(logPath, ownLog);
    EXPECT_EQ(extension, "");
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // rfind with position 0 checks that each message starts with the given text.
    EXPECT_EQ(messages[0].rfind("The log file \"" + startUp + "\"", 0), 0u);
    EXPECT_EQ(messages[1].rfind("The device log extension \"../x\"", 0), 0u);
    // The file the project named still holds its five bytes.
    EXPECT_EQ(ReadFile(startUp), (std::vector<BYTE>{'k', 'e', 'p', 't', '\n'}));
    const std::vector<BYTE> ownLines = ReadFile(ownLog);
    // Both refusals are written to the program's own log, one per line, in the order they were
    // logged.
    EXPECT_EQ(std::string(ownLines.begin(), ownLines.end()), messages[0] + "\n" + messages[1] + "\n");

    // The header written back is the one read, not the program's settings.
    EXPECT_EQ(ProjectFile::Store(back, path, &header), ReadFile(path));
}

// ---- damaged, truncated and foreign files ------------------------------------

TEST_F(ProjectFileTest, TruncatedFilesLoadWithAnErrorAndChangeNothing)
{
    CCanOpen3Model model;
    BuildSmallNetwork(model);
    const std::vector<BYTE> bytes = ProjectFile::Store(model, kPath);
    {
        CCanOpen3Model whole;
        ASSERT_TRUE(ReadBytes(bytes, whole));
        // A whole copy reads and stores identically, so any failure below comes from the cut
        // alone.
        ASSERT_EQ(ProjectFile::Store(whole, kPath), bytes);
    }

    CCanOpen3Model target;
    FillTarget(target);
    const std::vector<BYTE> targetBytes = ProjectFile::Store(target, kPath);

    // Every cut in the header and the first records, then cuts spread over
    // the whole file, then every cut near the end.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < 1024; ++n) cuts.push_back(n);
    // About 700 evenly spaced cuts from byte 1024 up to 64 bytes before the end. For a 7000-byte
    // file the step is 10; max keeps it at least 1 for small files.
    const size_t step = std::max<size_t>(1, bytes.size() / 700);
    for (size_t n = 1024; n + 64 < bytes.size(); n += step) cuts.push_back(n);
    for (size_t n = bytes.size() - 64; n < bytes.size(); ++n) cuts.push_back(n);

    for (size_t n : cuts) {
        const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        // Every cut reads into the same target, so a partial read at any cut would show in the
        // final comparison.
        EXPECT_FALSE(ReadBytes(part, target)) << "cut at " << n;
    }
    EXPECT_EQ(ProjectFile::Store(target, kPath), targetBytes);
}

TEST_F(ProjectFileTest, TruncatedFileOnDiskIsReportedAsDamaged)
{
    TempFolder folder;
    const std::string path = folder.File("cut.dvx");
    CCanOpen3Model model;
    BuildSmallNetwork(model);
    const std::vector<BYTE> bytes = ProjectFile::Store(model, path);
    CCanOpen3Model target;
    FillTarget(target);
    // Cuts at 0, 3, 40, a third, a half and one byte short. Each must be reported as Damaged with
    // the path in the message.
    for (size_t n : {size_t{0}, size_t{3}, size_t{40}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
        WriteFile(path, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        try {
            ProjectFile::Load(path, target);
            ADD_FAILURE() << "loaded a file cut at " << n;
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(e.kind(), ProjectFileError::Kind::Damaged) << n;
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
    }
    // The target keeps its description and its single group after every failed load.
    EXPECT_EQ(target.description, "untouched");
    EXPECT_EQ(target.GetChildCount(), 1u);
}

TEST_F(ProjectFileTest, DamagedBytesNeverCrashTheReader)
{
    CCanOpen3Model model;
    BuildSmallNetwork(model);
    const std::vector<BYTE> bytes = ProjectFile::Store(model, kPath);
    // A fixed seed, so every run damages the same positions with the same values.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<BYTE> damaged = bytes;
        // Each round changes 1 to 4 bytes, in turn.
        const int changes = 1 + round % 4;
        for (int c = 0; c < changes; ++c) damaged[position(random)] = static_cast<BYTE>(value(random));
        CCanOpen3Model target;
        FillTarget(target);
        const std::vector<BYTE> before = ProjectFile::Store(target, kPath);
        // A load that succeeds may replace the target; only a failed load must leave it unchanged.
        if (ReadBytes(damaged, target)) {
            ++loaded;
        } else {
            EXPECT_EQ(ProjectFile::Store(target, kPath), before) << "round " << round;
        }
    }
    // Most single bytes land in texts and values, so many files still load.
    EXPECT_GT(loaded, 0);
}

TEST_F(ProjectFileTest, ForeignFilesAreNotProjects)
{
    TempFolder folder;
    CCanOpen3Model target;
    FillTarget(target);
    struct Case {
        std::string name;
        std::vector<BYTE> bytes;
    };
    const std::string text = "[FileInfo]\r\nFileName=io.eds\r\n";
    std::vector<BYTE> noise(4096);
    std::mt19937 random(7);
    for (BYTE& b : noise) b = static_cast<BYTE>(random());
    // header-only is version 1, mode 0 and two empty strings, laid out as the header above, with
    // no body after it.
    const std::vector<Case> cases = {
        {"empty.dvx", {}},
        {"text.dvx", std::vector<BYTE>(text.begin(), text.end())},
        {"noise.dvx", noise},
        {"eds.dvx", ReadFile(EdsFile("TARN_DIO16.eds"))},
        {"header-only.dvx", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        WriteFile(path, c.bytes);
        try {
            ProjectFile::Load(path, target);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(e.kind(), ProjectFileError::Kind::Damaged) << c.name;
        }
    }
    // An absent file, and the folder itself given by an empty name, are CannotRead rather than
    // Damaged.
    for (const std::string& path : {folder.File("absent.dvx"), folder.File("")}) {
        try {
            ProjectFile::Load(path, target);
            ADD_FAILURE() << path << " loaded";
        } catch (const ProjectFileError& e) {
            EXPECT_EQ(e.kind(), ProjectFileError::Kind::CannotRead) << path;
        }
    }
    // None of the refused files changed the target.
    EXPECT_EQ(target.description, "untouched");
    EXPECT_EQ(target.GetChildCount(), 1u);
}

TEST_F(ProjectFileTest, AGroupUnderANodeIdOrTwoComponentsUnderOneIdAreDamage)
{
    CCanOpen3Model model;
    CCanGroup* group = AddGroup(model, "Cell", {0, 0});
    // Only a file made elsewhere could hold this: the network never gives a
    // group an id of the node-id range.
    model.RegisterComponent(5, group);
    CCanOpen3Model back;
    // Store writes such a model without complaint; only the read refuses it.
    EXPECT_FALSE(ReadBytes(ProjectFile::Store(model, kPath), back));

    CCanOpen3Model twins;
    CCanGroup* first = AddGroup(twins, "A", {0, 0});
    CCanGroup* second = AddGroup(twins, "B", {0, 300});
    // The second group is registered under the first group's id and given that id, so two
    // components share one id.
    twins.RegisterComponent(first->GetId(), second);
    second->SetId(first->GetId());
    EXPECT_FALSE(ReadBytes(ProjectFile::Store(twins, kPath), back));

    CCanOpen3Model moved;
    CCanDevice* device = AddDevice(moved, "TARN_DIO16.eds", 9, nullptr);
    ASSERT_NE(device, nullptr);
    device->SetNodeId(10);  // no longer under its node id
    EXPECT_FALSE(ReadBytes(ProjectFile::Store(moved, kPath), back));
    // After the failed reads, back holds no children.
    EXPECT_EQ(back.GetChildCount(), 0u);
}
