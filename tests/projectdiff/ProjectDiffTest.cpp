#include "projectdiff/ProjectDiff.h"
#include "RandomProject.h"
#include "TestUtil.h"
#include "persistence/ProjExp.h"
#include "projectdiff/Align.h"
#include "projectdiff/ProjectText.h"
#include "scheme/SchemeGif.h"

#include <gtest/gtest.h>

#include <functional>

namespace tralcon {
namespace {

std::vector<std::string> Lines(const std::vector<TDifference>& d) {
    std::vector<std::string> out;
    for (const TDifference& x : d)
        out.push_back(x.Text);
    return out;
}

TLoadedProject Copy(const TProject& p, const TSchemeDocument& s) {
    const auto bytes = SaveProjectToBytes(p, s);
    return LoadProjectFromBytes(bytes.data(), bytes.size(), p.Config(), "copy.NVT");
}

// A crossroad with something on every page: 1Т, 2П, 3Т on one controller,
// two phases, a conflict, the cycle "Утро" run by "Будни" from 07:30.
class ProjectDiffTest : public ::testing::Test {
  protected:
    std::unique_ptr<TConfiguration> Config = test::CatalogueFromText(test::kRandomCatalogue);
    TProject Base{*Config};
    TSchemeDocument BaseScheme;

    void SetUp() override {
        TProject& p = Base;
        p.NewProject(Config->ModelList[0]);
        p.SetProjectName("Ленина - Мира");
        p.AddTrendGroup(0);
        p.AddTrendGroup(1);
        p.AddTrendGroup(0);
        BaseScheme.RowsInserted(0, p.TrendCount());
        for (int row : {0, 2}) {
            p.TrendAt(row)->SetTime(3, 3);
            p.TrendAt(row)->SetTime(4, 0);
        }
        p.SetConflict(p.TrendAt(0), p.TrendAt(2), true);
        p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
        p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(1), true);
        p.CopyPhase(p.PhaseAt(0));
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(0), false);
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(1), false);
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(2), true);
        p.SetPhaseMinTime(p.PhaseAt(0), 20);
        p.SetPhaseMinTime(p.PhaseAt(1), 15);
        p.AddCycle()->SetName("Утро");
        TDayPlan* day = p.DayPlanList()[0];
        day->SetName("Будни");
        TDayPlanItem* item = p.AddDayPlanItem(day, 0);
        p.SetDayItemTime(item, EncodeDayTime(7, 30));
        p.SetDayItemCycle(item, p.CycleAt(0));
        auto label = std::make_unique<TvxTrendLabel>();
        label->SetText("1Т");
        label->SetBounds({10, 10, 40, 30});
        BaseScheme.AddObject(std::move(label), 0);
    }
};

TEST_F(ProjectDiffTest, AResavedProjectHasNoDifference) {
    TLoadedProject copy = Copy(Base, BaseScheme);
    EXPECT_TRUE(CompareProjects(Base, BaseScheme, *copy.Project, *copy.Scheme).empty());
    EXPECT_EQ(ProjectText(Base, BaseScheme), ProjectText(*copy.Project, *copy.Scheme));
}

struct TEditCase {
    const char* Name;
    std::function<void(TProject&, TSchemeDocument&)> Edit;
    std::vector<std::string> Expected;
};

