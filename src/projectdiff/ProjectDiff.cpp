#include "projectdiff/ProjectDiff.h"

#include "projectdiff/Align.h"
#include "projectdiff/ProjectWords.h"
#include "scheme/SchemeStream.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>

namespace tralcon {

namespace {

const char* const kArrow = " → ";

std::string Change(const std::string& a, const std::string& b) {
    return a + kArrow + b;
}
std::string Change(int a, int b) {
    return std::to_string(a) + kArrow + std::to_string(b);
}

// Index maps of a matching, both ways.
struct TMatch {
    std::vector<int> OldToNew, NewToOld;
    std::vector<TAligned> Steps;
};

TMatch Match(int oldCount, int newCount, const std::function<int(int, int)>& score) {
    TMatch m;
    m.OldToNew.assign(static_cast<std::size_t>(oldCount), -1);
    m.NewToOld.assign(static_cast<std::size_t>(newCount), -1);
    m.Steps = AlignLists(oldCount, newCount, score);
    for (const TAligned& a : m.Steps)
        if (a.Old >= 0 && a.New >= 0) {
            m.OldToNew[static_cast<std::size_t>(a.Old)] = a.New;
            m.NewToOld[static_cast<std::size_t>(a.New)] = a.Old;
        }
    return m;
}

int At(const std::vector<int>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : -1;
}

// A project's signal rows and the rows of each direction, looked up once.
struct TRows {
    std::vector<const TTrend*> Signals;
    std::unordered_map<const TTrend*, int> RowOf;
    std::vector<std::vector<int>> GroupRows; // counted rows of each direction

    explicit TRows(const TProject& p) {
        for (const TTrendGroup* g : p.TrendGroupList()) {
            GroupRows.emplace_back();
            for (const TTrend* t : g->Trends())
                if (t->IsCounted()) {
                    GroupRows.back().push_back(static_cast<int>(Signals.size()));
                    RowOf[t] = static_cast<int>(Signals.size());
                    Signals.push_back(t);
                }
        }
    }
    int Row(const TTrend* t) const {
        auto it = RowOf.find(t);
        return it == RowOf.end() ? -1 : it->second;
    }
};

// An output as the file keeps it: controller and output position.
std::pair<int, int> OutputKey(const TProject& p, const TControllerOutput* o) {
    if (o == nullptr)
        return {-1, -1};
    return {p.ControllerList().IndexOf(o->Controller), o->Controller->OutputIndex(o)};
}

class TComparer {
  public:
    TComparer(const TProject& a, const TSchemeDocument& sa, const TProject& b,
              const TSchemeDocument& sb)
        : A(a), B(b), SA(sa), SB(sb), RA(a), RB(b) {}

    std::vector<TDifference> Run() {
        Settings();
        Controllers();
        MatchDirections();
        Directions();
        Conflicts();
        MatchPhases();
        Phases();
        Transitions();
        MatchCycles();
        Cycles();
        DayPlans();
        WeekPlans();
        YearPlan();
        Scheme();
        return std::move(Out);
    }

  private:
    const TProject& A;
    const TProject& B;
    const TSchemeDocument& SA;
    const TSchemeDocument& SB;
    TRows RA, RB;
    std::vector<TDifference> Out;
    TMatch Groups, Rows, PhaseMatch, CycleMatch, DayMatch, WeekMatch;

    TDifference& Add(TDiffPlace place, std::string text) {
        Out.push_back({});
        Out.back().Place = place;
        Out.back().Text = std::move(text);
        return Out.back();
    }

    // ---- settings and controllers

    void Settings() {
        if (A.ProjectName() != B.ProjectName())
            Add(TDiffPlace::Settings,
                "Название проекта: " + Change(A.ProjectName(), B.ProjectName()));
        if (A.SystemID() != B.SystemID())
            Add(TDiffPlace::Settings,
                "Системный идентификатор: " + Change(A.SystemID(), B.SystemID()));
        if (A.AllRedTime() != B.AllRedTime())
            Add(TDiffPlace::Settings, "Длительность состояния \"Все красные\": " +
                                          Change(A.AllRedTime(), B.AllRedTime()) + " с");
        for (const TOptionWord& o : OptionWords())
            if ((A.ProjectOptions() & o.Bit) != (B.ProjectOptions() & o.Bit))
                Add(TDiffPlace::Settings, std::string(o.Caption) + ": " +
                                              Change(YesNo(A.ProjectOptions() & o.Bit),
                                                     YesNo(B.ProjectOptions() & o.Bit)));
    }

