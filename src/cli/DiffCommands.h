#pragma once
// tralcon-cli diff and text: two project files compared in the editors'
// words, and one as text for git's textconv.

#include "model/NVTTypes.h"

#include <iosfwd>
#include <string>

namespace tralcon::cli {

// Exit 0 the same, 1 different, 2 when either file cannot be read (the
// reason on err).
int DiffProjectFiles(const std::string& oldPath, const std::string& newPath, bool json,
                     const TConfiguration& config, std::ostream& out, std::ostream& err);

// The project's text form on out; 0, or 2 with the reason on err.
int ProjectFileText(const std::string& path, const TConfiguration& config, std::ostream& out,
                    std::ostream& err);

} // namespace tralcon::cli
