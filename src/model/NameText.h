#pragma once
// Names the engineer gives (the project, cycles, plans) are one line of
// printable text: control characters read from a crafted or damaged file
// would otherwise travel into every page, script and file made from them
// (a line break in the help project's title adds lines of its own).

#include <string>

namespace tralcon {

inline std::string WithoutControlCharacters(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u != 0x7F)
            out += ch;
    }
    return out;
}

} // namespace tralcon
