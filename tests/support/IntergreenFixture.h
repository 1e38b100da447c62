#pragma once
// A small crossroad for the intergreen matrix: 1Т drives east along y = 50
// from (0, 50) to (200, 50), 2Т north along x = 100 from (100, 150) to
// (100, 0); they meet at (100, 50), 100 points beyond both stop lines. The
// scale line is 100 points for 20 m, so that is 20 m. A pedestrian row 3
// conflicts with 1Т, has no trajectory and is in no phase. Phase 1 releases
// 1Т, phase 2 releases 2Т.
//
// Start times (green blinking, yellow, leading red, red with yellow, leading
// green): 1Т 7, 4, 0, 2, 0 and 2Т 9, 6, 0, 2, 0. A closing row is released
// (green or green blinking) until its yellow begins and the opening row
// turns green at the transition's end, so the programmed intergreen is the
// closing row's yellow start: 1Т → 2Т 4 s, 2Т → 1Т 6 s.

#include "model/Project.h"
#include "model/Trends.h"
#include "scheme/SchemeDocument.h"

#include <memory>

namespace tralcon::test {

inline constexpr int kFixtureYellow1 = 4;
inline constexpr int kFixtureYellow2 = 6;

// The project is new (one controller of the catalogue's first model).
inline void BuildIntergreenFixture(TProject& p, TSchemeDocument& scheme) {
    for (int kind : {0, 0, 1})
        p.AddTrendGroup(kind);
    scheme.RowsInserted(0, p.TrendCount());
    p.SetConflict(p.TrendAt(0), p.TrendAt(1), true);
    p.SetConflict(p.TrendAt(0), p.TrendAt(2), true);
    SetStartTimes(*p.TrendAt(0), {7, kFixtureYellow1, 0, 2, 0});
    SetStartTimes(*p.TrendAt(1), {9, kFixtureYellow2, 0, 2, 0});
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
    TPhase* second = p.PhaseCount() > 1 ? p.PhaseAt(1) : p.AddPhase();
    p.SetPhaseTrend(second, p.TrendAt(1), true);
    auto arrow = [&](int row, TPoint a, TPoint b) {
        auto o = std::make_unique<TvxArrow>();
        o->Points().AddPoint(a, 0);
        o->Points().AddPoint(b, 0);
        scheme.AddObject(std::move(o), row);
    };
    arrow(0, {0, 50}, {200, 50});
    arrow(1, {100, 150}, {100, 0});
    scheme.SetScale({{0, 0}, {100, 0}, 20});
}

} // namespace tralcon::test
