#pragma once
// The check of what goes to the street: each controller's compiled image is
// read back and every state of it (phases, intermediate steps, the all-red
// and call sequences) decoded through the lamp tables into what each
// signal shows. The verdicts come from those lamps, not from the model that
// compiled them: two streams the project says conflict must never be
// released together, a released stream must be closed through its
// clearance, and the clearance times must hold the limits.

#include "flash/FlashImage.h"
#include "model/NVTTypes.h"

#include <string>
#include <vector>

namespace tralcon {

class TProject;

enum class TFindingLevel { Error, Warning, Info };

struct TFinding {
    TFindingLevel Level = TFindingLevel::Error;
    std::string Text; // Russian, one line
    int Phase = -1;   // the phase it names (PhaseAt index), -1 for none
    int Row = -1;     // the signal row it names, -1 for none
};

// "ошибка", "предупреждение", "сведение".
const char* FindingLevelName(TFindingLevel level);

// The intergreen an ordered pair of conflicting rows needs for a reason of
// its own (the scheme's geometry), in place of the general IntergreenMin.
// Seconds < 0: the reason says why the pair has no minimum of its own, and
// the general threshold applies.
struct TPairMinimum {
    int FromRow = -1;
    int ToRow = -1;
    int Seconds = -1;
    std::string Because; // "по схеме: до точки конфликта 18 м, скорость 40 км/ч"
};

// Checks the program of the images (one per controller, as BuildFlashImage
// makes them) against the project's signals, bindings and conflicts.
std::vector<TFinding> CheckSignalProgram(const TProject& project, const std::vector<TBytes>& images,
                                         const TCheckThresholds& limits,
                                         const std::vector<TPairMinimum>& minima = {});

// Compiles every controller's image and checks them; an image that cannot
// be compiled is an error finding of its own.
std::vector<TFinding> CheckProject(const TProject& project, const TCheckThresholds& limits,
                                   const std::vector<TPairMinimum>& minima = {});

bool HasErrors(const std::vector<TFinding>& findings);

// The intergreen time the program gives an ordered pair of conflicting
// signal rows: from the end of From's release to the start of To's, the
// shortest over every transition that hands one over to the other.
struct TProgrammedIntergreen {
    int FromRow = -1;
    int ToRow = -1;
    int Seconds = 0;
    std::string Where; // the transition, "фаза 1 → фаза 2"
    // The phases (PhaseAt indexes) the transition leaves and reaches, -1
    // where it is not a phase (the all-red state).
    int FromPhase = -1;
    int ToPhase = -1;
};

// Measured on the images as the check measures it; empty when an image
// cannot be read. The second compiles the images first and lets the
// compiler's exceptions through.
std::vector<TProgrammedIntergreen> ProgrammedIntergreens(const TProject& project,
                                                         const std::vector<TBytes>& images);
std::vector<TProgrammedIntergreen> ProgrammedIntergreens(const TProject& project);

} // namespace tralcon
