#pragma once
// What changed between two versions of a project, in the words of the
// editors: one line per difference, with the page and cell it concerns in
// the newer project so a window can show it.
//
// Directions are matched by kind and content before position, phases by
// their greens, cycles and plans by name and content: deleting one element
// reports one removal, not a change of every element after it. Numbers in
// the lines are those of the newer project (the older one's for removals).

#include "model/Project.h"
#include "scheme/SchemeDocument.h"

#include <string>
#include <vector>

namespace tralcon {

// Where a difference is seen; the order is that of the report.
enum class TDiffPlace {
    Settings,
    Controllers,
    Directions,
    Conflicts,
    Phases,
    Transitions,
    Cycles,
    DayPlans,
    WeekPlans,
    YearPlan,
    Scheme,
};

struct TDifference {
    TDiffPlace Place = TDiffPlace::Settings;
    std::string Text; // Russian, one line
    // In the newer project, -1 for none: the signal row, the phase (PhaseAt
    // index), and the controller, cycle, day or week plan or year plan item;
    // SubItem is the item within a day or week plan.
    int Row = -1;
    int Phase = -1;
    int Item = -1;
    int SubItem = -1;
};

std::vector<TDifference> CompareProjects(const TProject& oldProject,
                                         const TSchemeDocument& oldScheme,
                                         const TProject& newProject,
                                         const TSchemeDocument& newScheme);

// "settings", "directions", ...: the place as other tools read it.
const char* DiffPlaceKey(TDiffPlace place);

// The lines, one a line.
std::string DifferencesText(const std::vector<TDifference>& differences);
// {"same": bool, "differences": [{"place", "text", "row", "phase", "item",
// "subitem"}]}, UTF-8.
std::string DifferencesJson(const std::vector<TDifference>& differences);

} // namespace tralcon
