#pragma once
// tralcon-cli intergreen: the intergreen matrix as text or JSON.

#include "intergreen/IntergreenMatrix.h"

#include <ostream>

namespace tralcon::cli {

// One line a conflicting ordered pair: the programmed intergreen, the
// minimum the geometry asks for and how it was found.
void PrintIntergreenText(const TIntergreenMatrix& matrix, std::ostream& out);
void PrintIntergreenJson(const TIntergreenMatrix& matrix, std::ostream& out);

} // namespace tralcon::cli
