#include "intergreen/ConflictPoints.h"
#include "intergreen/IntergreenMatrix.h"
#include "intergreen/IntergreenText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tralcon {
namespace {

TStreamPath Line(std::initializer_list<TPathPoint> points) {
    return TStreamPath(std::vector<TPathPoint>(points));
}

struct Expected {
    double X, Y, Clearing, Entering;
};

TEST(Crossings, HandMadePathsAgainstHandComputedPoints) {
    struct Case {
        const char* What;
        TStreamPath Closing, Opening;
        std::vector<Expected> Points;
    } cases[] = {
        {"straight across",
         Line({{0, 0}, {100, 0}}),
         Line({{50, -50}, {50, 50}}),
         {{50, 0, 50, 50}}},
        {"oblique",
         Line({{0, 0}, {100, 100}}),
         Line({{0, 100}, {100, 0}}),
         {{50, 50, std::hypot(50, 50), std::hypot(50, 50)}}},
        {"crossing twice, the closing path turns back",
         Line({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
         Line({{50, -20}, {50, 120}}),
         {{50, 0, 50, 20}, {50, 100, 250, 120}}},
        {"through a vertex of the closing path: once",
         Line({{0, 0}, {50, 0}, {100, 10}}),
         Line({{50, -10}, {50, 10}}),
         {{50, 0, 50, 10}}},
        {"running along the same line: where the overlap begins",
         Line({{0, 0}, {100, 0}}),
         Line({{150, 0}, {50, 0}}),
         {{50, 0, 50, 100}}},
        {"parallel", Line({{0, 0}, {100, 0}}), Line({{0, 10}, {100, 10}}), {}},
        {"would cross only if longer", Line({{0, 0}, {40, 0}}), Line({{50, -10}, {50, 10}}), {}},
        {"far apart", Line({{0, 0}, {10, 0}}), Line({{500, 500}, {600, 600}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto found = Crossings(c.Closing, c.Opening);
        ASSERT_EQ(found.size(), c.Points.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].At.X, c.Points[i].X, 1e-9);
            EXPECT_NEAR(found[i].At.Y, c.Points[i].Y, 1e-9);
            EXPECT_NEAR(found[i].Clearing, c.Points[i].Clearing, 1e-9);
            EXPECT_NEAR(found[i].Entering, c.Points[i].Entering, 1e-9);
        }
    }
}

// A right turn with a corner radius of 40 at (100, 0): the scheme puts the
// tangent points at (60, 0) and (100, 40) and paints the corner as the cubic
// curve with handles (76, 0) and (100, 16) (1/2.5 of the way from the corner
// and from the end point).
TEST(Crossings, ARoundedCornerIsTheCurveTheSchemePaints) {
    TvxArrowPoints points;
    points.AddPoint({0, 0}, 0);
    points.AddPoint({100, 0}, 40);
    points.AddPoint({100, 100}, 0);
    ASSERT_EQ(points.Items(1)->ActualRadius(), 40);
    const TStreamPath turn = TStreamPath::FromTrajectory(points);

    // The curve's midpoint (t = 1/2): (P0 + 3 P1 + 3 P2 + P3) / 8 = (86, 11).
    const auto found = Crossings(turn, Line({{86, -50}, {86, 50}}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].At.X, 86, 1e-9);
    EXPECT_NEAR(found[0].At.Y, 11, 1e-9);
    EXPECT_NEAR(found[0].Entering, 61, 1e-9);
    // 60 straight, then half the curve; its length integrated finely here.
    auto bezier = [](double t) {
        const double u = 1 - t;
        return TPathPoint{u * u * u * 60 + 3 * u * u * t * 76 + 3 * u * t * t * 100 +
                              t * t * t * 100,
                          3 * u * t * t * 16 + t * t * t * 40};
    };
    double half = 0;
    TPathPoint prev = bezier(0);
    for (int i = 1; i <= 10000; ++i) {
        const TPathPoint p = bezier(0.5 * i / 10000);
        half += std::hypot(p.X - prev.X, p.Y - prev.Y);
        prev = p;
    }
    EXPECT_NEAR(found[0].Clearing, 60 + half, 0.05);

    // Past the corner, straight down from (100, 40): a path across at y = 70
    // meets it 30 beyond the curve's end.
    const auto after = Crossings(turn, Line({{50, 70}, {150, 70}}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(after[0].At.X, 100, 1e-9);
    EXPECT_NEAR(after[0].Clearing, turn.Length() - 30, 1e-9);
    EXPECT_NEAR(after[0].Entering, 50, 1e-9);
    // With its only head at the first point the stream runs from (100, 100).
    points.SetStartHead(true);
    const auto back = Crossings(TStreamPath::FromTrajectory(points), Line({{50, 70}, {150, 70}}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0].Clearing, 30, 1e-9);
    points.SetEndHead(true); // heads at both ends: drawn order
    EXPECT_NEAR(
        Crossings(TStreamPath::FromTrajectory(points), Line({{50, 70}, {150, 70}}))[0].Clearing,
        after[0].Clearing, 1e-9);
    // And a sharp corner is the plain polyline.
    points.Items(1)->SetRadius(0);
    EXPECT_NEAR(TStreamPath::FromTrajectory(points).Length(), 200, 1e-9);
}

TEST(RequiredIntergreens, FarthestConflictPointScaledAndTimedByTheMethod) {
    // Row 0 drives east and back west (two crossings with row 1), row 1
    // drives north, row 2 walks east beside row 0, row 3 has no trajectory.
    std::vector<TRowStreams> rows(4);
    rows[0].Paths = {Line({{0, 0}, {100, 0}}), Line({{0, 20}, {20, 20}})};
    rows[0].SpeedKmh = 40;
    rows[1].Paths = {Line({{50, -50}, {50, 50}})};
    rows[1].SpeedKmh = 40;
    rows[2].Paths = {Line({{0, -10}, {100, -10}})};
    rows[2].Kind = 1;
    rows[2].SpeedKmh = 5;
    TIntergreenParams params;
    const double mpp = 0.2; // 50 pixels are 10 m
    const std::vector<std::pair<int, int>> pairs{{0, 1}, {1, 0}, {2, 1}, {0, 3}, {0, 2}};

    const auto ru = RequiredIntergreens(rows, pairs, mpp, TIntergreenMethod::Russian, params);
    ASSERT_EQ(ru.size(), pairs.size());
    // 0 -> 1: 10 m to the crossing; 40 / (7.2 * 3.1) + 3.6 * (10 + 6) / 40 = 3.232 s.
    EXPECT_TRUE(ru[0].HasGeometry);
    EXPECT_NEAR(ru[0].Clearing, 10, 1e-9);
    EXPECT_NEAR(ru[0].Entering, 10, 1e-9);
    EXPECT_NEAR(ru[0].Time.Seconds, 40 / 22.32 + 1.44, 1e-9);
    EXPECT_EQ(ru[0].Required, 4);
    // 1 -> 0: row 0's second path lies short of row 1, so one crossing, 10 m.
    EXPECT_EQ(ru[1].Crossings, 1);
    EXPECT_NEAR(ru[1].Clearing, 10, 1e-9);
    // 2 -> 1: a pedestrian walks 10 m at 5 km/h: 7.2 s, so 8.
    EXPECT_NEAR(ru[2].Time.Seconds, 7.2, 1e-9);
    EXPECT_TRUE(ru[2].Time.Walking);
    EXPECT_EQ(ru[2].Required, 8);
    // No trajectory, no crossing: no minimum from the geometry.
    EXPECT_FALSE(ru[3].HasGeometry);
    EXPECT_FALSE(ru[4].HasGeometry);

    // ITE: 1 + 11.11 / 6.2 + (10 + 6) / 11.11 = 4.232 s.
    const auto ite = RequiredIntergreens(rows, pairs, mpp, TIntergreenMethod::Ite, params);
    EXPECT_NEAR(ite[0].Time.Seconds, 1 + (40 / 3.6) / 6.2 + 16 / (40 / 3.6), 1e-9);
    EXPECT_EQ(ite[0].Required, 5);

    // Both orders of a pair crossing twice: each takes the point farthest
    // along its own path (250 px along the U, 120 px along the straight).
    std::vector<TRowStreams> twice(2);
    twice[0].Paths = {Line({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
    twice[1].Paths = {Line({{50, -20}, {50, 120}})};
    twice[0].SpeedKmh = twice[1].SpeedKmh = 40;
    const auto both =
        RequiredIntergreens(twice, {{0, 1}, {1, 0}}, 1.0, TIntergreenMethod::Russian, params);
    EXPECT_NEAR(both[0].Clearing, 250, 1e-9);
    EXPECT_NEAR(both[0].Entering, 120, 1e-9);
    EXPECT_NEAR(both[1].Clearing, 120, 1e-9);
    EXPECT_NEAR(both[1].Entering, 250, 1e-9);
    EXPECT_NEAR(both[1].ConflictPoint.Y, 100, 1e-9);
    EXPECT_EQ(both[0].Crossings, 2);
    EXPECT_EQ(both[1].Crossings, 2);

    // Without a scale nothing has geometry.
    for (const auto& r : RequiredIntergreens(rows, pairs, 0, TIntergreenMethod::Russian, params))
        EXPECT_FALSE(r.HasGeometry);
}

// A pair without a minimum says why, and the text a reader gets names the
// rows and the threshold the check falls back to.
TEST(RequiredIntergreens, APairWithoutGeometrySaysWhy) {
    std::vector<TRowStreams> rows(5);
    rows[0].Paths = {Line({{0, 0}, {100, 0}})};
    rows[0].SpeedKmh = 40;
    rows[1].Paths = {Line({{50, -50}, {50, 50}})};
    rows[1].SpeedKmh = 0;  // a kind that releases nothing to clear
    rows[2].SpeedKmh = 40; // no trajectory
    rows[3].Paths = {Line({{0, 10}, {100, 10}})};
    rows[3].SpeedKmh = 40;
    rows[4] = rows[0];
    const TIntergreenParams params;
    struct Case {
        std::pair<int, int> Pair;
        double MetresPerPixel;
        TNoGeometry Missing;
        const char* Text;
    } cases[] = {
        {{0, 1}, 0.2, TNoGeometry::None, ""},
        {{0, 1}, 0, TNoGeometry::NoScale, "у схемы нет масштаба"},
        {{2, 0}, 0.2, TNoGeometry::NoFromPath, "у 2Т нет траектории на схеме"},
        {{0, 2}, 0.2, TNoGeometry::NoToPath, "у 2Т нет траектории на схеме"},
        {{0, 3}, 0.2, TNoGeometry::NoCrossing, "траектории 0Т и 3Т на схеме не пересекаются"},
        {{1, 0}, 0.2, TNoGeometry::NoSpeed, "у 1Т нет скорости подхода"},
        {{0, 0}, 0.2, TNoGeometry::NotAPair, "не пара конфликтующих направлений"},
        {{0, 9}, 0.2, TNoGeometry::NotAPair, "не пара конфликтующих направлений"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto r = RequiredIntergreens(rows, {c.Pair}, c.MetresPerPixel,
                                           TIntergreenMethod::Russian, params);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].Missing, c.Missing);
        EXPECT_EQ(r[0].HasGeometry, c.Missing == TNoGeometry::None);
        TIntergreenEntry e;
        e.From = std::to_string(c.Pair.first) + "Т";
        e.To = std::to_string(c.Pair.second) + "Т";
        e.Need = r[0];
        EXPECT_EQ(NoGeometryReason(e), c.Text);
        if (!e.Need.HasGeometry) {
            EXPECT_EQ(IntergreenHow(e, 3), "по схеме не определить: " + std::string(c.Text) +
                                               "; проверка берёт общий порог 3 с (IntergreenMin)");
        }
    }
}

} // namespace
} // namespace tralcon
