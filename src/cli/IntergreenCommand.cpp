#include "cli/IntergreenCommand.h"

#include "intergreen/IntergreenText.h"
#include "projectdiff/ProjectWords.h"

#include <string>

namespace tralcon::cli {

void PrintIntergreenText(const TIntergreenMatrix& m, std::ostream& out) {
    out << "Промежуточные времена " << MethodCaption(m.Method);
    if (m.HasScale)
        out << ", масштаб " << FixedText(m.MetresPerPixel, 4) << " м в пикселе";
    else
        out << ", у схемы нет масштаба";
    out << "\n";
    if (m.Entries.empty())
        out << "Конфликтующих направлений нет\n";
    for (const TIntergreenEntry& e : m.Entries) {
        out << e.From << " → " << e.To << ": ";
        if (e.Programmed >= 0)
            out << e.Programmed << " с (" << e.Where << ")";
        else
            out << "в программе такого перехода нет";
        if (e.Need.HasGeometry)
            out << ", нужно не меньше " << e.Need.Required << " с (" << IntergreenDerivation(e.Need)
                << ")";
        else
            out << ", по схеме не определить: " << NoGeometryReason(e);
        if (e.Short())
            out << " — МАЛО";
        out << "\n";
    }
}

void PrintIntergreenJson(const TIntergreenMatrix& m, std::ostream& out) {
    out << "{\"method\":" << JsonString(MethodKey(m.Method))
        << ",\"metresPerPixel\":" << (m.HasScale ? FixedText(m.MetresPerPixel, 6) : "null")
        << ",\"pairs\":[";
    bool first = true;
    for (const TIntergreenEntry& e : m.Entries) {
        const TRequiredIntergreen& n = e.Need;
        out << (first ? "" : ",") << "\n{\"from\":" << JsonString(e.From)
            << ",\"to\":" << JsonString(e.To) << ",\"fromRow\":" << n.FromRow
            << ",\"toRow\":" << n.ToRow
            << ",\"programmed\":" << (e.Programmed >= 0 ? std::to_string(e.Programmed) : "null")
            << ",\"transition\":" << (e.Programmed >= 0 ? JsonString(e.Where) : "null");
        if (n.HasGeometry)
            out << ",\"required\":" << n.Required << ",\"seconds\":" << FixedText(n.Time.Seconds, 3)
                << ",\"clearing\":" << FixedText(n.Clearing, 2)
                << ",\"entering\":" << FixedText(n.Entering, 2)
                << ",\"speed\":" << FixedText(n.Time.SpeedKmh, 1)
                << ",\"vehicleLength\":" << FixedText(n.Time.VehicleLength, 2)
                << ",\"walking\":" << (n.Time.Walking ? "true" : "false") << ",\"conflictPoint\":["
                << FixedText(n.ConflictPoint.X, 2) << "," << FixedText(n.ConflictPoint.Y, 2) << "]";
        else
            out << ",\"required\":null";
        out << ",\"short\":" << (e.Short() ? "true" : "false") << "}";
        first = false;
    }
    out << "\n]}\n";
}

} // namespace tralcon::cli
