#include "model/DeleteEffects.h"

#include "model/Project.h"

#include <set>
#include <vector>

namespace tralcon {

namespace {

std::string Join(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) {
        if (!s.empty())
            s += ", ";
        s += item;
    }
    return s;
}

std::string PhaseLabel(const TProject& project, const TPhase* phase) {
    return "Ф" + project.PhaseNumberText(phase);
}

} // namespace

std::string TrendGroupDeleteEffects(const TProject& project, const TTrendGroup* group,
                                    int schemeObjects) {
    if (group == nullptr)
        return {};
    std::vector<const TTrend*> signals(group->Trends().begin(), group->Trends().end());
    auto ours = [&](const TTrend* t) {
        for (const TTrend* s : signals)
            if (s == t)
                return true;
        return false;
    };

    std::vector<std::string> phases;
    for (const auto* list : {&project.PhaseList(), &project.CallPhaseList()})
        for (const TPhase* phase : *list)
            for (const TTrend* t : phase->Trends())
                if (ours(t)) {
                    phases.push_back(PhaseLabel(project, phase));
                    break;
                }

    std::set<int> others;
    for (const auto& [a, b] : project.ConflictPairs()) {
        if (ours(a) && !ours(b))
            others.insert(project.RowOf(b));
        else if (ours(b) && !ours(a))
            others.insert(project.RowOf(a));
    }
    std::vector<std::string> conflicts;
    for (int row : others)
        if (row >= 0)
            conflicts.push_back(project.TrendName(row));

    std::vector<std::string> lines;
    if (!phases.empty())
        lines.push_back("– зелёный в фазах " + Join(phases));
    if (!conflicts.empty())
        lines.push_back("– конфликты с " + Join(conflicts));
    if (schemeObjects > 0)
        lines.push_back("– объекты схемы: " + std::to_string(schemeObjects));
    if (lines.empty())
        return {};
    const int first = project.FirstRowOf(group);
    std::string text = "Вместе с направлением " + project.TrendName(first) + " удаляются:";
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

std::string PhaseDeleteEffects(const TProject& project, const TPhase* phase) {
    if (phase == nullptr || !project.PhaseList().Contains(phase))
        return {};
    std::vector<std::string> cycles;
    for (int i = 0; i < project.CycleList().Count(); ++i) {
        const int seconds = project.PhaseCycleTime(phase, i);
        if (seconds > 0)
            cycles.push_back(std::to_string(i + 1) + " «" + project.CycleAt(i)->Name() + "» (" +
                             std::to_string(seconds) + " с)");
    }
    if (cycles.empty())
        return {};
    return "Фаза " + project.PhaseNumberText(phase) +
           " удаляется из рабочих циклов, и каждый станет короче на её время: " + Join(cycles) +
           ".";
}

} // namespace tralcon
