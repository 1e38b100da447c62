#pragma once
// Running a helper program to its end: the passport's help compiler.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tralcon {

struct TProcessResult {
    bool Started = false; // false: StartError says why (not found, not executable)
    std::string StartError;
    int ExitStatus = -1;    // the exit status; 128 + signal for a killed process
    std::string Output;     // standard output and error together, as written
    bool TimedOut = false;  // killed at the time limit
    bool Cancelled = false; // killed because the caller asked
};

struct TProcessLimits {
    // Zero: no limit.
    std::chrono::milliseconds TimeLimit{0};
    // Asked now and then while the program runs; true kills it.
    std::function<bool()> Cancelled;
};

// Starts program (a path) with the arguments in the working folder and waits
// until it ends, the time limit passes or the caller cancels; its input is
// empty. The program runs in a process group of its own, so a script and
// whatever it started are killed together.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDir, const TProcessLimits& limits = {});

} // namespace tralcon
