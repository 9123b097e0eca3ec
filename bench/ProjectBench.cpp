// Saving and loading a whole project: the full network of 127 devices from
// the sample EDS library in four groups with their links (see
// tests/support/SampleNetwork.h). The counters give the file size, so that
// growth is visible next to the times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/SampleNetwork.h"
#include "CanPdo.h"
#include "LogView.h"
#include "ObjDictNode.h"
#include "ProjectFile.h"

namespace {

struct Project {
    CCanOpen3Model model;
    std::string path;
    std::vector<BYTE> bytes;

    Project()
    {
        samplenet::BuildFullNetwork(model);
        GetLogView().Flush();
        path = (std::filesystem::temp_directory_path() / ("dorvane_bench_" + std::to_string(::getpid()) + ".dvx"))
                   .string();
        bytes = ProjectFile::Store(model, path);
    }
    ~Project()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

Project& TheProject()
{
    static Project project;
    return project;
}

void SetCounters(benchmark::State& state, const Project& project)
{
    state.counters["devices"] = project.model.GetDeviceCount();
    state.counters["file_kB"] = static_cast<double>(project.bytes.size()) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(project.bytes.size()));
}

// The records alone, in memory.
void BM_StoreRecords(benchmark::State& state)
{
    Project& project = TheProject();
    for (auto _ : state) benchmark::DoNotOptimize(ProjectFile::Store(project.model, project.path));
    SetCounters(state, project);
}
BENCHMARK(BM_StoreRecords)->Unit(benchmark::kMillisecond);

// Records read, PDOs rebuilt and relinked, links attached, in memory.
void BM_ReadRecords(benchmark::State& state)
{
    Project& project = TheProject();
    for (auto _ : state) {
        CCanOpen3Model model;
        CArchive ar(CArchive::load, project.bytes, project.path);
        ProjectFile::Read(ar, model);
        benchmark::DoNotOptimize(model.GetDeviceCount());
    }
    SetCounters(state, project);
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// The safe save to disk: temporary file, then rename.
void BM_SaveProject(benchmark::State& state)
{
    Project& project = TheProject();
    for (auto _ : state) ProjectFile::Save(project.model, project.path);
    SetCounters(state, project);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// Load from disk into a model that already holds the network.
void BM_LoadProject(benchmark::State& state)
{
    Project& project = TheProject();
    ProjectFile::Save(project.model, project.path);
    CCanOpen3Model model;
    for (auto _ : state) benchmark::DoNotOptimize(ProjectFile::Load(project.path, model, false).version);
    SetCounters(state, project);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// A network of large devices: the PLC and devices - 1 copies of a corpus
// device of about 40 PDOs, saved once per size. Loading reads the records,
// rebuilds every PDO and relinks the partners of all of them, so the time
// per device stays flat only when relinking is linear in the PDOs.
struct LargeProject {
    std::string path;
    size_t bytes = 0;

    explicit LargeProject(int devices)
    {
        CCanOpen3Model model;
        CCanGroup* group = samplenet::AddGroup(model, "Line", {100, 100});
        samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, group);
        const std::string large = std::string(DORVANE_CORPUS_DIR) + "/eds/oresat_monitor/c3.dcf";
        for (int node = 2; node <= devices; ++node) samplenet::AddDeviceFromPath(model, large, node, group);
        GetLogView().Flush();
        path = (std::filesystem::temp_directory_path() /
                ("dorvane_bench_large_" + std::to_string(::getpid()) + "_" + std::to_string(devices) + ".dvx"))
                   .string();
        bytes = ProjectFile::Store(model, path).size();
        ProjectFile::Save(model, path);
    }
    ~LargeProject()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

LargeProject& Large(int devices)
{
    static std::map<int, std::unique_ptr<LargeProject>> projects;
    auto& project = projects[devices];
    if (!project) project = std::make_unique<LargeProject>(devices);
    return *project;
}

void BM_LoadLargeDevices(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    LargeProject* project = &Large(devices);
    for (auto _ : state) {
        CCanOpen3Model model;
        benchmark::DoNotOptimize(ProjectFile::Load(project->path, model, false).version);
        GetLogView().Flush();
    }
    state.counters["devices"] = devices;
    state.counters["file_kB"] = static_cast<double>(project->bytes) / 1024.0;
    // Seconds per device and load, shown in microseconds by the reporter's
    // inverse rate: the figure to compare across sizes.
    state.counters["per_device"] =
        benchmark::Counter(static_cast<double>(devices) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(devices);
}
BENCHMARK(BM_LoadLargeDevices)->Arg(16)->Arg(32)->Arg(64)->Arg(127)->Unit(benchmark::kMillisecond)->Complexity();

// The free identifier search of a new connection on the large network when
// the identifiers from 0x181 on are taken, one per device: the search tries
// every taken identifier before it finds a free one.
void BM_AllocateCobIdAfterATakenRun(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    CCanOpen3Model model;
    ProjectFile::Load(Large(devices).path, model, false);
    for (int node = 2; node <= devices; ++node)
        model.FindDevice(node)->FindNode(0x1800, 1)->SetIntValue(static_cast<DWORD>(0x180 + node - 1));
    GetLogView().Flush();
    CCanPdo* producer = model.FindDevice(2)->FindPdo(0x1801, 1);
    DWORD found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = model.AllocateCobId(producer, nullptr, 0x181, 0));
    if (found != static_cast<DWORD>(0x180 + devices)) state.SkipWithError("the search did not skip the taken run");
    state.counters["devices"] = devices;
    state.SetComplexityN(devices);
}
BENCHMARK(BM_AllocateCobIdAfterATakenRun)->Arg(16)->Arg(127)->Unit(benchmark::kMillisecond);

}  // namespace
