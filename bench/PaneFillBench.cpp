// Filling the workspace trees: the EDS View of the largest corpus device
// (every entry with its seven properties) and the PDO list of 127 devices as
// a project's activation announces them, for the sample network and for
// devices with 32 PDOs each. The counters give the item counts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchApp.h"
#include "../tests/support/SampleNetwork.h"
#include "CanException.h"
#include "FileView.h"
#include "LogView.h"
#include "PaneTree.h"
#include "ResourceView.h"

namespace {

// The panes look objects up in this network.
class BenchProjects : public IPaneProjects {
public:
    // Registers itself as the process-wide pane projects for its lifetime; declared before the
    // view, it outlives it, so the registration stands until the view is gone.
    explicit BenchProjects(CCanOpen3Model& model) : m_model(model) { SetPaneProjects(this); }
    ~BenchProjects() override { SetPaneProjects(nullptr); }
    CCanOpen3Model* ActiveModel() const override { return &m_model; }
    // A device counts as held when ResolveDevice finds it in this one model.
    bool IsHeldByOpenProject(const void* device) const override { return ResolveDevice(&m_model, device) != nullptr; }

private:
    CCanOpen3Model& m_model;
};

// Counts top-level and nested items alike, depth first with an explicit stack; an empty tree gives
// 0, and a root with two children, one of them with a child, gives 4.
int CountItems(const QTreeWidget& tree)
{
    int count = 0;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) stack.push_back(tree.topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        ++count;
        for (int i = 0; i < item->childCount(); ++i) stack.push_back(item->child(i));
    }
    return count;
}

// The corpus device with the most dictionary entries that imports.
std::unique_ptr<CCanDevice> LargestCorpusDevice()
{
    const std::filesystem::path root = std::filesystem::path(DORVANE_CORPUS_DIR) / "eds";
    std::error_code ec;
    std::unique_ptr<CCanDevice> best;
    // No corpus folder yields a null device, which the benchmark turns into a skip.
    if (!std::filesystem::is_directory(root, ec)) return best;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        // Only regular files ending in .eds, .dcf or .EDS are tried; the comparison is
        // case-sensitive.
        if (!it->is_regular_file(ec) || (ext != ".eds" && ext != ".dcf" && ext != ".EDS")) continue;
        auto device = std::make_unique<CCanDevice>(FALSE);
        device->SetNodeId(1);
        // A file that throws on import is left out and the walk goes on with the next one.
        try {
            device->ReloadEds(it->path().string());
        } catch (const std::exception&) {
            continue;
        }
        // Strictly greater, so of two devices with the same entry count the one met first stays.
        if (best == nullptr || device->GetNodes().size() > best->GetNodes().size()) best = std::move(device);
    }
    GetLogView().Flush();
    return best;
}

void BM_EdsViewFillLargestCorpusDevice(benchmark::State& state)
{
    App();
    CCanOpen3Model model;
    std::unique_ptr<CCanDevice> largest = LargestCorpusDevice();
    if (largest == nullptr) {
        state.SkipWithError("no corpus device");
        return;
    }
    // The raw pointer is taken before the model takes ownership and stays valid while the model
    // lives.
    CCanDevice* device = largest.get();
    model.AppendChild(std::move(largest));
    BenchProjects projects(model);
    ResourceView view;
    view.Create();
    view.OnInitialUpdate();
    // Every iteration loads the same device's whole tree into the same view, so the time is that
    // of one complete fill.
    for (auto _ : state) view.LoadTree(device, 1);
    state.counters["entries"] = static_cast<double>(device->GetNodes().size());
    // Counted after the loop, from the tree as the last fill left it.
    state.counters["items"] = CountItems(view);
}
BENCHMARK(BM_EdsViewFillLargestCorpusDevice)->Unit(benchmark::kMillisecond);

// What a project's activation sends the PDO list: a reset, every device,
// then every connected PDO.
void Announce(FileView& view, const CCanOpen3Model& model)
{
    view.OnAppMessage(WM_RESET_PANES, 0, 0);
    for (CCanDevice* device : model.GetDevices()) {
        // Device and PDO pointers travel as integer lParam values, as the message comments in
        // AppMessages.h describe.
        view.OnAppMessage(WM_DEVICE_ADDED, 0, reinterpret_cast<std::intptr_t>(device));
        // Only connected PDOs are announced, each with wParam 1 for connected.
        for (const auto& [key, pdo] : device->GetPdoMap())
            if (pdo->IsConnected())
                view.OnAppMessage(WM_PDO_CONNECTION_CHANGED, 1, reinterpret_cast<std::intptr_t>(pdo.get()));
    }
}

// Times announcing model to a PDO list.
void FillPdoList(benchmark::State& state, CCanOpen3Model& model)
{
    GetLogView().Flush();
    BenchProjects projects(model);
    FileView view;
    view.Create();
    view.OnInitialUpdate();
    for (auto _ : state) Announce(view, model);
    state.counters["devices"] = model.GetDeviceCount();
    // Read from the last device only; in the 127-device benchmark every device comes from the same
    // generated EDS.
    state.counters["pdos_per_device"] = static_cast<double>(model.GetDevices().back()->GetPdoCount());
    state.counters["items"] = CountItems(view);
}

void BM_PdoListFillSampleNetwork(benchmark::State& state)
{
    App();
    CCanOpen3Model model;
    samplenet::BuildFullNetwork(model);
    FillPdoList(state, model);
}
BENCHMARK(BM_PdoListFillSampleNetwork)->Unit(benchmark::kMillisecond);

