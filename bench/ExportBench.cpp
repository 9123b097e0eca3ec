// The configuration export of networks built from the sample EDS library:
// a PLC master on node 1 and slaves of every sample kind, added as the New
// Node command adds them (the master takes over the slaves' error control),
// with every second slave's first transmit PDO connected to the next
// slave's first receive PDO. Each run writes the listing, the stream and the
// PLC block files to a temporary folder. Sizes of 16, 32, 64 and 127 devices
// show how the time grows; the counters give the files' sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../tests/support/SampleNetwork.h"
#include "BlockFile.h"
#include "ExportPorts.h"
#include "LogView.h"

namespace {

class BenchDocument : public IProjectDocumentPort {
public:
    std::string path;
    std::string GetProjectPath(const CCanOpen3Model&) override { return path; }
    bool SaveProjectCopy(CCanOpen3Model&, const std::string&) override { return false; }
};

struct Network {
    CCanOpen3Model model;
    std::filesystem::path dir;

    explicit Network(int devices)
    {
        samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
        model.SetMasterDevice(model.FindDevice(1));
        for (int node = 2; node <= devices; ++node) {
            CCanDevice* slave = samplenet::AddDevice(model, samplenet::kSlaveFiles[node % 5], node, nullptr);
            if (slave != nullptr) model.SetupSlaveMonitoring(slave);
        }
        for (int node = 2; node + 1 <= devices; node += 2)
            samplenet::ConnectFirstPdos(*model.FindDevice(node), *model.FindDevice(node + 1),
                                        static_cast<DWORD>(0x180 + node));
        GetLogView().Flush();
        dir = std::filesystem::temp_directory_path() /
              ("dorvane_export_bench_" + std::to_string(::getpid()) + "_" + std::to_string(devices));
        std::filesystem::create_directories(dir);
    }
    ~Network()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Network& TheNetwork(int devices)
{
    static std::map<int, std::unique_ptr<Network>> networks;
    auto& network = networks[devices];
    if (!network) network = std::make_unique<Network>(devices);
    return *network;
}

void RunExport(benchmark::State& state, bool fullConfiguration)
{
    Network& network = TheNetwork(static_cast<int>(state.range(0)));
    network.model.saveOnlyDifference = fullConfiguration ? 0 : 1;
    network.model.disableUnusedPdo = fullConfiguration ? 1 : 0;
    BenchDocument document;
    document.path = (network.dir / "plant.dvx").string();
    SetProjectDocumentPort(&document);
    bool ok = true;
    for (auto _ : state) ok = network.model.ExportNetwork() && ok;
    SetProjectDocumentPort(nullptr);
    if (!ok) state.SkipWithError("the export failed");

    const std::string stem = ExportFileStem(document.path);
    auto size = [](const std::string& path) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(path, ec);
        return ec ? 0.0 : static_cast<double>(bytes);
    };
    state.counters["devices"] = network.model.GetDeviceCount();
    state.counters["asc_kB"] = size(stem + ".asc") / 1024.0;
    state.counters["bin_kB"] = size(stem + ".bin") / 1024.0;
    state.counters["wld_kB"] = size(BlockFileName(document.path, 1, true)) / 1024.0;
}

// Only the entries that differ from their defaults (the program's default).
void BM_ExportNetwork(benchmark::State& state) { RunExport(state, false); }
BENCHMARK(BM_ExportNetwork)->Arg(16)->Arg(32)->Arg(64)->Arg(127)->Unit(benchmark::kMillisecond);

// Every writable configuration entry with its default, unused PDOs switched off.
void BM_ExportNetworkFullConfiguration(benchmark::State& state) { RunExport(state, true); }
BENCHMARK(BM_ExportNetworkFullConfiguration)->Arg(16)->Arg(32)->Arg(64)->Arg(127)->Unit(benchmark::kMillisecond);

}  // namespace
