#pragma once
// The scheme as the passport prints it: on white paper, each direction's
// trajectories in a colour of its own with a label chip in that colour, the
// crossroad's plan lightened under them. A phase's picture draws the
// directions it releases so and the others thin and light grey. The scheme
// window keeps its own look (SchemeRender); only the passport draws this.

#include "scheme/SchemeDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <iterator>
#include <string>
#include <vector>

namespace tralcon {

// The colours of the rows, row i in kPaperPalette[i % size]: strong colours
// apart from each other that keep their contrast on white and in grey print.
inline constexpr QRgb kPaperPalette[] = {
    0xDC143C, // crimson
    0x005CE6, // blue
    0x008C32, // green
    0xE66400, // orange
    0x8C1EB4, // purple
    0x008282, // teal
    0xC800A0, // magenta
    0x8C5A14, // brown
    0x000082, // navy
    0x787800, // olive
    0x820000, // maroon
    0x0096C8, // sky blue
};
inline constexpr int kPaperPaletteSize = static_cast<int>(std::size(kPaperPalette));
// The directions a phase does not release.
inline constexpr QRgb kPaperFaint = 0xAAAAAA;
// Line widths of a released and of a faint trajectory.
inline constexpr int kPaperStrongWidth = 3;
inline constexpr int kPaperFaintWidth = 1;

QRgb PaperColour(int row);

struct TPaperRow {
    std::string Name; // the label's text ("1Т", "5Пм")
    bool Strong = true;
};

// The plan lightened towards white (white without a plan), reduced to few
// enough colours that the palette's stay exact in the picture's GIF.
QImage PaperBackground(const TSchemeDocument& scheme, QSize size);

// The picture: rows[i] says how row i is drawn (rows beyond the list are
// faint). Objects of no row are left out. A row's label stands where the
// scheme's label of that row stands, else beside its first trajectory.
QImage RenderPaperPicture(const TSchemeDocument& scheme, const std::vector<TPaperRow>& rows,
                          QSize size, const QFont& font);

// The box of a label chip with its top-left corner at topLeft, sized to the
// name. A chip is filled with its row's colour and carries the name in
// white or black, whichever reads better on that colour.
QRect PaperLabelRect(const std::string& name, QPoint topLeft, const QFont& font);

} // namespace tralcon
