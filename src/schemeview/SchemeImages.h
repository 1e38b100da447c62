#pragma once
// The passport's pictures of the scheme: the whole scheme, and each phase
// with its green directions; GIF files of 200 x 200 pixels.

#include "scheme/SchemeDocument.h"

#include <string>
#include <vector>

namespace tralcon {

class TProject;
class TPhase;

// Paper: the passport's look (PaperPicture.h), every direction in a colour
// of its own on the lightened plan. Screen: the scheme window's look, as
// the window shows the same view.
enum class TSchemePictureStyle { Paper, Screen };

// For every scheme row (the project's counted signals): is it green in the
// phase. All false for none.
std::vector<bool> GreenRows(const TProject& project, const TPhase* phase);

// "Scheme.gif": every object that belongs to a row. On screen the
// trajectories are silver and the scheme keeps that view's colours and
// visibility, as the window does; on paper each row has its colour and
// label, and the scheme is left in the same view.
std::string WriteSchemeImage(TSchemeDocument& scheme, const TProject& project,
                             TSchemePictureStyle style);

// "Phase_%d.gif" of the phase PhaseAt(index): on screen its green
// directions only; on paper those in their colours and the others faint.
// The scheme is left in the window's phase view either way. Throws
// std::out_of_range for an index without a phase.
std::string WritePhaseImage(TSchemeDocument& scheme, const TProject& project, int index,
                            TSchemePictureStyle style);

} // namespace tralcon
