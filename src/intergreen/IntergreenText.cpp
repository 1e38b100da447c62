#include "intergreen/IntergreenText.h"

#include <cstdio>

namespace tralcon {

std::string FixedText(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string s = buffer;
    // A C library under a comma locale still writes a point here.
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    return s;
}

std::string IntergreenDerivation(const TRequiredIntergreen& n) {
    std::string s = "до точки конфликта " + FixedText(n.Clearing, 1) + " м, у встречного " +
                    FixedText(n.Entering, 1) + " м, скорость " + FixedText(n.Time.SpeedKmh, 0) +
                    " км/ч";
    if (n.Time.Walking)
        s += ", пешком";
    else
        s += ", длина ТС " + FixedText(n.Time.VehicleLength, 1) + " м";
    return s + ": " + FixedText(n.Time.Seconds, 2) + " с";
}

std::string NoGeometryReason(const TIntergreenEntry& e) {
    switch (e.Need.Missing) {
    case TNoGeometry::None:
        return {};
    case TNoGeometry::NoScale:
        return "у схемы нет масштаба";
    case TNoGeometry::NoFromPath:
        return "у " + e.From + " нет траектории на схеме";
    case TNoGeometry::NoToPath:
        return "у " + e.To + " нет траектории на схеме";
    case TNoGeometry::NoCrossing:
        return "траектории " + e.From + " и " + e.To + " на схеме не пересекаются";
    case TNoGeometry::NoSpeed:
        return "у " + e.From + " нет скорости подхода";
    case TNoGeometry::NotAPair:
        break;
    }
    return "не пара конфликтующих направлений";
}

std::string IntergreenHow(const TIntergreenEntry& e, int generalMin) {
    if (e.Need.HasGeometry)
        return IntergreenDerivation(e.Need);
    return "по схеме не определить: " + NoGeometryReason(e) + "; проверка берёт общий порог " +
           std::to_string(generalMin) + " с (IntergreenMin)";
}

std::string ScaleText(const TIntergreenMatrix& m, int generalMin) {
    if (!m.HasScale)
        return "У схемы нет масштаба: нужные времена по схеме не определить, проверка берёт "
               "общий порог " +
               std::to_string(generalMin) + " с (IntergreenMin)";
    // Two decimals read well for a plan; a finer drawing keeps its digits.
    const double mpp = m.MetresPerPixel;
    return "Масштаб схемы: " + FixedText(mpp, mpp >= 0.1 ? 2 : mpp >= 0.001 ? 4 : 6) + " м в точке";
}

std::string ProgrammedText(const TIntergreenEntry& e) {
    if (e.Programmed < 0)
        return "—";
    return std::to_string(e.Programmed) + " (" + e.Where + ")";
}

} // namespace tralcon
