// Undo on the large project, with and without a 300 KB background picture.
//
// BM_UndoStep: the snapshot taken after a change (the project file written
// to memory) and the snapshot put back (read into a fresh project).
//
// BM_UndoHistory: one edit recorded in the history, as the main window's
// edit scope records it: the snapshot, then the deltas both ways against
// the state before. Counters, per step: step_bytes_before, what a step kept
// when it held the files before and after it whole; step_bytes_after, what
// it keeps now; and both for a history of 200 steps, in KiB.

#include "LargeProject.h"
#include "mainwindow/UndoSnapshots.h"
#include "persistence/ProjExp.h"
#include "support/Pictures.h"

#include <benchmark/benchmark.h>

namespace tralcon {
namespace {

void BM_UndoStep(benchmark::State& state) {
    auto config = bench::Catalogue();
    TProject p(*config);
    bench::BuildLargeProject(p);
    TSchemeDocument scheme;
    scheme.RowsInserted(0, p.TrendCount());
    if (state.range(0) > 0)
        scheme.LoadSchemeBackground(test::NoisyGif(static_cast<std::size_t>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto snapshot = SaveProjectToBytes(p, scheme);
        TLoadedProject back =
            LoadProjectFromBytes(snapshot.data(), snapshot.size(), *config, "undo");
        bytes = snapshot.size();
        benchmark::DoNotOptimize(back.Project.get());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UndoStep)->Arg(0)->Arg(300 * 1024)->Unit(benchmark::kMicrosecond);

void BM_UndoHistory(benchmark::State& state) {
    auto config = bench::Catalogue();
    TProject p(*config);
    bench::BuildLargeProject(p);
    TSchemeDocument scheme;
    scheme.RowsInserted(0, p.TrendCount());
    if (state.range(0) > 0)
        scheme.LoadSchemeBackground(test::NoisyGif(static_cast<std::size_t>(state.range(0))));
    TUndoHistory history;
    history.Reset(SaveProjectToBytes(p, scheme));
    const TEditView view;
    std::size_t fileBytes = 0;
    int i = 0;
    for (auto _ : state) {
        // The edits engineers make most: a green toggled, a time changed.
        TPhase* phase = p.PhaseAt(i % p.PhaseCount());
        TTrend* t = p.TrendAt((i / 3) % p.TrendCount());
        if (i % 2 == 0 && t->IsEditable())
            p.SetPhaseTrend(phase, t, !phase->IsGreen(t));
        else
            p.SetPhaseMinTime(phase, static_cast<std::uint8_t>(5 + i % 20));
        ++i;
        TSnapshot after = SaveProjectToBytes(p, scheme);
        fileBytes = after.size();
        history.Record(QStringLiteral("step"), std::move(after), view, view);
    }
    const double steps = history.count() > 0 ? history.count() : 1;
    const double perStep = static_cast<double>(history.Bytes()) / steps;
    state.counters["step_bytes_before"] = 2.0 * static_cast<double>(fileBytes);
    state.counters["step_bytes_after"] = perStep;
    state.counters["history_200_kib_before"] = 200.0 * 2 * static_cast<double>(fileBytes) / 1024;
    state.counters["history_200_kib_after"] = 200.0 * perStep / 1024;
}
BENCHMARK(BM_UndoHistory)->Arg(0)->Arg(300 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tralcon

BENCHMARK_MAIN();
