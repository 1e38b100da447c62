// One step of a drag on the timing diagram, on the largest sensible project
// (40 directions, 9 working and 3 call phases, a 120 s cycle): the model
// edit, the transitions recomputed, the timeline laid out again and the
// diagram painted into an image, as the window does for each mouse move.
// With the signal program check the window also runs after each step.

#include "LargeProject.h"

#include "diagram/TimingDiagram.h"
#include "flash/SignalCheck.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tralcon;

namespace {

struct TBenchProject {
    std::unique_ptr<TConfiguration> Config = bench::Catalogue();
    TProject P{*Config};
    TBenchProject() {
        bench::BuildLargeProject(P);
        P.AddCycle();
        // The working sequence's phases share what the transitions leave of
        // a 120 s cycle.
        const int phases = P.PhaseList().Count();
        for (int i = 0; i < phases; ++i)
            P.SetPhaseCycleTime(P.PhaseAt(i), 0, 1);
        const int rest = std::max(0, 120 - BuildTimeline(P, 0).WorkingLength());
        for (int i = 0; i < phases; ++i)
            P.SetPhaseCycleTime(
                P.PhaseAt(i), 0,
                static_cast<std::uint8_t>(1 + rest / phases + (i == 0 ? rest % phases : 0)));
    }
};

void Repaint(const TProject& p, QImage& image) {
    TDiagramLayout layout;
    layout.Cumulative = true;
    const TTimingDiagram d(p, 0, layout);
    if (image.size() != d.Size())
        image = QImage(d.Size(), QImage::Format_RGB32);
    QPainter painter(&image);
    d.Paint(painter);
}

// A phase end moved by a second, to and fro.
void BM_PhaseEndDragStep(benchmark::State& state) {
    EnsureGuiApplication();
    TBenchProject b;
    QImage image;
    const int base = b.P.PhaseCycleTime(b.P.PhaseAt(3), 0);
    int k = 0;
    for (auto _ : state) {
        b.P.SetPhaseCycleTime(b.P.PhaseAt(3), 0, static_cast<std::uint8_t>(base + (++k & 1)));
        b.P.RecalcTransitions();
        Repaint(b.P, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cycle_s"] = BuildTimeline(b.P, 0).WorkingLength();
}
BENCHMARK(BM_PhaseEndDragStep)->Unit(benchmark::kMillisecond);

// A yellow start moved by a second (SetTime recomputes the transitions).
void BM_YellowStartDragStep(benchmark::State& state) {
    EnsureGuiApplication();
    TBenchProject b;
    QImage image;
    TTrend* signal = b.P.TrendAt(1);
    const int base = signal->GetTime(3);
    int k = 0;
    for (auto _ : state) {
        signal->SetTime(3, static_cast<std::uint8_t>(base + (++k & 1)));
        Repaint(b.P, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_YellowStartDragStep)->Unit(benchmark::kMillisecond);

// The check the window runs after each step to mark the bars.
void BM_CheckAfterStep(benchmark::State& state) {
    TBenchProject b;
    const TCheckThresholds limits;
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckProject(b.P, limits));
}
BENCHMARK(BM_CheckAfterStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
