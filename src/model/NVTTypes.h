#pragma once
// Catalogue of controller models, read once at start-up and shared read-only
// by every project of the process.

#include "model/SafeLists.h"

#include <array>
#include <cstdint>
#include <string>

namespace tralcon {

// Colour capability bits of a model output.
enum TOutputFlags : std::uint8_t {
    ofYellow = 1,
    ofGreen = 2,
    ofRed = 4,
    ofUniversal = ofRed | ofGreen,
    ofPowered = 8,
};

class TModelOutput {
  public:
    TModelOutput(std::uint32_t mask, std::uint8_t flags, int number)
        : Mask(mask), Flags(flags), Number(number) {}
    std::uint32_t Mask;
    std::uint8_t Flags;
    int Number; // 1-based within its colour list
};

// A project file names an output by its index within its controller in one
// byte, 255 meaning none, so a controller has at most 255 outputs. (The flash
// image sets no tighter limit: it only ORs the outputs' masks.)
inline constexpr int kMaxModelOutputs = 255;

class TModel {
  public:
    TModel(std::string caption, std::uint8_t controllerID, std::int32_t id, const TIntegerList* red,
           const TIntegerList* yellow, const TIntegerList* green, const TIntegerList* universal,
           std::uint32_t powerMask);

    int ModelOutputCount() const { return Outputs.Count(); }
    const TModelOutput* ModelOutputAt(int i) const { return Outputs.Items(i); }

    std::string Caption;
    TSafeObjList<TModelOutput> Outputs{true};
    std::uint32_t PowerMask;
    std::int32_t ID;
    std::uint8_t ControllerID;
};

// "1к", "3з", "2у", "1ж": the output's number and colour letter.
std::string ModelOutputName(const TModelOutput* o);

// What "NVT-3.cfg" gives: the catalogue and the general switches.
// The limits of the signal program check, in seconds (section [Check] of
// the catalogue; the help names where each figure comes from).
struct TCheckThresholds {
    int YellowMin = 3;     // a yellow shorter than this is flagged
    int YellowMax = 6;     // and one longer than this
    int GreenBlinkMin = 3; // green blinking, where used, at least this long
    int GreenBlinkMax = 6; // and at most this long
    int RedYellowMax = 2;  // red with yellow at most this long
    int LeadingMax = 6;    // leading red or leading green at most this long
    int IntergreenMin = 3; // between conflicting streams at least this long
    int PhaseMax = 120;    // a phase's duration in a cycle at most this long
    int CycleMax = 180;    // a working cycle at most this long
};

// The starts of green blinking, yellow, leading red, red with yellow and
// leading green, in seconds before the end of the transition: what a
// direction added in the editor begins with (section [Defaults]).
using TStartTimes = std::array<std::uint8_t, 5>;
inline constexpr int kDefaultTimeKinds = 10; // the signal kinds

// How the intergreen minima are computed from the scheme (section
// [Intergreen]; the help names the sources of the defaults).
enum class TIntergreenMethod { Russian, Ite };

struct TIntergreenParams {
    TIntergreenMethod Method = TIntergreenMethod::Russian;
    // By signal kind: the approach speed in km/h (0: the kind releases no
    // stream that needs clearing) and the length of its vehicle in metres
    // (0 for pedestrians, who clear by walking).
    std::array<double, kDefaultTimeKinds> SpeedKmh{40, 5, 5, 40, 30, 30, 30, 0, 0, 40};
    std::array<double, kDefaultTimeKinds> VehicleLength{6, 0, 0, 6, 30, 30, 30, 0, 0, 6};
    double Deceleration = 3.1; // m/s^2
    double ReactionTime = 1.0; // s, the ITE perception-reaction time
    double Grade = 0;          // approach grade, a fraction (0.02 for 2 % uphill)
};

class TConfiguration {
  public:
    // The first model with this identifier, or none.
    const TModel* FindModel(std::int32_t id) const;

    TSafeObjList<TModel> ModelList{true};
    bool MultiCascade = false;
    bool UseYearPlan = false;
    bool UseCollisions = false;
    std::uint8_t YBTime = 1;
    std::uint8_t AllRedTime = 3;
    TCheckThresholds Check;
    TIntergreenParams Intergreen;
    // By signal kind; all 0 (the model's own default) where the file is
    // silent.
    std::array<TStartTimes, kDefaultTimeKinds> TrendDefaults{};
};

} // namespace tralcon
