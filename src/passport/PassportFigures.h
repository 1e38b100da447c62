#pragma once
// "Figures.js": what the passport states beyond the project's own data, in
// the program's own figures, so that the pages print them and never work
// them out again: each signal's durations as the transitions use them, each
// cycle's phases, cycle time and call-sequence time, the sections of the
// phase sequence, the start-up sequence, the options in words, the signal
// program check, the intergreen matrix, the title block and where the
// passport came from.

#include <string>
#include <vector>

namespace tralcon {

class TProject;
struct TFinding;
struct TIntergreenMatrix;

// The title block and the origin of a passport; nothing of it is stored in
// the project.
struct TPassportTitle {
    std::string Organisation; // who keeps the object
    std::string Engineer;     // who made the program
    std::string Revision;     // the revision of the program, as the engineer numbers them
    std::string SourceFile;   // the project file the passport was made from
};

// What changed against a previous version of the project, for the passport
// sheet "Изменения": the version's file and one line per difference.
struct TPassportChanges {
    std::string Since;
    std::vector<std::string> Lines;
};

// The script's bytes: code page 1251, CR LF line ends. findings: the signal
// program check's result, or none when it was not run; changes: none when
// the passport is not compared with a previous version; intergreen: the
// matrix of the project and its scheme, or none when it was not computed.
std::string FiguresScriptText(const TProject& project, const TPassportTitle& title,
                              const std::vector<TFinding>* findings,
                              const TPassportChanges* changes = nullptr,
                              const TIntergreenMatrix* intergreen = nullptr);

} // namespace tralcon
