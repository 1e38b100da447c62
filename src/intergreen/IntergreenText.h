#pragma once
// The words for the intergreen matrix that the command line, the window and
// the passport share: how a minimum was found, or why there is none.

#include "intergreen/IntergreenMatrix.h"

#include <string>

namespace tralcon {

// A figure with a fixed number of decimals and a point, whatever the locale.
std::string FixedText(double value, int decimals);

// "до точки конфликта 20.0 м, у встречного 20.0 м, скорость 40 км/ч, длина
// ТС 6.0 м: 4.13 с"; for a pair with geometry only.
std::string IntergreenDerivation(const TRequiredIntergreen& need);

// Why the geometry gives the pair no minimum: "у схемы нет масштаба",
// "у 1Т нет траектории", "пути 1Т и 2Т на схеме не пересекаются"...
std::string NoGeometryReason(const TIntergreenEntry& entry);

// What a reader of the matrix is told about the pair's minimum: the
// derivation, or the reason there is none and that the check then holds
// the pair to its general threshold (generalMin seconds).
std::string IntergreenHow(const TIntergreenEntry& entry, int generalMin);

// The line above the matrix: "Масштаб схемы: 0.20 м в точке", or that
// there is none and what the check does then.
std::string ScaleText(const TIntergreenMatrix& matrix, int generalMin);

// The programmed figure of a pair: "4 (фаза 1 → фаза 2)", "—" without a
// transition from one to the other.
std::string ProgrammedText(const TIntergreenEntry& entry);

} // namespace tralcon