// Each edit made through the model's operations on a copy of the base
// project, and exactly the lines it must give. The numbers of the
// consequent lines are worked out by hand: a cycle of "Утро" runs Ф1 20 s,
// the transition of 3 s (the yellow of 1Т), Ф2 15 s and the transition of
// 3 s back, 41 s in all.
TEST_F(ProjectDiffTest, EachSingleEditIsReportedByExactlyItsLines) {
    const std::vector<TEditCase> cases = {
        {"settings",
         [](TProject& p, TSchemeDocument&) {
             p.SetProjectName("Мира - Ленина");
             p.SetSystemID(7);
             p.SetAllRedTime(5);
             p.SetQuickStart(true);
         },
         {"Название проекта: Ленина - Мира → Мира - Ленина", "Системный идентификатор: 1 → 7",
          "Длительность состояния \"Все красные\": 3 → 5 с", "Быстрый запуск: нет → да"}},
        {"yellow of 1Т: its chain, the transition it closes and the cycle",
         [](TProject& p, TSchemeDocument&) { p.TrendAt(0)->SetTime(3, 4); },
         {"Направление 1Т: Доп. зеленый 3 → 4 с", "Направление 1Т: Зеленый мигающий 3 → 4 с",
          "Направление 1Т: Желтый 3 → 4 с", "Переход Ф1 → Ф2: 3 → 4 с",
          "Цикл Утро: длительность 41 с → 42 с"}},
        {"phase deleted",
         [](TProject& p, TSchemeDocument&) { p.DeletePhase(p.PhaseAt(1)); },
         {"Фаза Ф2 удалена", "Цикл Утро: длительность 41 с → 20 с"}},
        {"phase greens",
         [](TProject& p, TSchemeDocument&) { p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(1), true); },
         {"Фаза Ф2: зеленые 3Т → 2П 3Т"}},
        {"controller added and lamp type",
         [](TProject& p, TSchemeDocument&) {
             p.CreateController(p.Config().ModelList[1]);
             p.ControllerAt(0)->SetLampType(true);
         },
         {"Контроллер 1: тип ламп ламповый → светодиодный",
          "Контроллер 2 добавлен: Малый (ID 9), ламповый"}},
        {"direction 2 deleted: one removal, nothing about 3Т becoming 2Т",
         [](TProject& p, TSchemeDocument& s) {
             s.RowsRemoved(1, 1);
             p.DeleteTrendGroupOf(1);
         },
         {"Направление 2П (Пешеходное) удалено"}},
        {"direction added",
         [](TProject& p, TSchemeDocument& s) { s.RowsInserted(p.AddTrendGroup(3), 1); },
         {"Направление 4С (Стрелка) добавлено"}},
        {"output rebound",
         [](TProject& p, TSchemeDocument&) { p.SetTrendOutput(2, 2, p.FindFreeOutput(2)); },
         {"Направление 3Т: выход з 3з → 4з"}},
        {"red control off",
         [](TProject& p, TSchemeDocument&) { p.TrendAt(0)->SetRedControl(false); },
         {"Направление 1Т: контроль красного да → нет"}},
        {"conflict set",
         [](TProject& p, TSchemeDocument&) { p.SetConflict(p.TrendAt(1), p.TrendAt(2), true); },
         {"Конфликт 2П – 3Т установлен"}},
        {"conflict cleared",
         [](TProject& p, TSchemeDocument&) { p.SetConflict(p.TrendAt(0), p.TrendAt(2), false); },
         {"Конфликт 1Т – 3Т снят"}},
        {"phase minimum time",
         [](TProject& p, TSchemeDocument&) { p.SetPhaseMinTime(p.PhaseAt(1), 25); },
         {"Фаза Ф2: Tmin 15 → 25 с", "Цикл Утро: Ф2 15 → 25 с",
          "Цикл Утро: длительность 41 с → 51 с"}},
        {"cycle duration",
         [](TProject& p, TSchemeDocument&) { p.SetPhaseCycleTime(p.PhaseAt(0), 0, 30); },
         {"Цикл Утро: Ф1 20 → 30 с", "Цикл Утро: длительность 41 с → 51 с"}},
        {"cycle renamed",
         [](TProject& p, TSchemeDocument&) { p.SetCycleName(p.CycleAt(0), "Пик"); },
         {"Цикл Пик: название Утро → Пик"}},
        {"cycle added",
         [](TProject& p, TSchemeDocument&) { p.AddCycle()->SetName("Ночь"); },
         {"Цикл Ночь добавлен: 41 с"}},
        {"day plan item moved",
         [](TProject& p, TSchemeDocument&) {
             p.SetDayItemTime(p.DayPlanList()[0]->ItemAt(1), EncodeDayTime(7, 0));
         },
         {"Суточный план Будни: 07:30 Утро → 07:00 Утро"}},
        {"day plan item added",
         [](TProject& p, TSchemeDocument&) {
             TDayPlanItem* item = p.AddDayPlanItem(p.DayPlanList()[0], 1);
             p.SetDayItemCycle(item, p.FlashCycle());
         },
         {"Суточный план Будни: добавлено 08:30 ЖМ"}},
        {"day plan added",
         [](TProject& p, TSchemeDocument&) { p.AddDayPlan()->SetName("Выходные"); },
         {"Суточный план Выходные добавлен: 00:00 ОС"}},
        {"week plan item runs another day plan",
         [](TProject& p, TSchemeDocument&) {
             TDayPlan* d = p.AddDayPlan();
             d->SetName("Выходные");
             TWeekPlan* w = p.WeekPlanList()[0];
             TWeekPlanItem* sat = p.AddWeekPlanItem(w, 0);
             p.SetWeekItemDay(sat, 5);
             p.SetWeekItemDayPlan(sat, d);
         },
         {"Суточный план Выходные добавлен: 00:00 ОС",
          "Недельный план Новый недельный план: добавлено Сб Выходные"}},
        {"year plan item added",
         [](TProject& p, TSchemeDocument&) { p.AddYearPlanItem(0); },
         {"Годовой план: добавлено с 02.01 Новый недельный план"}},
        {"scheme label moved and a trajectory added",
         [](TProject& p, TSchemeDocument& s) {
             s.Items(0)->SetBounds({20, 10, 50, 30});
             auto arrow = std::make_unique<TvxArrow>();
             arrow->Points().AddPoint({0, 0}, 0);
             arrow->Points().AddPoint({50, 50}, 0);
             s.AddObject(std::move(arrow), 2);
             (void)p;
         },
         {"Схема 1Т: надпись перемещена", "Схема 3Т: добавлена траектория"}},
        {"scheme background",
         [](TProject&, TSchemeDocument& s) {
             TGifImage img;
             img.Width = img.Height = 2;
             img.Palette = {{255, 255, 255}, {0, 0, 0}};
             img.Pixels = {0, 1, 1, 0};
             s.LoadSchemeBackground(EncodeGif(img));
         },
         {"Схема: фоновый рисунок добавлен"}},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedProject edited = Copy(Base, BaseScheme);
        c.Edit(*edited.Project, *edited.Scheme);
        EXPECT_EQ(Lines(CompareProjects(Base, BaseScheme, *edited.Project, *edited.Scheme)),
                  c.Expected);
    }
}

} // namespace
} // namespace tralcon

