#include "intergreen/Methods.h"

#include <cmath>

namespace tralcon {

double RussianIntermediate(double speedKmh, double deceleration, double distance,
                           double vehicleLength) {
    return speedKmh / (7.2 * deceleration) + 3.6 * (distance + vehicleLength) / speedKmh;
}

double IteYellowChange(double speedMs, double deceleration, double grade, double reaction) {
    return reaction + speedMs / (2 * deceleration + 2 * grade * kGravity);
}

double IteRedClearance(double distance, double vehicleLength, double speedMs) {
    return (distance + vehicleLength) / speedMs;
}

const char* MethodKey(TIntergreenMethod method) {
    return method == TIntergreenMethod::Ite ? "ite" : "ru";
}

std::optional<TIntergreenMethod> MethodOfKey(const std::string& key) {
    if (key == "ru")
        return TIntergreenMethod::Russian;
    if (key == "ite")
        return TIntergreenMethod::Ite;
    return std::nullopt;
}

std::string MethodCaption(TIntergreenMethod method) {
    return method == TIntergreenMethod::Ite ? "по ITE (жёлтый + красный)"
                                            : "по методике РФ (промежуточный такт)";
}

TClearing ClearingTime(TIntergreenMethod method, const TIntergreenParams& params, int kind,
                       double speedKmh, double distance) {
    TClearing c;
    c.SpeedKmh = speedKmh;
    const bool known = kind >= 0 && kind < kDefaultTimeKinds;
    c.VehicleLength = known ? params.VehicleLength[static_cast<std::size_t>(kind)] : 0;
    c.Walking = c.VehicleLength <= 0;
    if (speedKmh <= 0)
        return c;
    const double ms = speedKmh / 3.6;
    if (c.Walking)
        c.Seconds = distance / ms;
    else if (method == TIntergreenMethod::Ite)
        c.Seconds = IteYellowChange(ms, params.Deceleration, params.Grade, params.ReactionTime) +
                    IteRedClearance(distance, c.VehicleLength, ms);
    else
        c.Seconds = RussianIntermediate(speedKmh, params.Deceleration, distance, c.VehicleLength);
    return c;
}

int RoundUpSeconds(double seconds) {
    // A figure that is whole but for the last bits of a double stays whole.
    return static_cast<int>(std::ceil(seconds - 1e-9));
}

} // namespace tralcon
