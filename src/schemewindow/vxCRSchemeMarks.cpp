// What the drawing control shows over the scheme without being part of it:
// the scale line (the stored one, and the one being drawn) and the mark of
// a conflict point.

#include "schemewindow/vxCRScheme.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tralcon {

namespace {

const QColor kScaleColor(0, 70, 160);
const QColor kConflictColor(200, 0, 0);

// A scheme pixel's centre on screen.
QPointF Centre(TPoint p, int zoom) {
    // Pixel (3,4) at zoom 2 has its centre at (7,9).
    return {(p.X + 0.5) * zoom, (p.Y + 0.5) * zoom};
}

// A value within 0.05 of a whole number shows no decimals, so 12.03 shows as 12 and 12.4 as 12.4.
// The decimal separator follows the locale, and the unit suffix is appended.
QString MetresText(double metres) {
    return QLocale().toString(metres, 'f', std::fabs(metres - std::round(metres)) < 0.05 ? 0 : 1) +
           QStringLiteral(" м");
}

} // namespace

// Any earlier endpoints are cleared. Focus is taken so that Esc reaches keyPressEvent.
void TvxCRScheme::BeginScaleLine() {
    FScaleMode = true;
    FScaleFrom.reset();
    FScaleTo.reset();
    setCursor(Qt::CrossCursor);
    setFocus(Qt::OtherFocusReason);
    update();
}

void TvxCRScheme::CancelScaleLine() {
    // Does nothing outside scale mode, so ScaleLineCancelled is emitted at most once per line.
    if (!FScaleMode)
        return;
    FScaleMode = false;
    FScaleFrom.reset();
    FScaleTo.reset();
    unsetCursor();
    update();
    emit ScaleLineCancelled();
}

void TvxCRScheme::SetConflictMark(std::optional<QPointF> at) {
    // Setting the same mark again does not repaint.
    if (at == FConflictMark)
        return;
    FConflictMark = at;
    update();
}

bool TvxCRScheme::ScaleMouse(QMouseEvent* event) {
    // Returns false outside scale mode. Inside it, every mouse event is taken, so object gestures
    // never see one.
    if (!FScaleMode)
        return false;
    const TRect c = ClientRect();
    TPoint at = ToScheme(event->position());
    // Points are clamped to the last pixel inside the area, Right-1 and Bottom-1.
    at = {std::clamp(at.X, c.Left, c.Right - 1), std::clamp(at.Y, c.Top, c.Bottom - 1)};
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            FScaleFrom = at;
            FScaleTo = at;
        } else {
            // A press with any button other than the left one gives up the line.
            CancelScaleLine();
        }
        break;
    case QEvent::MouseMove:
        if (FScaleFrom && (event->buttons() & Qt::LeftButton) != 0)
            FScaleTo = at;
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton && FScaleFrom) {
            const TPoint a = *FScaleFrom;
            FScaleTo = at;
            if (a.X == at.X && a.Y == at.Y)
                break; // a click without a drag: the line is still to come
            FScaleMode = false;
            FScaleFrom.reset();
            FScaleTo.reset();
            unsetCursor();
            update();
            emit ScaleLineDrawn(a, at);
            return true;
        }
        break;
    default:
        break;
    }
    update();
    return true;
}

// Pen widths, tick lengths and the label size all scale with the zoom. A line being drawn takes
// precedence over the stored scale, which is shown only while the control is editable.
void TvxCRScheme::PaintMarks(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    auto line = [&](TPoint a, TPoint b, const QString& text) {
        const QPointF from = Centre(a, FZoom), to = Centre(b, FZoom);
        QPen pen(kScaleColor, 1.5 * FZoom, Qt::DashLine, Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(from, to);
        // Ticks across both ends, as on a drawing's dimension line.
        const QPointF d = to - from;
        const double len = std::hypot(d.x(), d.y());
        if (len > 0) {
            // The normal to the line is scaled to 3 scheme pixels, so each tick reaches 3 pixels
            // to either side of its end.
            const QPointF n(-d.y() / len * 3 * FZoom, d.x() / len * 3 * FZoom);
            p.setPen(QPen(kScaleColor, 1.5 * FZoom));
            p.drawLine(from - n, from + n);
            p.drawLine(to - n, to + n);
        }
        if (!text.isEmpty()) {
            QFont f = font();
            f.setPixelSize(10 * FZoom);
            p.setFont(f);
            const QPointF mid = (from + to) / 2;
            const QRectF box = QFontMetricsF(f).boundingRect(text).adjusted(-2, -1, 2, 1);
            // The label box sits centred above the midpoint, 2 scheme pixels clear of the line.
            const QRectF at(mid.x() - box.width() / 2, mid.y() - box.height() - 2 * FZoom,
                            box.width(), box.height());
            p.fillRect(at, QColor(255, 255, 255, 220));
            p.drawText(at, Qt::AlignCenter, text);
        }
    };
    if (FScaleMode && FScaleFrom && FScaleTo)
        line(*FScaleFrom, *FScaleTo, {});
    else if (FEditable && FScheme != nullptr && FScheme->HasScale())
        line(FScheme->Scale().A, FScheme->Scale().B, MetresText(FScheme->Scale().Metres));
    if (FConflictMark) {
        // The mark uses the same half-pixel centring as Centre. A circle of radius 5 scheme pixels
        // has four ticks running from 0.6 to 1.6 radii.
        const QPointF at((FConflictMark->x() + 0.5) * FZoom, (FConflictMark->y() + 0.5) * FZoom);
        const double r = 5.0 * FZoom;
        p.setPen(QPen(kConflictColor, 2.0 * FZoom));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, r, r);
        p.drawLine(at - QPointF(r * 1.6, 0), at - QPointF(r * 0.6, 0));
        p.drawLine(at + QPointF(r * 0.6, 0), at + QPointF(r * 1.6, 0));
        p.drawLine(at - QPointF(0, r * 1.6), at - QPointF(0, r * 0.6));
        p.drawLine(at + QPointF(0, r * 0.6), at + QPointF(0, r * 1.6));
    }
    p.restore();
}

} // namespace tralcon