namespace tralcon {
namespace {

// One random edit through the model's operations, keeping the scheme's rows
// in step with the directions as the window does.
void RandomEdit(test::RandomProjectBuilder& r, TProject& p, TSchemeDocument& s) {
    auto byte = [&r](int n) { return static_cast<std::uint8_t>(r.Pick(n)); };
    auto phase = [&] { return p.PhaseAt(r.Pick(p.PhaseCount())); };
    switch (r.Pick(15)) {
    case 0:
        if (p.TrendCount() > 0)
            r.RandomTrend()->SetTime(r.Pick(12), byte(10));
        break;
    case 1:
        if (p.TrendCount() > 1) {
            TTrend* a = r.RandomTrend();
            TTrend* b = r.RandomTrend();
            p.SetConflict(a, b, !p.HasConflict(a, b));
        }
        break;
    case 2:
        if (p.TrendCount() > 0)
            p.SetPhaseTrend(phase(), r.RandomTrend(), r.Chance(50));
        break;
    case 3:
        p.SetPhaseMinTime(phase(), static_cast<std::uint8_t>(1 + r.Pick(40)));
        break;
    case 4:
        if (p.CycleList().Count() > 0)
            p.SetPhaseCycleTime(phase(), r.Pick(p.CycleList().Count()), byte(90));
        break;
    case 5:
        if (r.Chance(50))
            p.CopyPhase(phase());
        else
            p.DeletePhase(phase());
        break;
    case 6:
        if (r.Chance(50) || p.TrendCount() == 0) {
            static const int kinds[] = {0, 1, 2, 3, 4, 9};
            const int before = p.TrendCount();
            if (p.HasFreeOutput() && p.AddTrendGroup(kinds[r.Pick(6)]) >= 0)
                s.RowsInserted(before, p.TrendCount() - before);
        } else {
            const int row = r.Pick(p.TrendCount());
            const TTrendGroup* g = p.TrendGroupOf(row);
            const int first = p.FirstRowOf(g), before = p.TrendCount();
            if (p.DeleteTrendGroupOf(row))
                s.RowsRemoved(first, before - p.TrendCount());
        }
        break;
    case 7:
        if (p.TrendCount() > 0) {
            const int slot = r.Pick(3);
            p.SetTrendOutput(r.Pick(p.TrendCount()), slot,
                             r.Chance(50) ? p.FindFreeOutput(slot) : nullptr);
        }
        break;
    case 8:
        if (r.Chance(50) || p.CycleList().Count() == 0)
            p.AddCycle();
        else
            p.SetCycleName(p.CycleAt(r.Pick(p.CycleList().Count())),
                           r.Chance(50) ? "Ночь" : "Утро");
        break;
    case 9: {
        TDayPlan* d = p.DayPlanList()[r.Pick(p.DayPlanList().Count())];
        const int i = r.Pick(d->ItemCount());
        if (r.Chance(40))
            p.AddDayPlanItem(d, i);
        else if (r.Chance(50))
            p.SetDayItemCycle(d->ItemAt(i), r.RandomCycle());
        else
            p.SetDayItemTime(d->ItemAt(i), TProject::DayItemMinTime(d, i));
        break;
    }
    case 10: {
        TWeekPlan* w = p.WeekPlanList()[r.Pick(p.WeekPlanList().Count())];
        p.SetWeekItemDayPlan(w->ItemAt(r.Pick(w->ItemCount())),
                             p.DayPlanList()[r.Pick(p.DayPlanList().Count())]);
        break;
    }
    case 11:
        p.AddYearPlanItem(r.Pick(p.YearPlan()->ItemCount()));
        break;
    case 12:
        switch (r.Pick(4)) {
        case 0:
            p.SetProjectName(r.Chance(50) ? "Ленина - Мира" : "Proj");
            break;
        case 1:
            p.SetSystemID(static_cast<std::uint8_t>(1 + r.Pick(3)));
            break;
        case 2:
            p.SetAllRedTime(static_cast<std::uint8_t>(1 + r.Pick(4)));
            break;
        default:
            p.SetQuickStart(r.Chance(50));
        }
        break;
    case 13:
        if (s.Count() > 0 && r.Chance(50)) {
            TvxSchemeObject* o = s.Items(r.Pick(s.Count()));
            o->Offset(r.Pick(3), 0);
        } else if (p.TrendCount() > 0) {
            auto label = std::make_unique<TvxTrendLabel>();
            label->SetBounds({r.Pick(100), r.Pick(100), 150, 150});
            s.AddObject(std::move(label), r.Pick(p.TrendCount()));
        }
        break;
    default:
        if (p.TrendCount() > 0) {
            TTrend* t = r.RandomTrend();
            t->SetRedControl(!t->RedControl());
        }
    }
}

// Random projects and random runs of edits: the comparison finds nothing
// exactly when the two versions, each saved and read back, are the same
// bytes.
TEST(ProjectDiffProperty, EmptyExactlyWhenTheResavedFilesAreEqual) {
    auto config = test::CatalogueFromText(test::kRandomCatalogue);
    int same = 0, different = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TProject base(*config);
        TSchemeDocument baseScheme;
        test::RandomProjectBuilder builder(base, baseScheme, seed);
        builder.Build();
        TLoadedProject edited = Copy(base, baseScheme);
        test::RandomProjectBuilder r(*edited.Project, *edited.Scheme, seed * 7919u);
        const int edits = seed % 5 == 0 ? 0 : 1 + r.Pick(3);
        for (int k = 0; k < edits; ++k)
            RandomEdit(r, *edited.Project, *edited.Scheme);
        TLoadedProject a = Copy(base, baseScheme);
        TLoadedProject b = Copy(*edited.Project, *edited.Scheme);
        const bool equal =
            SaveProjectToBytes(*a.Project, *a.Scheme) == SaveProjectToBytes(*b.Project, *b.Scheme);
        const auto d = CompareProjects(*a.Project, *a.Scheme, *b.Project, *b.Scheme);
        EXPECT_EQ(d.empty(), equal) << DifferencesText(d);
        if (edits == 0) {
            EXPECT_TRUE(d.empty()) << DifferencesText(d);
        }
        (equal ? same : different)++;
    }
    // Both outcomes must have been tried for the property to say anything.
    EXPECT_GT(same, 30);
    EXPECT_GT(different, 100);
}

} // namespace
} // namespace tralcon