    void Controllers() {
        const int n = std::max(A.ControllerList().Count(), B.ControllerList().Count());
        for (int i = 0; i < n; ++i) {
            const std::string name = "Контроллер " + std::to_string(i + 1);
            const TController* ca = i < A.ControllerList().Count() ? A.ControllerAt(i) : nullptr;
            const TController* cb = i < B.ControllerList().Count() ? B.ControllerAt(i) : nullptr;
            if (ca == nullptr) {
                Add(TDiffPlace::Controllers, name + " добавлен: " + ControllerText(*cb)).Item = i;
                continue;
            }
            if (cb == nullptr) {
                Add(TDiffPlace::Controllers, name + " удален: " + ControllerText(*ca));
                continue;
            }
            if (ca->Model->ID != cb->Model->ID)
                Add(TDiffPlace::Controllers,
                    name + ": модель " + Change(ca->Model->Caption, cb->Model->Caption))
                    .Item = i;
            if (ca->IsLed() != cb->IsLed())
                Add(TDiffPlace::Controllers,
                    name + ": тип ламп " + Change(LampText(*ca), LampText(*cb)))
                    .Item = i;
            if ((ca->Flags & ~1u) != (cb->Flags & ~1u))
                Add(TDiffPlace::Controllers,
                    name + ": флаги " + Change(Hex2(ca->Flags), Hex2(cb->Flags)))
                    .Item = i;
        }
    }

    // ---- directions

    int TimesScore(const TTrend* a, const TTrend* b) const {
        int s = 0;
        for (int k = 0; k < kSignalStateCount; ++k)
            s += a->GetTime(k) == b->GetTime(k);
        s += a->RedControl() == b->RedControl();
        s += a->GreenControl() == b->GreenControl();
        s += a->RedPower() == b->RedPower();
        return s;
    }

    void MatchDirections() {
        Groups =
            Match(A.TrendGroupList().Count(), B.TrendGroupList().Count(), [this](int i, int j) {
                const TTrendGroup* ga = A.TrendGroupAt(i);
                const TTrendGroup* gb = B.TrendGroupAt(j);
                if (ga->Kind() != gb->Kind())
                    return 0;
                int s = 1;
                for (int slot = 0; slot < kOutputSlotCount; ++slot)
                    s += OutputKey(A, ga->Output(slot)) == OutputKey(B, gb->Output(slot));
                const auto& ra = RA.GroupRows[static_cast<std::size_t>(i)];
                const auto& rb = RB.GroupRows[static_cast<std::size_t>(j)];
                for (std::size_t k = 0; k < ra.size() && k < rb.size(); ++k)
                    s += TimesScore(RA.Signals[static_cast<std::size_t>(ra[k])],
                                    RB.Signals[static_cast<std::size_t>(rb[k])]);
                return s;
            });
        Rows.OldToNew.assign(RA.Signals.size(), -1);
        Rows.NewToOld.assign(RB.Signals.size(), -1);
        for (std::size_t i = 0; i < Groups.OldToNew.size(); ++i) {
            const int j = Groups.OldToNew[i];
            if (j < 0)
                continue;
            const auto& ra = RA.GroupRows[i];
            const auto& rb = RB.GroupRows[static_cast<std::size_t>(j)];
            for (std::size_t k = 0; k < ra.size() && k < rb.size(); ++k) {
                Rows.OldToNew[static_cast<std::size_t>(ra[k])] = rb[k];
                Rows.NewToOld[static_cast<std::size_t>(rb[k])] = ra[k];
            }
        }
    }

    std::string GroupName(const TProject& p, const TRows& r, int g) const {
        const auto& rows = r.GroupRows[static_cast<std::size_t>(g)];
        const std::string name = rows.empty() ? std::to_string(g + 1) : p.TrendName(rows[0]);
        return name + " (" + p.TrendGroupAt(g)->GetCaption() + ")";
    }

    // An old signal row under its new name when it is matched.
    std::string OldRowName(int row) const {
        const int n = At(Rows.OldToNew, row);
        return n >= 0 ? B.TrendName(n) : A.TrendName(row);
    }

