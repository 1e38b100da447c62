#include "cli/DiffCommands.h"

#include "persistence/ProjExp.h"
#include "projectdiff/ProjectDiff.h"
#include "projectdiff/ProjectText.h"

#include <optional>
#include <ostream>

namespace tralcon::cli {

namespace {

// A damaged file, a missing one or a model the catalogue lacks: the
// reader's message, and no comparison at all.
std::optional<TLoadedProject> Load(const std::string& path, const TConfiguration& config,
                                   std::ostream& err) {
    try {
        return LoadProject(path, config);
    } catch (const std::exception& e) {
        err << path << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

} // namespace

int DiffProjectFiles(const std::string& oldPath, const std::string& newPath, bool json,
                     const TConfiguration& config, std::ostream& out, std::ostream& err) {
    std::optional<TLoadedProject> a = Load(oldPath, config, err);
    std::optional<TLoadedProject> b = Load(newPath, config, err);
    if (!a || !b)
        return 2;
    const std::vector<TDifference> d =
        CompareProjects(*a->Project, *a->Scheme, *b->Project, *b->Scheme);
    out << (json ? DifferencesJson(d) : DifferencesText(d));
    return d.empty() ? 0 : 1;
}

int ProjectFileText(const std::string& path, const TConfiguration& config, std::ostream& out,
                    std::ostream& err) {
    std::optional<TLoadedProject> p = Load(path, config, err);
    if (!p)
        return 2;
    out << ProjectText(*p->Project, *p->Scheme);
    return 0;
}

} // namespace tralcon::cli
