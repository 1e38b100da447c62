// The intergreen matrix of the largest sensible project: 40 directions with
// 3 trajectories each (a rounded turn across the junction), 200 conflicting
// pairs in both orders. Goal: 2 ms. The paths are flattened inside the loop,
// as a change of the scheme requires.

#include "intergreen/IntergreenMatrix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace tralcon {
namespace {

constexpr int kRows = 40, kPerRow = 3, kPairs = 200;

// Streams come in from the four sides of an 800 x 800 plan, turn somewhere
// inside with a corner radius and leave by another side.
std::vector<std::unique_ptr<TvxArrow>> Trajectories() {
    std::vector<std::unique_ptr<TvxArrow>> out;
    for (int row = 0; row < kRows; ++row)
        for (int k = 0; k < kPerRow; ++k) {
            const int side = row % 4, lane = (row / 4) * 30 + k * 10;
            const double turn = (row * 7 + k * 3) % 5 * 0.6;
            auto a = std::make_unique<TvxArrow>();
            const TPoint in[4] = {
                {100 + lane, 0}, {800, 100 + lane}, {700 - lane, 800}, {0, 700 - lane}};
            const TPoint mid{400 + static_cast<int>(120 * std::cos(turn + side)),
                             400 + static_cast<int>(120 * std::sin(turn + side))};
            const TPoint exit = in[(side + 1 + k) % 4];
            a->Points().AddPoint(in[side], 0);
            a->Points().AddPoint(mid, 60);
            a->Points().AddPoint(exit, 0);
            out.push_back(std::move(a));
        }
    return out;
}

std::vector<std::pair<int, int>> OrderedPairs() {
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < kRows && static_cast<int>(pairs.size()) < 2 * kPairs; ++a)
        for (int b = a + 1; b < kRows && static_cast<int>(pairs.size()) < 2 * kPairs; ++b)
            if ((a + b) % 3 != 0) {
                pairs.emplace_back(a, b);
                pairs.emplace_back(b, a);
            }
    return pairs;
}

void BM_IntergreenMatrix(benchmark::State& state) {
    const auto arrows = Trajectories();
    const auto pairs = OrderedPairs();
    if (pairs.size() != 2 * kPairs) {
        state.SkipWithError("not 200 conflicting pairs");
        return;
    }
    const TIntergreenParams params;
    int withGeometry = 0;
    for (auto _ : state) {
        std::vector<TRowStreams> rows(kRows);
        for (int row = 0; row < kRows; ++row) {
            rows[static_cast<std::size_t>(row)].SpeedKmh = 40;
            for (int k = 0; k < kPerRow; ++k)
                rows[static_cast<std::size_t>(row)].Paths.push_back(TStreamPath::FromTrajectory(
                    arrows[static_cast<std::size_t>(row * kPerRow + k)]->Points()));
        }
        const auto required =
            RequiredIntergreens(rows, pairs, 0.1, TIntergreenMethod::Russian, params);
        withGeometry = 0;
        for (const auto& r : required)
            withGeometry += r.HasGeometry;
        benchmark::DoNotOptimize(withGeometry);
    }
    state.counters["ordered_pairs"] = static_cast<double>(pairs.size());
    state.counters["with_geometry"] = withGeometry;
}
BENCHMARK(BM_IntergreenMatrix)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tralcon