    void Directions() {
        for (const TAligned& s : Groups.Steps) {
            if (s.New < 0) {
                Add(TDiffPlace::Directions, "Направление " + GroupName(A, RA, s.Old) + " удалено");
                continue;
            }
            const auto& rb = RB.GroupRows[static_cast<std::size_t>(s.New)];
            const int first = rb.empty() ? -1 : rb[0];
            if (s.Old < 0) {
                Add(TDiffPlace::Directions, "Направление " + GroupName(B, RB, s.New) + " добавлено")
                    .Row = first;
                continue;
            }
            const TTrendGroup* ga = A.TrendGroupAt(s.Old);
            const TTrendGroup* gb = B.TrendGroupAt(s.New);
            const std::string name = "Направление " + B.TrendName(first) + ": ";
            for (int slot = 0; slot < kOutputSlotCount; ++slot)
                if (OutputKey(A, ga->Output(slot)) != OutputKey(B, gb->Output(slot)))
                    Add(TDiffPlace::Directions, name + "выход " + SlotLetters[slot] + " " +
                                                    Change(OutputText(A, ga->Output(slot)),
                                                           OutputText(B, gb->Output(slot))))
                        .Row = first;
            const auto& ra = RA.GroupRows[static_cast<std::size_t>(s.Old)];
            for (std::size_t k = 0; k < ra.size() && k < rb.size(); ++k)
                SignalChanges(ra[k], rb[k]);
        }
    }

    void SignalChanges(int rowA, int rowB) {
        const TTrend* a = RA.Signals[static_cast<std::size_t>(rowA)];
        const TTrend* b = RB.Signals[static_cast<std::size_t>(rowB)];
        const std::string name = "Направление " + B.TrendName(rowB) + ": ";
        auto add = [&](const std::string& text) {
            Add(TDiffPlace::Directions, name + text).Row = rowB;
        };
        for (int k = 0; k < kSignalStateCount; ++k)
            if (a->GetTime(k) != b->GetTime(k))
                add(std::string(SignalNames[k]) + " " + Change(a->GetTime(k), b->GetTime(k)) +
                    " с");
        if (a->RedControl() != b->RedControl())
            add("контроль красного " + Change(YesNo(a->RedControl()), YesNo(b->RedControl())));
        if (a->GreenControl() != b->GreenControl())
            add("контроль зеленого " + Change(YesNo(a->GreenControl()), YesNo(b->GreenControl())));
        if (a->RedPower() != b->RedPower())
            add("мощность красного " + Change(a->RedPower(), b->RedPower()));
    }

    // ---- conflicts

    // Pairs of new rows, in the file's order and orientation; pairs with a
    // signal the other version lacks are left out (the direction's own line
    // says it came or went).
    std::vector<std::pair<int, int>> ConflictRows(const TProject& p, const TRows& r,
                                                  const std::vector<int>* map) const {
        std::vector<std::pair<int, int>> out;
        for (const auto& [x, y] : p.ConflictPairs()) {
            int a = r.Row(x), b = r.Row(y);
            if (map != nullptr) {
                a = At(*map, a);
                b = At(*map, b);
            } else if (At(Rows.NewToOld, a) < 0 || At(Rows.NewToOld, b) < 0) {
                continue;
            }
            if (a >= 0 && b >= 0)
                out.emplace_back(a, b);
        }
        return out;
    }

    static std::set<std::pair<int, int>> Unordered(const std::vector<std::pair<int, int>>& pairs) {
        std::set<std::pair<int, int>> s;
        for (auto [a, b] : pairs)
            s.emplace(std::min(a, b), std::max(a, b));
        return s;
    }

    void Conflicts() {
        const auto oldPairs = ConflictRows(A, RA, &Rows.OldToNew);
        const auto newPairs = ConflictRows(B, RB, nullptr);
        const auto oldSet = Unordered(oldPairs), newSet = Unordered(newPairs);
        for (auto [a, b] : newSet)
            if (!oldSet.count({a, b}))
                Add(TDiffPlace::Conflicts,
                    "Конфликт " + B.TrendName(a) + " – " + B.TrendName(b) + " установлен")
                    .Row = a;
        for (auto [a, b] : oldSet)
            if (!newSet.count({a, b}))
                Add(TDiffPlace::Conflicts,
                    "Конфликт " + B.TrendName(a) + " – " + B.TrendName(b) + " снят")
                    .Row = a;
        if (oldSet == newSet && oldPairs != newPairs)
            Add(TDiffPlace::Conflicts, "Конфликты: порядок в файле изменен");
    }

    // ---- phases

