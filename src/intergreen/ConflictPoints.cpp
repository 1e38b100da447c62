#include "intergreen/ConflictPoints.h"

#include <algorithm>
#include <cmath>

namespace tralcon {

namespace {

// The scheme's own rounding: to nearest, ties to even.
double RoundEven(double v) {
    return std::nearbyint(v);
}

TPathPoint Toward(TPoint from, TPoint to) {
    return {RoundEven(from.X + (to.X - from.X) / 2.5), RoundEven(from.Y + (to.Y - from.Y) / 2.5)};
}

TPathPoint F(TPoint p) {
    return {static_cast<double>(p.X), static_cast<double>(p.Y)};
}

void Add(std::vector<TPathPoint>& out, TPathPoint p) {
    if (out.empty() || out.back().X != p.X || out.back().Y != p.Y)
        out.push_back(p);
}

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

} // namespace

TStreamPath::TStreamPath(std::vector<TPathPoint> points) : FPoints(std::move(points)) {
    FAlong.reserve(FPoints.size());
    double along = 0;
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
        if (i > 0)
            along += std::hypot(FPoints[i].X - FPoints[i - 1].X, FPoints[i].Y - FPoints[i - 1].Y);
        FAlong.push_back(along);
    }
    if (!FPoints.empty()) {
        MinX = MaxX = FPoints[0].X;
        MinY = MaxY = FPoints[0].Y;
        for (const TPathPoint& p : FPoints) {
            MinX = std::min(MinX, p.X);
            MaxX = std::max(MaxX, p.X);
            MinY = std::min(MinY, p.Y);
            MaxY = std::max(MaxY, p.Y);
        }
    }
}

TStreamPath TStreamPath::FromTrajectory(const TvxArrowPoints& points) {
    std::vector<TPathPoint> out;
    if (points.Count() < 2)
        return {};
    for (int i = 0; i < points.Count(); ++i) {
        const TvxArrowPoint& p = *points.Items(i);
        if (p.ActualRadius() <= 0) {
            Add(out, F(p.TangentIn()));
            Add(out, F(p.TangentOut()));
            continue;
        }
        // The curve as the scheme paints it: from the tangent point it
        // starts at, handles 1/2.5 of the way from the corner and from the
        // end; a turned corner is painted from its outgoing tangent.
        const TPoint k = p.Pos();
        const TPoint start = p.TurnFlag() ? p.TangentOut() : p.TangentIn();
        const TPoint end = p.TurnFlag() ? p.TangentIn() : p.TangentOut();
        const TPathPoint c0 = F(start), c1 = Toward(k, start), c2 = Toward(end, k), c3 = F(end);
        std::vector<TPathPoint> curve;
        for (int s = 0; s <= kCornerSegments; ++s) {
            const double t = static_cast<double>(s) / kCornerSegments, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            curve.push_back({a * c0.X + b * c1.X + c * c2.X + d * c3.X,
                             a * c0.Y + b * c1.Y + c * c2.Y + d * c3.Y});
        }
        if (p.TurnFlag())
            std::reverse(curve.begin(), curve.end());
        for (const TPathPoint& q : curve)
            Add(out, q);
    }
    if (out.size() < 2)
        return {};
    // A head only at the first point says the stream runs the other way.
    if (points.StartHead() && !points.EndHead())
        std::reverse(out.begin(), out.end());
    return TStreamPath(std::move(out));
}

std::vector<TCrossing> Crossings(const TStreamPath& closing, const TStreamPath& opening) {
    std::vector<TCrossing> out;
    if (closing.Empty() || opening.Empty() || closing.MaxX < opening.MinX ||
        opening.MaxX < closing.MinX || closing.MaxY < opening.MinY || opening.MaxY < closing.MinY)
        return out;
    const auto& a = closing.Points();
    const auto& b = opening.Points();
    constexpr double eps = 1e-9;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const TPathPoint p = a[i];
        const double rx = a[i + 1].X - p.X, ry = a[i + 1].Y - p.Y;
        const double aMinX = std::min(p.X, a[i + 1].X), aMaxX = std::max(p.X, a[i + 1].X);
        const double aMinY = std::min(p.Y, a[i + 1].Y), aMaxY = std::max(p.Y, a[i + 1].Y);
        // A segment clear of the whole opening path needs no closer look.
        if (aMaxX < opening.MinX || aMinX > opening.MaxX || aMaxY < opening.MinY ||
            aMinY > opening.MaxY)
            continue;
        const double rl = std::hypot(rx, ry);
        for (std::size_t j = 0; j + 1 < b.size(); ++j) {
            const TPathPoint q = b[j];
            if (std::max(q.X, b[j + 1].X) < aMinX || std::min(q.X, b[j + 1].X) > aMaxX ||
                std::max(q.Y, b[j + 1].Y) < aMinY || std::min(q.Y, b[j + 1].Y) > aMaxY)
                continue;
            const double sx = b[j + 1].X - q.X, sy = b[j + 1].Y - q.Y;
            const double sl = std::hypot(sx, sy);
            const double denom = Cross(rx, ry, sx, sy);
            const double qpx = q.X - p.X, qpy = q.Y - p.Y;
            double t, u;
            if (std::abs(denom) <= eps * rl * sl) {
                // Parallel: a crossing only where they overlap on one line,
                // at the overlap's first point along the closing path.
                if (std::abs(Cross(qpx, qpy, rx, ry)) > eps * rl * std::max(1.0, sl))
                    continue;
                const double rr = rx * rx + ry * ry;
                const double t0 = (qpx * rx + qpy * ry) / rr;
                const double t1 = t0 + (sx * rx + sy * ry) / rr;
                const double lo = std::max(0.0, std::min(t0, t1));
                const double hi = std::min(1.0, std::max(t0, t1));
                if (lo > hi)
                    continue;
                t = lo;
                const double px = p.X + t * rx, py = p.Y + t * ry;
                u = ((px - q.X) * sx + (py - q.Y) * sy) / (sx * sx + sy * sy);
            } else {
                t = Cross(qpx, qpy, sx, sy) / denom;
                u = Cross(qpx, qpy, rx, ry) / denom;
                if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)
                    continue;
                t = std::clamp(t, 0.0, 1.0);
                u = std::clamp(u, 0.0, 1.0);
            }
            TCrossing c;
            c.At = {p.X + t * rx, p.Y + t * ry};
            c.Clearing = closing.Along()[i] + t * rl;
            c.Entering = opening.Along()[j] + u * sl;
            out.push_back(c);
        }
    }
    std::sort(out.begin(), out.end(), [](const TCrossing& x, const TCrossing& y) {
        return x.Clearing != y.Clearing ? x.Clearing < y.Clearing : x.Entering < y.Entering;
    });
    // A crossing at a vertex is found by both segments that meet there.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const TCrossing& x, const TCrossing& y) {
                              return std::abs(x.Clearing - y.Clearing) < 1e-6 &&
                                     std::abs(x.Entering - y.Entering) < 1e-6;
                          }),
              out.end());
    return out;
}

} // namespace tralcon
