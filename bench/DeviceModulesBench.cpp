// The device modules dialog's apply step on the sample coupler with 16 slots
// filled (every module in turn): each run detaches and attaches every
// module's objects and renumbers them, as OK and Configure do.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CanDevice.h"
#include "DeviceModules.h"
#include "LogView.h"

namespace {

void BM_ModuleApply(benchmark::State& state)
{
    const int slots = static_cast<int>(state.range(0));
    auto device = std::make_unique<CCanDevice>(FALSE);
    device->SetNodeId(5);
    device->ReloadEds(std::string(DORVANE_SOURCE_DIR) + "/CanOpen/EDS/TARN_MBC8.eds");
    GetLogView().Flush();
    {
        ModuleListEditor editor(*device);
        for (int i = 0; i < slots; ++i) editor.Add(static_cast<WORD>(1 + i % 3), -1);
        editor.Apply();
    }
    for (auto _ : state) {
        ModuleListEditor editor(*device);
        editor.Apply();
        benchmark::DoNotOptimize(device->size());
    }
    state.counters["slots"] = slots;
    state.counters["entries"] = static_cast<double>(device->size());
}
BENCHMARK(BM_ModuleApply)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
