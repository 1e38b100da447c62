#include "schemeview/PaperPicture.h"

#include "scheme/SchemeQuantise.h"
#include "schemeview/QtCanvas.h"
#include "schemeview/SchemeRender.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tralcon {

namespace {

// How far the plan keeps its own colour: a quarter, so asphalt prints as a
// light grey the colours stand out on.
constexpr int kPlanStrengthPercent = 25;
// Colours the background may keep: the rest of the GIF's 256 is left to the
// palette, the faint grey, white, black and the labels.
constexpr int kBackgroundColours = 224;

TColor ToTColor(QRgb c) {
    return TColor::Rgb(static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                       static_cast<std::uint8_t>(qBlue(c)));
}

// Labels without antialiasing: few colours, and crisp at print size.
QFont LabelFont(const QFont& font) {
    QFont f = font;
    f.setBold(true);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void DrawTrajectories(QImage& image, const TSchemeDocument& scheme, int row, QRgb colour, int width,
                      const QFont& font) {
    TQtCanvas canvas(image, font);
    for (const TvxSchemeObject* o : scheme.RowObjects(row)) {
        const auto* arrow = dynamic_cast<const TvxArrow*>(o);
        if (arrow == nullptr)
            continue;
        // A copy in the print's width: the scheme's own objects keep theirs.
        TvxArrowPoints points;
        points.Assign(arrow->Points());
        points.SetPenWidth(width);
        points.DrawLines(canvas, ToTColor(colour), 0, 0);
    }
}

const TvxTrendLabel* LabelOf(const TSchemeDocument& scheme, int row) {
    for (const TvxSchemeObject* o : scheme.RowObjects(row))
        if (const auto* label = dynamic_cast<const TvxTrendLabel*>(o))
            return label;
    return nullptr;
}

// Where a row's chip goes: on the scheme's label of the row, else beside a
// point of its trajectories (the start of the first one first), the first
// such place free of the chips already placed; failing all, the free place
// nearest the first choice. Always inside the picture.
QRect PlaceLabel(const TSchemeDocument& scheme, int row, const std::string& name, QSize size,
                 const QFont& font, const std::vector<QRect>& taken) {
    const QRect box = PaperLabelRect(name, QPoint(0, 0), font);
    std::vector<QPoint> candidates;
    if (const TvxTrendLabel* label = LabelOf(scheme, row))
        candidates.push_back(QPoint(label->Rect().Left, label->Rect().Top));
    for (const TvxSchemeObject* o : scheme.RowObjects(row))
        if (const auto* arrow = dynamic_cast<const TvxArrow*>(o))
            for (int i = 0; i < arrow->Points().Count(); ++i) {
                const QPoint p(arrow->Points().Items(i)->X(), arrow->Points().Items(i)->Y());
                for (const QPoint d :
                     {QPoint(4, 4), QPoint(-box.width() - 4, 4), QPoint(4, -box.height() - 4),
                      QPoint(-box.width() - 4, -box.height() - 4)})
                    candidates.push_back(p + d);
            }
    if (candidates.empty())
        return {};
    auto inside = [&](QPoint at) {
        return QRect(QPoint(std::clamp(at.x(), 1, std::max(1, size.width() - 1 - box.width())),
                            std::clamp(at.y(), 1, std::max(1, size.height() - 1 - box.height()))),
                     box.size());
    };
    auto free = [&](const QRect& r) {
        return std::none_of(taken.begin(), taken.end(),
                            [&](const QRect& t) { return t.intersects(r); });
    };
    for (const QPoint& at : candidates)
        if (const QRect r = inside(at); free(r))
            return r;
    const QRect first = inside(candidates.front());
    QRect best = first;
    long bestDistance = -1;
    for (int y = 1; y + box.height() < size.height(); y += 2)
        for (int x = 1; x + box.width() < size.width(); x += 2) {
            const QRect r(QPoint(x, y), box.size());
            const long d = static_cast<long>(x - first.x()) * (x - first.x()) +
                           static_cast<long>(y - first.y()) * (y - first.y());
            if (free(r) && (bestDistance < 0 || d < bestDistance)) {
                best = r;
                bestDistance = d;
            }
        }
    return best;
}

void DrawLabel(QImage& image, const QRect& r, const std::string& name, QRgb colour,
               const QFont& font) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, QColor(colour));
    // Rec. 601 luma: white text on the darker colours, black on the lighter.
    const int luma = (299 * qRed(colour) + 587 * qGreen(colour) + 114 * qBlue(colour)) / 1000;
    p.setPen(luma < 150 ? Qt::white : Qt::black);
    p.setFont(LabelFont(font));
    p.drawText(r, Qt::AlignCenter, QString::fromStdString(name));
}

} // namespace

