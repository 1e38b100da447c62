#include "projectdiff/ProjectWords.h"

#include <cstdio>

namespace tralcon {

const std::vector<TOptionWord>& OptionWords() {
    static const std::vector<TOptionWord> words = {
        {poRedBlink, "Красный мигающий при ожидании"},
        {poQuickStart, "Быстрый запуск"},
        {poQuickCall, "Быстрый переход в ТВП"},
    };
    return words;
}

const char* YesNo(bool flag) {
    return flag ? "да" : "нет";
}

std::string LampText(const TController& c) {
    return c.IsLed() ? "светодиодный" : "ламповый";
}

std::string ControllerText(const TController& c) {
    return c.Model->Caption + " (ID " + std::to_string(c.Model->ID) + "), " + LampText(c);
}

std::string Hex2(std::uint8_t v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

std::string OutputText(const TProject& p, const TControllerOutput* o) {
    return o == nullptr ? "нет" : p.OutputName(o);
}

std::string DayTimeText(double time) {
    int h, m, s;
    DecodeDayTime(time, h, m, s);
    char buf[16];
    if (s != 0)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", h, m);
    return buf;
}

std::string DateText(double date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d", d, m);
    return buf;
}

const char* DayName(int day) {
    return day >= 0 && day < kDaysInWeek ? WeekDayNames[day] : "?";
}

bool SchemeObjectKept(const TvxSchemeObject& o) {
    const auto* arrow = dynamic_cast<const TvxArrow*>(&o);
    return arrow == nullptr || arrow->Points().Count() >= 2;
}

std::string ObjectWord(const TvxSchemeObject& o) {
    return o.Kind() == TvxArrow::KindCode ? "траектория" : "надпись";
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char ch : utf8) {
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (ch < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                out += buf;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    return out + "\"";
}

} // namespace tralcon