// An EDS with 16 receive and 16 transmit PDOs, each mapping four objects,
// half of them set up as connected.
std::string PdoHeavyEds()
{
    // list collects the numbered OptionalObjects lines and objects the section texts, in the same
    // order; count numbers the lines from 1.
    std::string list;
    std::string objects;
    int count = 0;
    auto add = [&](unsigned index, const std::string& text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", index);
        list += std::to_string(++count) + "=0x" + hex + "\r\n";
        objects += text;
    };
    auto var = [](const std::string& section, const std::string& name, const std::string& type,
                  const std::string& access, const std::string& value) {
        return "[" + section + "]\r\nParameterName=" + name + "\r\nObjectType=0x7\r\nDataType=" + type +
               "\r\nAccessType=" + access + "\r\nDefaultValue=" + value + "\r\nPDOMapping=1\r\n\r\n";
    };
    // The record 0x2000: sub-index 0 gives the count 4, and sub-indexes 1 to 4 are read-write
    // entries of DataType 0x0006.
    std::string app = "[2000]\r\nParameterName=Data\r\nObjectType=0x9\r\nSubNumber=5\r\n\r\n" +
                      var("2000sub0", "Count", "0x0005", "ro", "4");
    for (int s = 1; s <= 4; ++s) app += var("2000sub" + std::to_string(s), "Word", "0x0006", "rw", "0");
    for (int dir = 0; dir < 2; ++dir)
        for (int n = 0; n < 16; ++n) {
            // Receive parameters from 0x1400, transmit parameters from 0x1800; dir 1 and n 3 give
            // 0x1803.
            const unsigned comm = (dir == 0 ? 0x1400u : 0x1800u) + n;
            char hex[8];
            std::snprintf(hex, sizeof hex, "%X", comm);
            const std::string c = hex;
            // Even n are connected, so 8 of the 16 PDOs of each direction.
            const bool connected = n % 2 == 0;
            char cob[32];
            // COB-ID 0x300, plus 0x100 per direction, plus n, with the top bit set for unconnected
            // ones: dir 0, n 1 gives 0x80000301; dir 1, n 2 gives 0x402.
            std::snprintf(cob, sizeof cob, "0x%X", (connected ? 0u : 0x80000000u) + 0x300u + dir * 0x100u + n);
            add(comm, "[" + c + "]\r\nParameterName=PDO communication parameter\r\nObjectType=0x9\r\nSubNumber=3\r\n\r\n" +
                          var(c + "sub0", "Count", "0x0005", "ro", "2") + var(c + "sub1", "COB-ID", "0x0007", "rw", cob) +
                          var(c + "sub2", "Transmission type", "0x0005", "rw", "255"));
            // The mapping parameter sits 0x200 above its communication parameter, so 0x1803 pairs
            // with 0x1A03.
            std::snprintf(hex, sizeof hex, "%X", comm + 0x200);
            const std::string m = hex;
            std::string mapping = "[" + m + "]\r\nParameterName=PDO mapping parameter\r\nObjectType=0x9\r\nSubNumber=5\r\n\r\n" +
                                  var(m + "sub0", "Count", "0x0005", "rw", "4");
            for (int s = 1; s <= 4; ++s)
                mapping += var(m + "sub" + std::to_string(s), "Object", "0x0007", "rw",
                               "0x200" + std::to_string(s) + "0010");
            add(comm + 0x200, mapping);
        }
    // Added after the 64 PDO sections, so 0x2000 is entry 65 and count ends at 65.
    add(0x2000, app);
    // The text is assembled only here, once count holds its final value for SupportedObjects.
    return "[FileInfo]\r\nFileName=pdos.eds\r\nEDSVersion=4.0\r\n\r\n"
           "[DeviceInfo]\r\nVendorName=Bench\r\nProductName=PDO device\r\nNrOfRXPDO=16\r\nNrOfTXPDO=16\r\n\r\n"
           "[MandatoryObjects]\r\nSupportedObjects=1\r\n1=0x1000\r\n\r\n"
           "[1000]\r\nParameterName=Device type\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=ro\r\n"
           "DefaultValue=0x00000191\r\nPDOMapping=0\r\n\r\n"
           "[OptionalObjects]\r\nSupportedObjects=" +
           std::to_string(count) + "\r\n" + list + "\r\n" + objects;
}

void BM_PdoListFill127DevicesWith32Pdos(benchmark::State& state)
{
    App();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dorvane_bench_pdos_" + std::to_string(::getpid()) + ".eds");
    // The unnamed stream is destroyed at the end of this statement, so the file is closed and
    // complete before the first import reads it.
    std::ofstream(file, std::ios::binary) << PdoHeavyEds();
    CCanOpen3Model model;
    for (int node = 1; node <= CCanOpen3Model::MAX_NODE_ID; ++node) {
        auto device = std::make_unique<CCanDevice>(FALSE);
        device->SetNodeId(node);
        try {
            device->ReloadEds(file.string());
        } catch (const std::exception&) {
            // The file is removed before skipping, so a failed import leaves nothing behind in the
            // temporary folder.
            std::filesystem::remove(file);
            state.SkipWithError("the generated EDS does not import");
            return;
        }
        model.AppendChild(std::move(device));
    }
    std::filesystem::remove(file);
    FillPdoList(state, model);
}
BENCHMARK(BM_PdoListFill127DevicesWith32Pdos)->Unit(benchmark::kMillisecond);

}  // namespace
