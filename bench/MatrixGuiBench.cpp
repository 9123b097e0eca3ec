// The PDO connection matrix on large networks: building the header trees
// from every device's pins, laying them out, painting the visible part at
// 1920 x 1080, and a storm of connection hints coalesced into one layout.
// Two networks: the 127 sample devices of the full network, and 127 devices
// taken in turn from the large files of ../shared/corpus/eds. The counters
// give leaves and cells, so growth is visible next to the times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/SampleNetwork.h"
#include "BenchApp.h"
#include "CanException.h"
#include "LogView.h"
#include "MatrixTable.h"
#include "QSViewport.h"

namespace {

// The walk stops quietly on the first filesystem error and returns whatever it collected by then.
std::vector<std::string> LargeCorpusFiles()
{
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    const std::filesystem::path root(DORVANE_CORPUS_DIR "/eds");
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        if (ext != ".eds" && ext != ".dcf" && ext != ".EDS") continue;
        // Only files of at least 30 * 1024 = 30720 bytes count as large.
        if (it->file_size() >= 30 * 1024) files.push_back({it->file_size(), it->path().string()});
    }
    // Pairs sort by size ascending, then by path for equal sizes, so the order, and with it which
    // file each node gets, is the same on every run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.second);
    return paths;
}

// The application exists before any surface asks for its font.
struct WithApp {
    // As a base class it is constructed before the members of Network, so App() runs before matrix
    // and surface exist.
    WithApp() { App(); }
};

struct Network : WithApp {
    CCanOpen3Model model;
    MatrixTable matrix;
    QSViewport surface;
    // True only for the corpus network when no file qualifies; every benchmark function except
    // HintStorm checks it and skips.
    bool empty = false;

    explicit Network(bool corpus)
    {
        if (!corpus) {
            samplenet::BuildFullNetwork(model);
        } else {
            const std::vector<std::string> files = LargeCorpusFiles();
            empty = files.empty();
            // Files the import refuses are passed over.
            size_t next = 0;
            for (int node = 1; node <= 127 && !empty; ++node) {
                // next is shared across nodes and wraps modulo the file count; each node tries at
                // most one round of files. With three files and file 1 refused, node 1 gets file
                // 0, node 2 tries file 1 and then gets file 2, and node 3 gets file 0 again. If
                // every file is refused, the node stays empty.
                for (size_t tries = 0; tries < files.size(); ++tries) {
                    auto device = std::make_unique<CCanDevice>(FALSE);
                    device->SetNodeId(node);
                    try {
                        device->ReloadEds(files[next++ % files.size()]);
                    } catch (const CCanException&) {
                        continue;
                    }
                    // The model takes ownership; on a refused import the device is destroyed at
                    // the end of that try.
                    model.AppendChild(std::move(device));
                    break;
                }
            }
        }
        // Flushes the log written during the imports, so it does not land in the timed runs.
        GetLogView().Flush();
        surface.SetDoubleBuffered(true);
        matrix.SetModel(&model);
        // The matrix is built and laid out once here, so Layout and Paint start from a built
        // matrix.
        matrix.OnHint(HINT_REBUILD_ALL, nullptr);
        matrix.RecalcLayout(&surface);
    }
};

Network& Sample()
{
    // A function-local static: built on first use and shared by every benchmark that uses it, so
    // changes one benchmark makes to it carry over to the next.
    static Network network(false);
    return network;
}

Network& Corpus()
{
    static Network network(true);
    return network;
}

void Counters(benchmark::State& state, Network& n)
{
    state.counters["row_leaves"] = static_cast<double>(n.matrix.GetRowLeaves().size());
    state.counters["column_leaves"] = static_cast<double>(n.matrix.GetColumnLeaves().size());
    state.counters["table_px_w"] = n.matrix.GetTableRect().Width();
    state.counters["table_px_h"] = n.matrix.GetTableRect().Height();
}

