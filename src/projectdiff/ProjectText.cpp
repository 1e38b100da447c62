#include "projectdiff/ProjectText.h"

#include "projectdiff/ProjectWords.h"
#include "scheme/SchemeStream.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace tralcon {

namespace {

// FNV-1a: a short fingerprint of bytes the text cannot show (pictures,
// the colours and widths of scheme objects).
std::string Fingerprint(const std::string& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : bytes)
        h = (h ^ ch) * 16777619u;
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

std::string PhaseName(const TProject& p, const TPhase* phase) {
    if (phase == p.AllRedPhase())
        return "Все красные";
    const int i = p.PhaseNumber(phase);
    return "Ф" + std::to_string(i + 1) + (i >= p.PhaseList().Count() ? " (ТВП)" : "");
}

std::string Steps(const TPhase* phase) {
    std::string s;
    for (int k = 0; k < phase->StepCount(); ++k)
        s += (k ? "+" : "") + std::to_string(phase->StepDuration(k));
    return s.empty() ? "нет" : s + " с";
}

void Transition(std::ostream& o, const TProject& p, const TPhase* carrier, const TPhase* from,
                const TPhase* to) {
    o << "Переход " << PhaseName(p, from) << " → " << PhaseName(p, to) << ": промтакты "
      << Steps(carrier) << "\n";
}

// The times the directions page edits; the others are shown only when set.
bool EditedTime(int state) {
    return state == 2 || state == 3 || state == 4 || state == 7 || state == 8;
}

std::string ObjectText(const TvxSchemeObject& obj) {
    std::string record;
    TSchemeStreamWriter w(record);
    obj.SaveToStream(w);
    std::ostringstream o;
    o << ObjectWord(obj);
    if (const auto* arrow = dynamic_cast<const TvxArrow*>(&obj)) {
        for (int i = 0; i < arrow->Points().Count(); ++i) {
            const TvxArrowPoint* pt = arrow->Points().Items(i);
            o << " " << pt->X() << "," << pt->Y();
            if (pt->Radius() != 0)
                o << " r" << pt->Radius();
        }
    } else if (const auto* label = dynamic_cast<const TvxTrendLabel*>(&obj)) {
        const TRect r = label->Rect();
        // The file keeps the corner; the size follows the text when drawn.
        o << " \"" << label->Text() << "\" " << r.Left << "," << r.Top;
    }
    o << " [" << Fingerprint(record) << "]";
    return o.str();
}

} // namespace

