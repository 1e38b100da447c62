#pragma once
// A project as text: one fact a line, each line naming what it belongs to,
// in the order of the editors' pages. Stable (the same project always reads
// the same) and complete (every value the project file keeps, plus the
// computed transitions), so a line-by-line comparison of two versions, as
// git makes it, shows what changed.

#include "model/Project.h"
#include "scheme/SchemeDocument.h"

#include <string>

namespace tralcon {

std::string ProjectText(const TProject& project, const TSchemeDocument& scheme);

} // namespace tralcon
