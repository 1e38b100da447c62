#pragma once
// The intergreen matrix: for every ordered pair of conflicting signal rows,
// the intergreen the program gives and the minimum the scheme's geometry
// asks for, with how that minimum was found.

#include "flash/SignalCheck.h"
#include "intergreen/ConflictPoints.h"
#include "intergreen/Methods.h"

#include <string>
#include <utility>
#include <vector>

namespace tralcon {

class TProject;
class TSchemeDocument;

// What a row's streams are: their drawn paths, the kind and the speed.
struct TRowStreams {
    std::vector<TStreamPath> Paths; // one per trajectory of the row
    int Kind = 0;
    double SpeedKmh = 0; // the row's own speed or its kind's default
};

// Why a pair has no minimum from the geometry.
enum class TNoGeometry {
    None,       // it has one
    NoScale,    // the scheme has no scale
    NoFromPath, // the closing row has no trajectory
    NoToPath,   // the opening row has no trajectory
    NoCrossing, // their paths do not cross
    NoSpeed,    // the closing row's kind releases nothing that has to clear
    NotAPair,   // a row index out of range, or a row with itself
};

// The minimum one ordered pair needs from the geometry.
struct TRequiredIntergreen {
    int FromRow = -1; // the closing stream
    int ToRow = -1;   // the opening stream
    // False when the scheme has no scale, a row has no trajectory, the paths
    // do not cross or the closing kind has no speed: no minimum then.
    bool HasGeometry = false;
    TPathPoint ConflictPoint; // the farthest along the closing stream, pixels
    double Clearing = 0;      // metres from the closing stream's start
    double Entering = 0;      // metres from the opening stream's start to the same point
    int Crossings = 0;        // crossing points of all the pair's paths
    TClearing Time;           // seconds before rounding, speed and vehicle
    int Required = 0;         // whole seconds
    TNoGeometry Missing = TNoGeometry::None;
};

// The core, without the project: pairs are (closing, opening) row indexes.
std::vector<TRequiredIntergreen> RequiredIntergreens(const std::vector<TRowStreams>& rows,
                                                     const std::vector<std::pair<int, int>>& pairs,
                                                     double metresPerPixel,
                                                     TIntergreenMethod method,
                                                     const TIntergreenParams& params);

struct TIntergreenEntry {
    std::string From, To; // row names, "3С"
    int Programmed = -1;  // seconds; -1 when no transition hands From to To
    std::string Where;    // the transition with the shortest time
    // The phases (PhaseAt indexes) that transition leaves and reaches, -1
    // for none or for the all-red state.
    int FromPhase = -1;
    int ToPhase = -1;
    TRequiredIntergreen Need;
    // Programmed shorter than a minimum the geometry gives.
    bool Short() const { return Need.HasGeometry && Programmed >= 0 && Programmed < Need.Required; }
};

struct TIntergreenMatrix {
    TIntergreenMethod Method = TIntergreenMethod::Russian;
    bool HasScale = false;
    double MetresPerPixel = 0;
    std::vector<TIntergreenEntry> Entries; // by closing row, then opening row
};

// What the check says of a pair's minimum: "по схеме: до точки конфликта
// 18 м, скорость 40 км/ч", or why the scheme gives none ("на схеме нет
// траектории 3С").
std::string MinimumReason(const TRequiredIntergreen& need, const std::string& from,
                          const std::string& to);

// The ordered pairs of conflicting rows, (closing, opening), sorted.
std::vector<std::pair<int, int>> ConflictingRowPairs(const TProject& project);

// What the check takes from the geometry, without compiling anything: for
// every conflicting ordered pair its minimum or why it has none; empty when
// the scheme has no scale (the general threshold holds for all).
std::vector<TPairMinimum> GeometryMinima(const TProject& project, const TSchemeDocument& scheme,
                                         const TIntergreenParams& params, TIntergreenMethod method);
// The same from a matrix already computed.
std::vector<TPairMinimum> GeometryMinima(const TIntergreenMatrix& matrix);

// The rows' streams as the scheme draws them, with the speeds the scheme
// gives or the kinds' defaults.
std::vector<TRowStreams> RowStreams(const TProject& project, const TSchemeDocument& scheme,
                                    const TIntergreenParams& params);

// Every conflicting ordered pair. Compiles the controllers' images to
// measure the programmed times; the compiler's exceptions pass through.
TIntergreenMatrix ComputeIntergreenMatrix(const TProject& project, const TSchemeDocument& scheme,
                                          const TIntergreenParams& params,
                                          TIntergreenMethod method);

} // namespace tralcon