void Layout(benchmark::State& state, Network& (*network)())
{
    Network& n = network();
    if (n.empty) {
        state.SkipWithError("no corpus files");
        return;
    }
    for (auto _ : state) {
        // Marking the layout dirty makes each call redo the layout while keeping the header trees
        // from the last rebuild.
        n.matrix.SetLayoutDirty();
        n.matrix.RecalcLayout(&n.surface);
    }
    Counters(state, n);
}

void BuildAndLayout(benchmark::State& state, Network& (*network)())
{
    Network& n = network();
    if (n.empty) {
        state.SkipWithError("no corpus files");
        return;
    }
    for (auto _ : state) {
        // A full rebuild hint each iteration, so tree building and layout are timed together.
        n.matrix.OnHint(HINT_REBUILD_ALL, nullptr);
        n.matrix.RecalcLayout(&n.surface);
    }
    Counters(state, n);
}

// One full-HD window of the matrix, scrolled to the middle.
void Paint(benchmark::State& state, Network& (*network)())
{
    Network& n = network();
    if (n.empty) {
        state.SkipWithError("no corpus files");
        return;
    }
    // Brings the layout up to date before the table rectangle is read.
    n.matrix.RecalcLayout(&n.surface);
    const TRect table = n.matrix.GetTableRect();
    const int w = 1920;
    const int h = 1080;
    // Centres the window on the table: a table 4000 wide gives sx = 2000 - 960 = 1040, and one
    // narrower than 1920 gives 0.
    const int sx = std::max(0, table.Width() / 2 - w / 2);
    const int sy = std::max(0, table.Height() / 2 - h / 2);
    QImage window(w, h, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&window);
        // Shifts drawing so the source rectangle's corner lands at the image's origin.
        painter.translate(-sx, -sy);
        n.surface.SetLogicalRect(table);
        n.surface.SetDeviceRect(table);
        n.surface.SetSourceRect({sx, sy, sx + w, sy + h});
        n.surface.SetTargetDC(&painter);
        n.surface.FillBackground();
        n.matrix.Draw(n.surface);
        n.surface.Present();
        // Detaches the painter before it is destroyed at the end of the iteration.
        n.surface.SetTargetDC(nullptr);
    }
    Counters(state, n);
}

// 1000 connection hints, as a project activation with 1000 connected PDOs
// sends them: each rebuilds its device's cells, the layout runs once.
void HintStorm(benchmark::State& state, Network& (*network)())
{
    Network& n = network();
    std::vector<CCanPdo*> pdos;
    // Gathers every PDO of every device; the hints below cycle through them.
    for (CCanDevice* device : n.model.GetDevices())
        for (const auto& [key, pdo] : device->GetPdoMap()) pdos.push_back(pdo.get());
    if (pdos.empty()) {
        state.SkipWithError("no PDOs");
        return;
    }
    int layouts = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            n.matrix.OnHint(HINT_PDO_CONNECTION_CHANGED, pdos[static_cast<size_t>(i) % pdos.size()]);
        // One layout after the whole storm; since layouts grows once per iteration, the counter
        // below reads 1 per storm.
        n.matrix.EnsureLayout(&n.surface);
        ++layouts;
    }
    state.counters["hints"] = 1000;
    state.counters["layouts_per_storm"] = static_cast<double>(layouts) / static_cast<double>(state.iterations());
    Counters(state, n);
}

}  // namespace

BENCHMARK_CAPTURE(Layout, sample_127, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Layout, corpus_mix_127, &Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildAndLayout, sample_127, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildAndLayout, corpus_mix_127, &Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, sample_127_1920x1080, &Sample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, corpus_mix_127_1920x1080, &Corpus)->Unit(benchmark::kMillisecond);
// Only the sample network gets the hint storm.
BENCHMARK_CAPTURE(HintStorm, sample_127_1000_hints, &Sample)->Unit(benchmark::kMillisecond);
