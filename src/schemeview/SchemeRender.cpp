#include "schemeview/SchemeRender.h"

#include "scheme/SchemeGif.h"
#include "scheme/SchemeQuantise.h"
#include "scheme/SchemeScene.h"
#include "schemeview/QtCanvas.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tralcon {

QFont SchemeFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(11);
    return f;
}

TSchemeLook DefaultSchemeLook() {
    TSchemeLook look;
    look.Font = SchemeFont();
    return look;
}

std::optional<QImage> GifToImage(std::string_view bytes) {
    std::optional<TGifImage> gif = DecodeGif(bytes);
    if (!gif)
        return std::nullopt;
    QImage image(gif->Width, gif->Height, QImage::Format_RGB32);
    for (int y = 0; y < gif->Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < gif->Width; ++x) {
            const std::uint8_t i =
                gif->Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(gif->Width) +
                            static_cast<std::size_t>(x)];
            const TGifColor c = i < gif->Palette.size() ? gif->Palette[i] : TGifColor{};
            line[x] = qRgb(c.R, c.G, c.B);
        }
    }
    return image;
}

std::string ImageToGif(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(line[x] & 0xFFFFFFu);
    }
    return EncodeGif(QuantiseImage(pixels, rgb.width(), rgb.height()));
}

std::string GifToPng(std::string_view gif) {
    std::optional<QImage> image = GifToImage(gif);
    if (!image)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image->save(&buffer, "PNG");
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

bool SchemeCaptionShown(const TSchemeDocument& scheme) {
    return !scheme.HasBackground() && scheme.Count() == 0;
}

namespace {

QImage RenderBackground(const TSchemeDocument& scheme, QSize size, const TSchemeLook& look,
                        qreal scale) {
    QImage back(size, QImage::Format_RGB32);
    back.fill(look.Color);
    QPainter p(&back);
    std::optional<QImage> picture;
    if (scheme.HasBackground())
        picture = GifToImage(scheme.Background());
    if (picture) {
        // A photograph or plan enlarges best smoothly; the objects on top
        // are drawn anew at the scale and stay sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), *picture);
    } else if (SchemeCaptionShown(scheme)) {
        QFont font = look.Font;
        if (font.pixelSize() > 0)
            font.setPixelSize(static_cast<int>(font.pixelSize() * scale));
        else
            font.setPointSizeF(font.pointSizeF() * scale);
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetrics m(font);
        const int w = m.horizontalAdvance(look.Caption);
        p.drawText((size.width() - w) / 2, (size.height() - m.height()) / 2 + m.ascent(),
                   look.Caption);
    }
    // The panel's frame of border width 1 covers the outermost scheme pixels.
    const int k = std::max(1, static_cast<int>(scale));
    p.setPen(Qt::NoPen);
    p.setBrush(look.Color);
    p.drawRect(0, 0, size.width(), k);
    p.drawRect(0, size.height() - k, size.width(), k);
    p.drawRect(0, 0, k, size.height());
    p.drawRect(size.width() - k, 0, k, size.height());
    return back;
}

} // namespace

QImage RenderSchemeBackground(const TSchemeDocument& scheme, const TSchemeLook& look, int scale) {
    scale = std::clamp(scale, 1, 4);
    return RenderBackground(scheme, QSize(kSchemeSide * scale, kSchemeSide * scale), look, scale);
}

QImage RenderSchemeBackground(const TSchemeDocument& scheme, QSize size, const TSchemeLook& look) {
    return RenderBackground(scheme, size, look, 1);
}

void PaintSchemeScene(QImage& target, const TSchemeDocument& scheme,
                      const TvxSchemeObject* selected, const QFont& font, int scale) {
    TQtCanvas canvas(target, font, scale);
    PaintSchemeObjects(scheme, selected, canvas);
}

QImage RenderSchemeHitMap(const TSchemeDocument& scheme, const TvxSchemeObject* selected,
                          QSize size, const QFont& font) {
    QImage map(size, QImage::Format_RGB32);
    map.fill(Qt::black);
    TQtCanvas canvas(map, font);
    PaintSchemeHitMap(scheme, selected, canvas);
    return map;
}

} // namespace tralcon
