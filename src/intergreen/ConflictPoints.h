#pragma once
// Where two streams of the scheme cross. A stream's path is the line its
// trajectory draws, from its first point (the stop line) to its last, or the
// other way when only the first point has an arrow head: the
// straight pieces between tangent points and each rounded corner as the very
// curve the scheme paints. Distances are in scheme pixels along the paths.

#include "scheme/vxArrows.h"

#include <vector>

namespace tralcon {

struct TPathPoint {
    double X = 0;
    double Y = 0;
};

// A path flattened into a polyline with the distance from its start at
// every vertex.
class TStreamPath {
  public:
    TStreamPath() = default;
    explicit TStreamPath(std::vector<TPathPoint> points);
    // The drawn line of a trajectory; empty for fewer than two points.
    static TStreamPath FromTrajectory(const TvxArrowPoints& points);

    const std::vector<TPathPoint>& Points() const { return FPoints; }
    const std::vector<double>& Along() const { return FAlong; }
    double Length() const { return FAlong.empty() ? 0.0 : FAlong.back(); }
    bool Empty() const { return FPoints.size() < 2; }
    // Bounding box, for the quick rejection of pairs far apart.
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

  private:
    std::vector<TPathPoint> FPoints;
    std::vector<double> FAlong;
};

// One crossing of a closing and an opening path.
struct TCrossing {
    TPathPoint At;
    double Clearing = 0; // along the closing path from its start to the point
    double Entering = 0; // along the opening path from its start to the point
};

// Every point where the two paths cross, in order along the closing path.
// Collinear overlaps count by the point where the overlap begins on the
// closing path. Segments that only touch at a shared vertex of one path are
// reported once.
std::vector<TCrossing> Crossings(const TStreamPath& closing, const TStreamPath& opening);

// Segments each rounded corner is flattened into.
inline constexpr int kCornerSegments = 16;

} // namespace tralcon
