// The device dialogs' heavy paths: opening the object dictionary page on the
// two largest corpus files (the tree with linked objects; counter: items) and
// the process image of the sample PLC master after a default connection of
// 126 sample slaves (counter: rows).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BenchApp.h"
#include "../tests/support/SampleNetwork.h"
#include "DefaultConnectPort.h"
#include "DeviceAccessDlg.h"
#include "MessageBox.h"
#include "ProcessImage.h"

namespace {

// Indexed by the benchmark argument: DenseRange(0, 1) below runs one case per entry, so a file
// added here also needs the range widened.
const char* const kLargeFiles[] = {"oresat_monitor/c3.dcf", "kacanopen/Wittenstein/simco.eds"};

// Counts the item itself plus every descendant, depth first: a leaf gives 1, and a parent with two
// leaf children gives 3.
int CountItems(QTreeWidgetItem* item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i) count += CountItems(item->child(i));
    return count;
}

void BM_DictionaryPageOpen(benchmark::State& state)
{
    // The application object must exist before the dialog's widgets are built.
    App();
    const std::filesystem::path file =
        std::filesystem::path(DORVANE_CORPUS_DIR) / "eds" / kLargeFiles[state.range(0)];
    // A missing corpus file marks only this case as skipped, so a checkout without the corpus
    // still runs the other benchmarks.
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("corpus file absent");
        return;
    }
    // The device and its dictionary are loaded once, outside the timed loop, so each iteration
    // measures only the dialog's construction and destruction.
    CCanDevice device(FALSE);
    device.SetNodeId(1);
    device.ReloadEds(file.string());
    int items = 0;
    for (auto _ : state) {
        CDeviceAccessDlg dlg(&device, {});
        // Only the first top-level item's subtree is counted, and an empty tree gives 0; the value
        // kept is the last iteration's.
        items = dlg.Tree()->topLevelItemCount() ? CountItems(dlg.Tree()->topLevelItem(0)) : 0;
    }
    state.counters["items"] = items;
    state.counters["entries"] = static_cast<double>(device.GetNodes().size());
}
BENCHMARK(BM_DictionaryPageOpen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

class AcceptDefaultConnect : public IDefaultConnectPort {
public:
    int ShowSettingsDialog(DefaultConnectSettings&) override { return IDOK; }
};

void BM_ProcessImageOfConnectedMaster(benchmark::State& state)
{
    CCanOpen3Model model;
    CCanDevice* master = samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
    AcceptDefaultConnect port;
    // The previous port is saved and restored after the loop, so DefaultConnect gets IDOK without
    // a dialog here and later benchmarks see the port they had.
    IDefaultConnectPort* previous = GetDefaultConnectPort();
    SetDefaultConnectPort(&port);
    for (int node = 2; node <= CCanOpen3Model::MAX_NODE_ID; ++node) {
        // node % 5 cycles through the slave files: node 2 takes entry 2, node 5 takes entry 0.
        CCanDevice* slave = samplenet::AddDevice(model, samplenet::kSlaveFiles[node % 5], node, nullptr);
        // A device that could not be added comes back null and is left unconnected.
        if (master && slave) model.DefaultConnect(master, slave);
    }
    SetDefaultConnectPort(previous);
    size_t rows = 0;
    for (auto _ : state) {
        // Only building the image is timed; the connected network is built once before the loop.
        const ProcessImage image = BuildProcessImage(master);
        rows = image.inputs.size() + image.outputs.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ProcessImageOfConnectedMaster)->Unit(benchmark::kMillisecond);

}  // namespace
