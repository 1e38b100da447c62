#pragma once
// The published formulas for the shortest time between the end of one
// stream's green and the start of a conflicting stream's green.
//
// Russian practice (the "промежуточный такт"): a vehicle that cannot stop at
// the onset of yellow clears up to the farthest conflict point,
//   t = v / (7.2 a) + 3.6 (l + l_a) / v
// with v in km/h, a the deceleration in m/s^2, l the distance from the stop
// line to the farthest conflict point and l_a the vehicle's length in metres.
//
// ITE (Traffic Engineering Handbook): the change period
//   CP = t + V / (2a + 2Gg) + (W + L) / V
// with t the perception-reaction time, V in m/s, G the grade, g = 9.81 m/s^2,
// W the distance from the stop line to the farthest conflict point and L the
// vehicle's length in metres. The first two terms are the yellow change
// interval, the last the red clearance.
//
// A pedestrian stream has no vehicle to stop: it clears by walking, l / v.

#include "model/NVTTypes.h"

#include <optional>
#include <string>

namespace tralcon {

inline constexpr double kGravity = 9.81;

double RussianIntermediate(double speedKmh, double deceleration, double distance,
                           double vehicleLength);
double IteYellowChange(double speedMs, double deceleration, double grade, double reaction);
double IteRedClearance(double distance, double vehicleLength, double speedMs);

// "ru", "ite" and back; none for an unknown name.
const char* MethodKey(TIntergreenMethod method);
std::optional<TIntergreenMethod> MethodOfKey(const std::string& key);
// "по методике РФ (промежуточный такт)", "по ITE (жёлтый + красный)".
std::string MethodCaption(TIntergreenMethod method);

// What a closing stream needs, in seconds (not yet rounded), to clear a
// conflict point distance metres beyond its stop line.
struct TClearing {
    double Seconds = 0;
    double SpeedKmh = 0;
    double VehicleLength = 0;
    bool Walking = false;
};
TClearing ClearingTime(TIntergreenMethod method, const TIntergreenParams& params, int kind,
                       double speedKmh, double distance);

// Whole seconds: the controller counts whole seconds, and a minimum is met
// only by the next whole second at or above it.
int RoundUpSeconds(double seconds);

} // namespace tralcon