    // A phase's greens as rows of the new project.
    std::vector<int> Greens(const TPhase* phase, bool old, bool sorted) const {
        std::vector<int> rows;
        for (const TTrend* t : phase->Trends()) {
            if (!t->IsCounted())
                continue;
            // A deleted direction leaves its phases with it; only its own
            // line says so.
            const int r = old ? At(Rows.OldToNew, RA.Row(t)) : RB.Row(t);
            if (r >= 0)
                rows.push_back(r);
        }
        if (sorted)
            std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::string GreensText(const std::vector<int>& rows) const {
        if (rows.empty())
            return "нет";
        std::string s;
        for (int r : rows)
            s += (s.empty() ? "" : " ") + B.TrendName(r);
        return s;
    }

    std::string PhaseName(const TProject& p, int i) const {
        const bool call = i >= p.PhaseList().Count();
        return "Ф" + std::to_string(i + 1) + (call ? " (ТВП)" : "");
    }

    void MatchPhases() {
        // Working and call phases are matched each within their own list.
        const int wa = A.PhaseList().Count(), wb = B.PhaseList().Count();
        auto score = [this](int i, int j) {
            const TPhase* pa = A.PhaseAt(i);
            const TPhase* pb = B.PhaseAt(j);
            return 1 + 4 * (Greens(pa, true, true) == Greens(pb, false, true)) +
                   (pa->MinTime() == pb->MinTime());
        };
        TMatch working = Match(wa, wb, score);
        TMatch calls = Match(A.PhaseCount() - wa, B.PhaseCount() - wb,
                             [&](int i, int j) { return score(wa + i, wb + j); });
        PhaseMatch.OldToNew.assign(static_cast<std::size_t>(A.PhaseCount()), -1);
        PhaseMatch.NewToOld.assign(static_cast<std::size_t>(B.PhaseCount()), -1);
        auto take = [this](const TMatch& m, int offA, int offB) {
            for (TAligned s : m.Steps) {
                if (s.Old >= 0)
                    s.Old += offA;
                if (s.New >= 0)
                    s.New += offB;
                if (s.Old >= 0 && s.New >= 0) {
                    PhaseMatch.OldToNew[static_cast<std::size_t>(s.Old)] = s.New;
                    PhaseMatch.NewToOld[static_cast<std::size_t>(s.New)] = s.Old;
                }
                PhaseMatch.Steps.push_back(s);
            }
        };
        take(working, 0, 0);
        take(calls, wa, wb);
    }

    void Phases() {
        for (const TAligned& s : PhaseMatch.Steps) {
            if (s.New < 0) {
                Add(TDiffPlace::Phases, "Фаза " + PhaseName(A, s.Old) + " удалена");
                continue;
            }
            const TPhase* pb = B.PhaseAt(s.New);
            const std::string name = "Фаза " + PhaseName(B, s.New);
            if (s.Old < 0) {
                Add(TDiffPlace::Phases, name + " добавлена: зеленые " +
                                            GreensText(Greens(pb, false, true)) + ", Tmin " +
                                            std::to_string(pb->MinTime()) + " с")
                    .Phase = s.New;
                continue;
            }
            const TPhase* pa = A.PhaseAt(s.Old);
            const auto ga = Greens(pa, true, true), gb = Greens(pb, false, true);
            if (ga != gb)
                Add(TDiffPlace::Phases,
                    name + ": зеленые " + Change(GreensText(ga), GreensText(gb)))
                    .Phase = s.New;
            else if (Greens(pa, true, false) != Greens(pb, false, false))
                Add(TDiffPlace::Phases, name + ": порядок зеленых в файле изменен").Phase = s.New;
            if (pa->MinTime() != pb->MinTime())
                Add(TDiffPlace::Phases,
                    name + ": Tmin " + Change(pa->MinTime(), pb->MinTime()) + " с")
                    .Phase = s.New;
        }
    }

    // ---- transitions

    struct TTransition {
        int List;              // 0 working, 1 call, 2 all-red
        const TPhase* From;    // the phase itself for the copies of
        const TPhase* To;      // the entry, exit and all-red lists
        const TPhase* Carrier; // the phase whose steps these are
    };

    static std::vector<TTransition> TransitionsOf(const TProject& p) {
        std::vector<TTransition> out;
        const auto& w = p.PhaseList();
        const TPhase* first = w[0];
        const TPhase* last = w[w.Count() - 1];
        for (int i = 0; i < w.Count(); ++i)
            out.push_back({0, w[i], w[(i + 1) % w.Count()], w[i]});
        const auto& c = p.CallPhaseList();
        if (c.Count() > 2)
            for (int i = 0; i + 1 < c.Count(); ++i)
                out.push_back(
                    {1, i == 0 ? last : c[i], i + 2 == c.Count() ? first : c[i + 1], c[i]});
        const auto& r = p.AllRedPhaseList();
        out.push_back({2, last, r[1], r[0]});
        out.push_back({2, r[1], first, r[1]});
        return out;
    }

    // The new project's phase matched to an old one (the all-red phases
    // match each other).
    const TPhase* OldPhase(const TPhase* b) const {
        if (b == B.AllRedPhase())
            return A.AllRedPhase();
        return A.PhaseAt(At(PhaseMatch.NewToOld, B.PhaseNumber(b)));
    }

    std::string TransitionEnd(const TProject& p, const TPhase* phase) const {
        if (phase == p.AllRedPhase())
            return "Все красные";
        return PhaseName(p, p.PhaseNumber(phase));
    }

    static std::string Steps(const TPhase* phase) {
        std::string s;
        for (int k = 0; k < phase->StepCount(); ++k)
            s += (k ? "+" : "") + std::to_string(phase->StepDuration(k));
        return s.empty() ? "нет" : s;
    }

    void Transitions() {
        const auto ta = TransitionsOf(A);
        for (const TTransition& tb : TransitionsOf(B)) {
            const TPhase* from = OldPhase(tb.From);
            const TPhase* to = OldPhase(tb.To);
            if (from == nullptr || to == nullptr)
                continue;
            auto it = std::find_if(ta.begin(), ta.end(), [&](const TTransition& t) {
                return t.List == tb.List && t.From == from && t.To == to;
            });
            if (it == ta.end())
                continue;
            const TPhase* ca = it->Carrier;
            const TPhase* cb = tb.Carrier;
            if (ca->TProms() == cb->TProms())
                continue;
            const std::string name =
                "Переход " + TransitionEnd(B, tb.From) + kArrow + TransitionEnd(B, tb.To) + ": ";
            const int phase = B.PhaseNumber(tb.From);
            if (ca->TransitionLength() != cb->TransitionLength())
                Add(TDiffPlace::Transitions,
                    name + Change(ca->TransitionLength(), cb->TransitionLength()) + " с")
                    .Phase = phase;
            else
                Add(TDiffPlace::Transitions,
                    name + "промтакты " + Change(Steps(ca), Steps(cb)) + " с")
                    .Phase = phase;
        }
    }

    // ---- cycles

    void MatchCycles() {
        CycleMatch = Match(A.CycleList().Count(), B.CycleList().Count(), [this](int i, int j) {
            int s = 1 + 3 * (A.CycleAt(i)->Name() == B.CycleAt(j)->Name());
            for (int p = 0; p < B.PhaseCount(); ++p) {
                const int q = At(PhaseMatch.NewToOld, p);
                if (q >= 0)
                    s += A.PhaseCycleTime(A.PhaseAt(q), i) == B.PhaseCycleTime(B.PhaseAt(p), j);
            }
            return s;
        });
    }

    void Cycles() {
        for (const TAligned& s : CycleMatch.Steps) {
            if (s.New < 0) {
                Add(TDiffPlace::Cycles, "Цикл " + A.CycleAt(s.Old)->Name() + " удален");
                continue;
            }
            const std::string& nameB = B.CycleAt(s.New)->Name();
            if (s.Old < 0) {
                Add(TDiffPlace::Cycles, "Цикл " + nameB + " добавлен: " + B.CycleTimeText(s.New))
                    .Item = s.New;
                continue;
            }
            const std::string name = "Цикл " + nameB + ": ";
            if (A.CycleAt(s.Old)->Name() != nameB)
                Add(TDiffPlace::Cycles,
                    name + "название " + Change(A.CycleAt(s.Old)->Name(), nameB))
                    .Item = s.New;
            for (int p = 0; p < B.PhaseCount(); ++p) {
                const int q = At(PhaseMatch.NewToOld, p);
                if (q < 0)
                    continue;
                const int da = A.PhaseCycleTime(A.PhaseAt(q), s.Old);
                const int db = B.PhaseCycleTime(B.PhaseAt(p), s.New);
                if (da != db) {
                    TDifference& d = Add(TDiffPlace::Cycles,
                                         name + PhaseName(B, p) + " " + Change(da, db) + " с");
                    d.Item = s.New;
                    d.Phase = p;
                }
            }
            if (A.CycleTimeText(s.Old) != B.CycleTimeText(s.New))
                Add(TDiffPlace::Cycles,
                    name + "длительность " + Change(A.CycleTimeText(s.Old), B.CycleTimeText(s.New)))
                    .Item = s.New;
        }
    }

    // ---- plans

    // The new project's counterpart of an old plan item's cycle, or none.
    const TCycle* NewCycle(const TCycle* c) const {
        if (c == A.FlashCycle())
            return B.FlashCycle();
        if (c == A.OffCycle())
            return B.OffCycle();
        const int j = At(CycleMatch.OldToNew, A.CycleList().IndexOf(c));
        return j >= 0 ? B.CycleAt(j) : nullptr;
    }
    std::string OldCycleName(const TCycle* c) const {
        const TCycle* n = NewCycle(c);
        return n != nullptr ? n->Name() : c->Name();
    }
    const TDayPlan* NewDayPlan(const TDayPlan* d) const {
        const int j = At(DayMatch.OldToNew, A.DayPlanList().IndexOf(d));
        return j >= 0 ? B.DayPlanList()[j] : nullptr;
    }
    std::string OldDayPlanName(const TDayPlan* d) const {
        const TDayPlan* n = NewDayPlan(d);
        return n != nullptr ? n->Name() : d->Name();
    }
    const TWeekPlan* NewWeekPlan(const TWeekPlan* w) const {
        const int j = At(WeekMatch.OldToNew, A.WeekPlanList().IndexOf(w));
        return j >= 0 ? B.WeekPlanList()[j] : nullptr;
    }
    std::string OldWeekPlanName(const TWeekPlan* w) const {
        const TWeekPlan* n = NewWeekPlan(w);
        return n != nullptr ? n->Name() : w->Name();
    }

    // The items of two matched plans, item by item. same(i, j): the item's
    // value; link(i, j): what it runs; text: how an item reads.
    void Items(TDiffPlace place, const std::string& name, int item, int na, int nb,
               const std::function<bool(int, int)>& same, const std::function<bool(int, int)>& link,
               const std::function<std::string(bool, int)>& text) {
        const TMatch m =
            Match(na, nb, [&](int i, int j) { return 1 + 2 * same(i, j) + 2 * link(i, j); });
        for (const TAligned& s : m.Steps) {
            if (s.New < 0) {
                TDifference& d = Add(place, name + "удалено " + text(true, s.Old));
                d.Item = item;
                continue;
            }
            std::string line;
            if (s.Old < 0)
                line = name + "добавлено " + text(false, s.New);
            else if (!same(s.Old, s.New) || !link(s.Old, s.New))
                line = name + Change(text(true, s.Old), text(false, s.New));
            else
                continue;
            TDifference& d = Add(place, line);
            d.Item = item;
            d.SubItem = s.New;
        }
    }

    void DayPlans() {
        const auto& la = A.DayPlanList();
        const auto& lb = B.DayPlanList();
        auto same = [](const TDayPlan* a, int i, const TDayPlan* b, int j) {
            return a->ItemAt(i)->Time() == b->ItemAt(j)->Time();
        };
        auto link = [this](const TDayPlan* a, int i, const TDayPlan* b, int j) {
            return NewCycle(a->ItemAt(i)->Cycle()) == b->ItemAt(j)->Cycle();
        };
        DayMatch = Match(la.Count(), lb.Count(), [&](int i, int j) {
            const TDayPlan* a = la[i];
            const TDayPlan* b = lb[j];
            bool items = a->ItemCount() == b->ItemCount();
            for (int k = 0; items && k < a->ItemCount(); ++k)
                items = same(a, k, b, k) && link(a, k, b, k);
            return 1 + 3 * (a->Name() == b->Name()) + 2 * items;
        });
        for (const TAligned& s : DayMatch.Steps) {
            if (s.New < 0) {
                Add(TDiffPlace::DayPlans, "Суточный план " + la[s.Old]->Name() + " удален");
                continue;
            }
            const TDayPlan* b = lb[s.New];
            if (s.Old < 0) {
                std::string items;
                for (int k = 0; k < b->ItemCount(); ++k)
                    items += (k ? ", " : "") + DayTimeText(b->ItemAt(k)->Time()) + " " +
                             b->ItemAt(k)->Cycle()->Name();
                Add(TDiffPlace::DayPlans, "Суточный план " + b->Name() + " добавлен: " + items)
                    .Item = s.New;
                continue;
            }
            const TDayPlan* a = la[s.Old];
            const std::string name = "Суточный план " + b->Name() + ": ";
            if (a->Name() != b->Name())
                Add(TDiffPlace::DayPlans, name + "название " + Change(a->Name(), b->Name())).Item =
                    s.New;
            Items(
                TDiffPlace::DayPlans, name, s.New, a->ItemCount(), b->ItemCount(),
                [&](int i, int j) { return same(a, i, b, j); },
                [&](int i, int j) { return link(a, i, b, j); },
                [&](bool old, int i) {
                    const TDayPlanItem* it = old ? a->ItemAt(i) : b->ItemAt(i);
                    return DayTimeText(it->Time()) + " " +
                           (old ? OldCycleName(it->Cycle()) : it->Cycle()->Name());
                });
        }
    }

    void WeekPlans() {
        const auto& la = A.WeekPlanList();
        const auto& lb = B.WeekPlanList();
        auto same = [](const TWeekPlan* a, int i, const TWeekPlan* b, int j) {
            return a->ItemAt(i)->Day() == b->ItemAt(j)->Day();
        };
        auto link = [this](const TWeekPlan* a, int i, const TWeekPlan* b, int j) {
            return NewDayPlan(a->ItemAt(i)->DayPlan()) == b->ItemAt(j)->DayPlan();
        };
        WeekMatch = Match(la.Count(), lb.Count(), [&](int i, int j) {
            const TWeekPlan* a = la[i];
            const TWeekPlan* b = lb[j];
            bool items = a->ItemCount() == b->ItemCount();
            for (int k = 0; items && k < a->ItemCount(); ++k)
                items = same(a, k, b, k) && link(a, k, b, k);
            return 1 + 3 * (a->Name() == b->Name()) + 2 * items;
        });
        for (const TAligned& s : WeekMatch.Steps) {
            if (s.New < 0) {
                Add(TDiffPlace::WeekPlans, "Недельный план " + la[s.Old]->Name() + " удален");
                continue;
            }
            const TWeekPlan* b = lb[s.New];
            if (s.Old < 0) {
                std::string items;
                for (int k = 0; k < b->ItemCount(); ++k)
                    items += (k ? ", " : "") + std::string(DayName(b->ItemAt(k)->Day())) + " " +
                             b->ItemAt(k)->DayPlan()->Name();
                Add(TDiffPlace::WeekPlans, "Недельный план " + b->Name() + " добавлен: " + items)
                    .Item = s.New;
                continue;
            }
            const TWeekPlan* a = la[s.Old];
            const std::string name = "Недельный план " + b->Name() + ": ";
            if (a->Name() != b->Name())
                Add(TDiffPlace::WeekPlans, name + "название " + Change(a->Name(), b->Name())).Item =
                    s.New;
            Items(
                TDiffPlace::WeekPlans, name, s.New, a->ItemCount(), b->ItemCount(),
                [&](int i, int j) { return same(a, i, b, j); },
                [&](int i, int j) { return link(a, i, b, j); },
                [&](bool old, int i) {
                    const TWeekPlanItem* it = old ? a->ItemAt(i) : b->ItemAt(i);
                    return std::string(DayName(it->Day())) + " " +
                           (old ? OldDayPlanName(it->DayPlan()) : it->DayPlan()->Name());
                });
        }
    }

    void YearPlan() {
        const TYearPlan* a = A.YearPlan();
        const TYearPlan* b = B.YearPlan();
        Items(
            TDiffPlace::YearPlan, "Годовой план: ", -1, a->ItemCount(), b->ItemCount(),
            [&](int i, int j) { return a->ItemAt(i)->Date() == b->ItemAt(j)->Date(); },
            [&](int i, int j) {
                return NewWeekPlan(a->ItemAt(i)->WeekPlan()) == b->ItemAt(j)->WeekPlan();
            },
            [&](bool old, int i) {
                const TYearPlanItem* it = old ? a->ItemAt(i) : b->ItemAt(i);
                return "с " + DateText(it->Date()) + " " +
                       (old ? OldWeekPlanName(it->WeekPlan()) : it->WeekPlan()->Name());
            });
        // A year plan item is found by its position, not by a plan.
        for (TDifference& d : Out)
            if (d.Place == TDiffPlace::YearPlan) {
                d.Item = d.SubItem;
                d.SubItem = -1;
            }
    }

    // ---- scheme

    // The objects the file keeps for a row, each with its record.
    static std::vector<std::pair<const TvxSchemeObject*, std::string>>
    RowRecords(const TSchemeDocument& s, int row) {
        std::vector<std::pair<const TvxSchemeObject*, std::string>> out;
        if (row < 0 || row >= s.RowCount())
            return out;
        for (const TvxSchemeObject* o : s.RowObjects(row)) {
            if (!SchemeObjectKept(*o))
                continue;
            std::string bytes;
            TSchemeStreamWriter w(bytes);
            w.WriteUInt16(o->Kind());
            o->SaveToStream(w);
            out.emplace_back(o, std::move(bytes));
        }
        return out;
    }

    void Scheme() {
        if (SA.Background() != SB.Background()) {
            const char* what = !SA.HasBackground()   ? "добавлен"
                               : !SB.HasBackground() ? "удален"
                                                     : "заменен";
            Add(TDiffPlace::Scheme, std::string("Схема: фоновый рисунок ") + what);
        }
        for (int rb = 0; rb < static_cast<int>(RB.Signals.size()); ++rb) {
            const int ra = At(Rows.NewToOld, rb);
            if (ra < 0)
                continue;
            const auto oa = RowRecords(SA, ra);
            const auto ob = RowRecords(SB, rb);
            const TMatch m =
                Match(static_cast<int>(oa.size()), static_cast<int>(ob.size()), [&](int i, int j) {
                    const auto& x = oa[static_cast<std::size_t>(i)];
                    const auto& y = ob[static_cast<std::size_t>(j)];
                    if (x.first->Kind() != y.first->Kind())
                        return 0;
                    return 1 + 4 * (x.second == y.second);
                });
            const std::string name = "Схема " + B.TrendName(rb) + ": ";
            for (const TAligned& s : m.Steps) {
                std::string line;
                if (s.New < 0)
                    line =
                        name + "удалена " + ObjectWord(*oa[static_cast<std::size_t>(s.Old)].first);
                else if (s.Old < 0)
                    line = name + "добавлена " +
                           ObjectWord(*ob[static_cast<std::size_t>(s.New)].first);
                else {
                    const auto& x = oa[static_cast<std::size_t>(s.Old)];
                    const auto& y = ob[static_cast<std::size_t>(s.New)];
                    if (x.second == y.second)
                        continue;
                    const TRect bx = x.first->GetBounds(), by = y.first->GetBounds();
                    const bool moved = bx.Left != by.Left || bx.Top != by.Top;
                    line = name + ObjectWord(*y.first) + (moved ? " перемещена" : " изменена");
                }
                Add(TDiffPlace::Scheme, line).Row = rb;
            }
        }
    }
};

} // namespace

std::vector<TDifference> CompareProjects(const TProject& oldProject,
                                         const TSchemeDocument& oldScheme,
                                         const TProject& newProject,
                                         const TSchemeDocument& newScheme) {
    return TComparer(oldProject, oldScheme, newProject, newScheme).Run();
}

const char* DiffPlaceKey(TDiffPlace place) {
    switch (place) {
    case TDiffPlace::Settings:
        return "settings";
    case TDiffPlace::Controllers:
        return "controllers";
    case TDiffPlace::Directions:
        return "directions";
    case TDiffPlace::Conflicts:
        return "conflicts";
    case TDiffPlace::Phases:
        return "phases";
    case TDiffPlace::Transitions:
        return "transitions";
    case TDiffPlace::Cycles:
        return "cycles";
    case TDiffPlace::DayPlans:
        return "dayplans";
    case TDiffPlace::WeekPlans:
        return "weekplans";
    case TDiffPlace::YearPlan:
        return "yearplan";
    case TDiffPlace::Scheme:
        return "scheme";
    }
    return "";
}

std::string DifferencesText(const std::vector<TDifference>& differences) {
    std::string out;
    for (const TDifference& d : differences)
        out += d.Text + "\n";
    return out;
}

std::string DifferencesJson(const std::vector<TDifference>& differences) {
    std::string out = "{\"same\": ";
    out += differences.empty() ? "true" : "false";
    out += ", \"differences\": [";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const TDifference& d = differences[i];
        out += i ? ",\n  " : "\n  ";
        out += "{\"place\": \"" + std::string(DiffPlaceKey(d.Place)) +
               "\", \"text\": " + JsonString(d.Text) + ", \"row\": " + std::to_string(d.Row) +
               ", \"phase\": " + std::to_string(d.Phase) + ", \"item\": " + std::to_string(d.Item) +
               ", \"subitem\": " + std::to_string(d.SubItem) + "}";
    }
    out += differences.empty() ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace tralcon
