// Saving and loading a whole project: the full network of 127 devices from
// the sample EDS library in four groups with their links (see
// tests/support/SampleNetwork.h). The counters give the file size, so that
// growth is visible next to the times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/SampleNetwork.h"
#include "LogView.h"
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

}  // namespace
