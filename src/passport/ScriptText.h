#pragma once
// Pieces of the passport's generated scripts: one statement a line with
// CR LF, numbers in decimal, texts between single quotes.

#include "platform/Cp1251.h"

#include <cstdio>
#include <string>

namespace tralcon::script {

inline std::string N(long long v) {
    return std::to_string(v);
}

// A text between single quotes. An apostrophe or a backslash in it would
// end or bend the literal and leave the pages without any data at all, so
// those are escaped, and so is every control character; a character the
// script's code page 1251 lacks ("→") is written as its \u escape instead of
// becoming "?". The page shows the text as it stands.
inline std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '\'') {
            q += '\\';
            q += ch;
            ++i;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            q += buf;
            ++i;
        } else if (u < 0x80) {
            q += ch;
            ++i;
        } else {
            // One UTF-8 sequence; a broken one is kept as its bytes.
            std::size_t n = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
            if (i + n > text.size())
                n = 1;
            const std::string one = text.substr(i, n);
            unsigned long cp = n == 1 ? u : u & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(one[k]) & 0x3F);
            if (n > 1 && !FitsCp1251(one) && cp <= 0xFFFF) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04lX", cp);
                q += buf;
            } else {
                q += one;
            }
            i += n;
        }
    }
    return q + "'";
}

// One statement a line, CR LF after each, as the help compiler's pages
// expect on every platform.
class TLines {
  public:
    void Line(const std::string& s) {
        FText += s;
        FText += "\r\n";
    }
    const std::string& Text() const { return FText; }

  private:
    std::string FText;
};

} // namespace tralcon::script
