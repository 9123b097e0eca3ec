// The network diagram: painting a 127-device network in 4 groups into a
// 1920 x 1080 image (the visible corner at zoom 1, and the whole network
// fitted into the image), and the controller's own part of deleting a group
// of 126 members. The counters give the component counts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "BenchApp.h"
#include "../tests/support/SampleNetwork.h"
#include "CanOpen3Controller.h"
#include "DiagramDialogs.h"
#include "DiagramPainter.h"
#include "LogView.h"
#include "MessageBox.h"
#include "QtDiagramResources.h"

namespace {

QtDiagramResources& Resources()
{
    static QtDiagramResources resources;
    SetDiagramResources(&resources);
    return resources;
}

// groups groups, devices spread over them in turn, each linked and laid out
// next to its group.
std::unique_ptr<CCanOpen3Model> Network(int groups, int devices)
{
    Resources();
    auto model = std::make_unique<CCanOpen3Model>();
    std::vector<CCanGroup*> g;
    for (int i = 0; i < groups; ++i)
        g.push_back(samplenet::AddGroup(*model, "Line " + std::to_string(i + 1), {28, 38 + 260 * i}));
    for (int id = 1; id <= devices; ++id)
        samplenet::AddDevice(*model, samplenet::kSlaveFiles[id % 5], id, g[static_cast<size_t>((id - 1) % groups)]);
    GetLogView().Flush();
    return model;
}

void Paint(benchmark::State& state, bool fitted)
{
    App();
    std::unique_ptr<CCanOpen3Model> model = Network(4, 127);
    CCanOpen3Controller controller(model.get());
    DiagramTransform& t = controller.GetTransform();
    t.clientWidth = 1920;
    t.clientHeight = 1080;
    if (fitted) controller.ZoomToFit();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    DiagramPainter painter;
    for (auto _ : state) {
        QPainter p(&image);
        painter.Paint(p, *model, t, &controller, image.rect());
    }
    state.counters["components"] = static_cast<double>(model->GetChildCount());
    state.counters["zoom"] = t.zoom;
}

void BM_DiagramPaint127Devices4GroupsVisibleCorner(benchmark::State& state) { Paint(state, false); }
void BM_DiagramPaint127Devices4GroupsFitted(benchmark::State& state) { Paint(state, true); }

// A project window that takes note of nothing.
class QuietHost : public IDiagramHost {
public:
    void UpdateAllViews(ViewHint, CObject*) override {}
    void SetModified() override {}
    void ShowDevice(CCanDevice*) override {}
    void SendToMainFrame(AppMessage, std::uintptr_t, std::intptr_t) override {}
    void FireDeviceDeleted(CCanDevice*) override {}
    void CommandStatesChanged() override {}
};

// Answers Yes to every question.
class YesBox : public IMessageBoxPort {
public:
    int Show(const std::string&, int) override { return IDYES; }
};

void BM_DiagramDeleteGroupOf126(benchmark::State& state)
{
    YesBox yes;
    QuietHost host;
    SetMessageBoxPort(&yes);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CCanOpen3Model> model = Network(1, 126);
        CCanOpen3Controller controller(model.get());
        controller.SetHost(&host);
        auto* group = dynamic_cast<CCanGroup*>(model->GetChild(0));
        controller.Select(group);
        controller.SetCurrentComponent(group);
        state.ResumeTiming();
        controller.OnDelete();
        state.PauseTiming();
        const bool deleted = model->GetChildCount() == 0;
        model.reset();
        state.ResumeTiming();
        if (!deleted) {
            state.SkipWithError("the group was not deleted");
            break;
        }
    }
    SetMessageBoxPort(nullptr);
}

// The 127th device placed by a click next to the only group of 126: the
// controller's part (placement, NMT role, hit test, link, layout, hints)
// without the EDS import, which the node dialog does and which is left out.
void BM_DiagramPlaceThe127thDevice(benchmark::State& state)
{
    QuietHost host;
    std::unique_ptr<CCanOpen3Model> model = Network(1, 126);
    CCanOpen3Controller controller(model.get());
    controller.SetHost(&host);
    controller.GetTransform().clientWidth = 1920;
    controller.GetTransform().clientHeight = 1080;
    const DiagramDialogs saved = GetDiagramDialogs();
    GetDiagramDialogs().nodeProperties = [&state](CCanDevice& device, CCanOpen3Model&, bool, const __eds_info__*) {
        state.PauseTiming();
        device.SetNodeId(127);
        device.ReloadEds(samplenet::EdsFile("TARN_DIO16.eds"));
        state.ResumeTiming();
        return true;
    };
    for (auto _ : state) {
        controller.OnNewNode();
        controller.OnLButtonDown(1500, 900, MK_LBUTTON);
        state.PauseTiming();
        CCanDevice* placed = model->FindDevice(127);
        if (placed == nullptr) {
            state.ResumeTiming();
            state.SkipWithError("the device was not placed");
            break;
        }
        model->DeleteDevice(*placed);
        GetLogView().Flush();
        state.ResumeTiming();
    }
    GetDiagramDialogs() = saved;
}

}  // namespace

BENCHMARK(BM_DiagramPlaceThe127thDevice)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DiagramPaint127Devices4GroupsVisibleCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagramPaint127Devices4GroupsFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagramDeleteGroupOf126)->Unit(benchmark::kMillisecond)->Iterations(5);
