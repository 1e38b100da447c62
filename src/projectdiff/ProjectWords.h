#pragma once
// How the comparison and the text form of a project write values: the
// editors' own words, so both read like the pages they come from.

#include "model/Project.h"
#include "scheme/vxArrows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tralcon {

struct TOptionWord {
    std::uint8_t Bit;
    const char* Caption;
};
// The three option check boxes, as the controllers page labels them.
const std::vector<TOptionWord>& OptionWords();

const char* YesNo(bool flag);                     // "да", "нет"
std::string LampText(const TController& c);       // "ламповый", "светодиодный"
std::string ControllerText(const TController& c); // "Большой (ID 7), ламповый"
std::string Hex2(std::uint8_t v);                 // "F1"
std::string OutputText(const TProject& p, const TControllerOutput* o); // "2з", "нет"
std::string DayTimeText(double time); // "07:30", "07:30:15" with seconds
std::string DateText(double date);    // "01.05"
const char* DayName(int day);         // "Пн", "?" outside the week
// Whether the project file keeps the object (a trajectory needs two points).
bool SchemeObjectKept(const TvxSchemeObject& o);
std::string ObjectWord(const TvxSchemeObject& o); // "траектория", "надпись"
// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& utf8);

} // namespace tralcon