QRgb PaperColour(int row) {
    const int i = ((row % kPaperPaletteSize) + kPaperPaletteSize) % kPaperPaletteSize;
    return kPaperPalette[i];
}

QRect PaperLabelRect(const std::string& name, QPoint topLeft, const QFont& font) {
    const QFontMetrics m(LabelFont(font));
    return QRect(topLeft,
                 QSize(m.horizontalAdvance(QString::fromStdString(name)) + 6, m.height() + 2));
}

QImage PaperBackground(const TSchemeDocument& scheme, QSize size) {
    QImage back(size, QImage::Format_RGB32);
    back.fill(Qt::white);
    std::optional<QImage> plan;
    if (scheme.HasBackground())
        plan = GifToImage(scheme.Background());
    if (!plan)
        return back;
    QPainter(&back).drawImage(QRect(QPoint(0, 0), size), *plan);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size.width()) *
                   static_cast<std::size_t>(size.height()));
    auto light = [](int c) { return 255 - (255 - c) * kPlanStrengthPercent / 100; };
    for (int y = 0; y < back.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(back.constScanLine(y));
        for (int x = 0; x < back.width(); ++x)
            pixels.push_back(static_cast<std::uint32_t>((light(qRed(line[x])) << 16) |
                                                        (light(qGreen(line[x])) << 8) |
                                                        light(qBlue(line[x]))));
    }
    const TGifImage reduced =
        QuantiseImage(pixels, back.width(), back.height(), kBackgroundColours);
    for (int y = 0; y < back.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(back.scanLine(y));
        for (int x = 0; x < back.width(); ++x) {
            const TGifColor c =
                reduced.Palette[reduced.Pixels[static_cast<std::size_t>(y) *
                                                   static_cast<std::size_t>(back.width()) +
                                               static_cast<std::size_t>(x)]];
            line[x] = qRgb(c.R, c.G, c.B);
        }
    }
    return back;
}

QImage RenderPaperPicture(const TSchemeDocument& scheme, const std::vector<TPaperRow>& rows,
                          QSize size, const QFont& font) {
    QImage image = PaperBackground(scheme, size);
    auto strong = [&](int row) {
        return row < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(row)].Strong;
    };
    // Faint directions under all others; then every released one on a
    // white casing, so it reads over the plan and over faint lines alike;
    // the labels last.
    for (int row = 0; row < scheme.RowCount(); ++row)
        if (!strong(row))
            DrawTrajectories(image, scheme, row, kPaperFaint, kPaperFaintWidth, font);
    for (int row = 0; row < scheme.RowCount(); ++row)
        if (strong(row))
            DrawTrajectories(image, scheme, row, qRgb(255, 255, 255), kPaperStrongWidth + 2, font);
    for (int row = 0; row < scheme.RowCount(); ++row)
        if (strong(row))
            DrawTrajectories(image, scheme, row, PaperColour(row), kPaperStrongWidth, font);
    std::vector<QRect> taken;
    for (int row = 0; row < scheme.RowCount(); ++row) {
        if (!strong(row))
            continue;
        const std::string& name = rows[static_cast<std::size_t>(row)].Name;
        const QRect r = PlaceLabel(scheme, row, name, size, font, taken);
        if (r.isEmpty())
            continue; // a row with nothing on the scheme gets no label either
        DrawLabel(image, r, name, PaperColour(row), font);
        taken.push_back(r);
    }
    return image;
}

} // namespace tralcon
