#include "intergreen/Methods.h"

#include <gtest/gtest.h>

namespace tralcon {
namespace {

constexpr double kFoot = 0.3048;
constexpr double kMph = 0.44704; // m/s

// Published worked examples, converted to metres where they are in feet.
// The published figures carry their own rounding (1.47 ft/s per mph), hence
// the tolerance of 0.01 s.
TEST(IntergreenMethods, PublishedWorkedExamples) {
    struct Case {
        const char* Source;
        double Computed;
        double Published;
    } cases[] = {
        {"ITE change interval, worked example (qammunity.org/6146596): 45 mph (85th "
         "percentile), a = 10 ft/s^2, 4 % upgrade, t = 1 s: y = 3.93 s",
         IteYellowChange(45 * kMph, 10 * kFoot, 0.04, 1.0), 3.93},
        {"ITE red clearance, same example: W = 60 ft, L = 16 ft, 35 mph (15th percentile): "
         "1.477 s",
         IteRedClearance(60 * kFoot, 16 * kFoot, 35 * kMph), 1.477},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.Computed, c.Published, 0.01) << c.Source;
}

TEST(IntergreenMethods, FormulasTermByTerm) {
    // t = v / (7.2 a) + 3.6 (l + l_a) / v: 36 / (7.2 * 2.5) = 2, 3.6 * 24 / 36 = 2.4.
    EXPECT_DOUBLE_EQ(RussianIntermediate(36, 2.5, 18, 6), 4.4);
    // CP terms: 1 + 10 / (2 * 2.5) = 3; (14 + 6) / 10 = 2.
    EXPECT_DOUBLE_EQ(IteYellowChange(10, 2.5, 0, 1), 3);
    EXPECT_DOUBLE_EQ(IteRedClearance(14, 6, 10), 2);
    // A downgrade lengthens the yellow: 1 + 10 / (5 - 2 * 0.05 * 9.81).
    EXPECT_DOUBLE_EQ(IteYellowChange(10, 2.5, -0.05, 1), 1 + 10 / (5 - 0.981));
}

TEST(IntergreenMethods, RoundingUpToWholeSecondsAndMethodNames) {
    EXPECT_EQ(RoundUpSeconds(3.0), 3);
    EXPECT_EQ(RoundUpSeconds(3.0000000000004), 3);
    EXPECT_EQ(RoundUpSeconds(3.01), 4);
    EXPECT_EQ(RoundUpSeconds(0), 0);
    EXPECT_EQ(MethodOfKey("ru"), TIntergreenMethod::Russian);
    EXPECT_EQ(MethodOfKey("ite"), TIntergreenMethod::Ite);
    EXPECT_FALSE(MethodOfKey("rilsa").has_value());
    EXPECT_STREQ(MethodKey(TIntergreenMethod::Ite), "ite");
}

} // namespace
} // namespace tralcon