std::string ProjectText(const TProject& p, const TSchemeDocument& scheme) {
    std::ostringstream o;
    o << "Проект: название " << p.ProjectName() << "\n"
      << "Проект: системный идентификатор " << int(p.SystemID()) << "\n"
      << "Проект: длительность состояния \"Все красные\" " << int(p.AllRedTime()) << " с\n";
    for (const TOptionWord& w : OptionWords())
        o << "Проект: " << w.Caption << " " << YesNo(p.ProjectOptions() & w.Bit) << "\n";

    for (int i = 0; i < p.ControllerList().Count(); ++i) {
        const TController* c = p.ControllerAt(i);
        o << "Контроллер " << i + 1 << ": " << ControllerText(*c) << ", флаги " << Hex2(c->Flags)
          << "\n";
    }

    int row = 0;
    for (int g = 0; g < p.TrendGroupList().Count(); ++g) {
        const TTrendGroup* group = p.TrendGroupAt(g);
        const int first = p.FirstRowOf(group);
        const std::string name = "Направление " + p.TrendName(first) + ": ";
        o << name << group->GetCaption() << "\n";
        for (int slot = 0; slot < kOutputSlotCount; ++slot)
            if (KindHasSlot(group->Kind(), slot) || group->Output(slot) != nullptr)
                o << name << "выход " << SlotLetters[slot] << " "
                  << OutputText(p, group->Output(slot)) << "\n";
        for (const TTrend* t : group->Trends()) {
            if (!t->IsCounted())
                continue;
            const std::string signal = "Направление " + p.TrendName(row++) + ": ";
            for (int s = 0; s < kSignalStateCount; ++s)
                if ((EditedTime(s) && t->UsesState(s)) || t->GetTime(s) != 0)
                    o << signal << SignalNames[s] << " " << int(t->GetTime(s)) << " с\n";
            o << signal << "контроль красного " << YesNo(t->RedControl()) << "\n"
              << signal << "контроль зеленого " << YesNo(t->GreenControl()) << "\n";
            if (t->RedPower() != 0)
                o << signal << "мощность красного " << t->RedPower() << "\n";
        }
    }

    for (const auto& [a, b] : p.ConflictPairs())
        o << "Конфликт " << p.TrendName(p.RowOf(a)) << " – " << p.TrendName(p.RowOf(b)) << "\n";

    for (int i = 0; i < p.PhaseCount(); ++i) {
        const TPhase* phase = p.PhaseAt(i);
        const std::string name = "Фаза " + PhaseName(p, phase) + ": ";
        o << name << "зеленые";
        int greens = 0;
        for (const TTrend* t : phase->Trends())
            if (t->IsCounted()) {
                o << " " << p.TrendName(p.RowOf(t));
                ++greens;
            }
        o << (greens == 0 ? " нет\n" : "\n");
        o << name << "Tmin " << int(phase->MinTime()) << " с\n";
    }
    const auto& w = p.PhaseList();
    for (int i = 0; i < w.Count(); ++i)
        Transition(o, p, w[i], w[i], w[(i + 1) % w.Count()]);
    const auto& c = p.CallPhaseList();
    if (c.Count() > 2)
        for (int i = 0; i + 1 < c.Count(); ++i)
            Transition(o, p, c[i], i == 0 ? w[w.Count() - 1] : c[i],
                       i + 2 == c.Count() ? w[0] : c[i + 1]);
    const auto& r = p.AllRedPhaseList();
    Transition(o, p, r[0], w[w.Count() - 1], r[1]);
    Transition(o, p, r[1], r[1], w[0]);

    for (int k = 0; k < p.CycleList().Count(); ++k) {
        const std::string name =
            "Цикл " + std::to_string(k + 1) + " " + p.CycleAt(k)->Name() + ": ";
        for (int i = 0; i < p.PhaseCount(); ++i)
            o << name << PhaseName(p, p.PhaseAt(i)) << " " << p.PhaseCycleTime(p.PhaseAt(i), k)
              << " с\n";
        o << name << "длительность " << p.CycleTimeText(k) << "\n";
    }

    for (int d = 0; d < p.DayPlanList().Count(); ++d) {
        const TDayPlan* plan = p.DayPlanList()[d];
        for (int i = 0; i < plan->ItemCount(); ++i)
            o << "Суточный план " << d + 1 << " " << plan->Name() << ": "
              << DayTimeText(plan->ItemAt(i)->Time()) << " " << plan->ItemAt(i)->Cycle()->Name()
              << "\n";
    }
    for (int k = 0; k < p.WeekPlanList().Count(); ++k) {
        const TWeekPlan* plan = p.WeekPlanList()[k];
        for (int i = 0; i < plan->ItemCount(); ++i)
            o << "Недельный план " << k + 1 << " " << plan->Name() << ": "
              << DayName(plan->ItemAt(i)->Day()) << " " << plan->ItemAt(i)->DayPlan()->Name()
              << "\n";
    }
    for (int i = 0; i < p.YearPlan()->ItemCount(); ++i)
        o << "Годовой план: с " << DateText(p.YearPlan()->ItemAt(i)->Date()) << " "
          << p.YearPlan()->ItemAt(i)->WeekPlan()->Name() << "\n";

    if (scheme.HasBackground())
        o << "Схема: фоновый рисунок " << scheme.Background().size() << " байт ["
          << Fingerprint(scheme.Background()) << "]\n";
    for (int rw = 0; rw < scheme.RowCount() && rw < p.TrendCount(); ++rw)
        for (const TvxSchemeObject* obj : scheme.RowObjects(rw))
            if (SchemeObjectKept(*obj))
                o << "Схема " << p.TrendName(rw) << ": " << ObjectText(*obj) << "\n";
    return o.str();
}

} // namespace tralcon
