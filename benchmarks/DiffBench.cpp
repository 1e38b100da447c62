// Comparing two versions of the largest sensible project: 40 directions,
// 12 phases, 20 cycles and full day, week and year plans, the second
// version with a yellow time, a phase's greens and a plan item changed.

#include "LargeProject.h"
#include "projectdiff/ProjectDiff.h"

#include <benchmark/benchmark.h>

namespace tralcon::bench {
namespace {

void BuildFullProject(TProject& p) {
    BuildLargeProject(p);
    while (p.CycleList().Count() < 20)
        p.AddCycle()->SetName("Цикл " + std::to_string(p.CycleList().Count()));
    for (int c = 0; c < 20; ++c)
        for (int i = 0; i < p.PhaseCount(); ++i)
            p.SetPhaseCycleTime(p.PhaseAt(i), c, static_cast<std::uint8_t>(10 + (c + i) % 40));
    while (p.DayPlanList().Count() < 10)
        p.AddDayPlan();
    for (int d = 0; d < p.DayPlanList().Count(); ++d) {
        TDayPlan* plan = p.DayPlanList()[d];
        while (plan->ItemCount() < 12 && p.AddDayPlanItem(plan, plan->ItemCount() - 1) != nullptr) {
        }
        for (int i = 0; i < plan->ItemCount(); ++i)
            p.SetDayItemCycle(plan->ItemAt(i), p.CycleAt((d + i) % 20));
    }
    while (p.WeekPlanList().Count() < 4)
        p.AddWeekPlan();
    for (int w = 0; w < p.WeekPlanList().Count(); ++w) {
        TWeekPlan* plan = p.WeekPlanList()[w];
        while (plan->ItemCount() < 7 && p.AddWeekPlanItem(plan, plan->ItemCount() - 1) != nullptr) {
        }
        for (int i = 0; i < plan->ItemCount(); ++i)
            p.SetWeekItemDayPlan(plan->ItemAt(i), p.DayPlanList()[(w + i) % 10]);
    }
    while (p.YearPlan()->ItemCount() < 24 &&
           p.AddYearPlanItem(p.YearPlan()->ItemCount() - 1) != nullptr) {
    }
    for (int i = 0; i < p.YearPlan()->ItemCount(); ++i)
        p.SetYearItemWeekPlan(p.YearPlan()->ItemAt(i), p.WeekPlanList()[i % 4]);
}

void BM_CompareLargeProjects(benchmark::State& state) {
    auto config = Catalogue();
    TProject a(*config), b(*config);
    BuildFullProject(a);
    BuildFullProject(b);
    b.TrendAt(5)->SetTime(3, 6);
    b.SetPhaseTrend(b.PhaseAt(2), b.TrendAt(7), true);
    b.SetDayItemTime(b.DayPlanList()[3]->ItemAt(2),
                     TProject::DayItemMinTime(b.DayPlanList()[3], 2));
    TSchemeDocument sa, sb;
    sa.RowsInserted(0, a.TrendCount());
    sb.RowsInserted(0, b.TrendCount());
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto d = CompareProjects(a, sa, b, sb);
        lines = d.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["phases"] = a.PhaseCount();
    state.counters["directions"] = a.TrendGroupList().Count();
}
BENCHMARK(BM_CompareLargeProjects)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tralcon::bench
