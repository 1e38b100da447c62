#pragma once
// What else changes when a direction or a phase is deleted, in the words the
// question before the deletion uses. Empty when nothing else uses it.

#include <string>

namespace tralcon {

class TPhase;
class TProject;
class TTrendGroup;

// The phases that give the direction green, its conflicts and the scheme's
// objects drawn for it (their number, from the scheme).
std::string TrendGroupDeleteEffects(const TProject& project, const TTrendGroup* group,
                                    int schemeObjects);

// The working cycles that give the phase time: each gets shorter by it.
std::string PhaseDeleteEffects(const TProject& project, const TPhase* phase);

} // namespace tralcon
