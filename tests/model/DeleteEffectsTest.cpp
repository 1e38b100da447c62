// The question before a deletion names what else goes: the phases that give
// a direction green, its conflicts and scheme objects; the cycles a phase's
// time leaves.

#include "model/DeleteEffects.h"
#include "ModelTestUtil.h"

#include <gtest/gtest.h>

namespace tralcon {
namespace {

using test::ProjectTest;

class DeleteEffects : public ProjectTest {};

TEST_F(DeleteEffects, ADirectionNamesItsPhasesConflictsAndSchemeObjects) {
    TTrend* cars = Add(0);    // 1Т
    TTrend* walkers = Add(4); // 2П
    TTrend* other = Add(0);   // 3Т
    TPhase* second = P.AddPhase();
    P.SetPhaseTrend(Phase(0), cars, true);
    P.SetPhaseTrend(second, cars, true);
    P.SetPhaseTrend(second, walkers, true);
    ASSERT_TRUE(P.SetConflict(cars, other, true));
    ASSERT_TRUE(P.SetConflict(walkers, cars, true));

    const std::string text = TrendGroupDeleteEffects(P, cars->Group(), 2);
    EXPECT_NE(text.find("направлением " + P.TrendName(P.RowOf(cars))), std::string::npos) << text;
    EXPECT_NE(text.find("зелёный в фазах Ф1, Ф2"), std::string::npos) << text;
    EXPECT_NE(text.find("конфликты с " + P.TrendName(P.RowOf(walkers)) + ", " +
                        P.TrendName(P.RowOf(other))),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("объекты схемы: 2"), std::string::npos) << text;

    // Only what applies is named; nothing at all gives no question.
    const std::string third = TrendGroupDeleteEffects(P, other->Group(), 0);
    EXPECT_EQ(third.find("фазах"), std::string::npos) << third;
    EXPECT_EQ(third.find("схемы"), std::string::npos) << third;
    EXPECT_NE(third.find("конфликты с " + P.TrendName(P.RowOf(cars))), std::string::npos);
    ASSERT_TRUE(P.SetConflict(cars, other, false));
    EXPECT_EQ(TrendGroupDeleteEffects(P, other->Group(), 0), "");
    EXPECT_EQ(TrendGroupDeleteEffects(P, nullptr, 3), "");
}

TEST_F(DeleteEffects, APhaseNamesTheCyclesItsTimeLeaves) {
    TPhase* second = P.AddPhase();
    EXPECT_EQ(PhaseDeleteEffects(P, second), "") << "no cycles yet";
    TCycle* c = P.AddCycle();
    c->SetName("Часы пик");
    ASSERT_TRUE(P.SetPhaseCycleTime(second, 0, 25));
    const std::string text = PhaseDeleteEffects(P, second);
    EXPECT_NE(text.find("Фаза 2"), std::string::npos) << text;
    EXPECT_NE(text.find("1 «Часы пик» (25 с)"), std::string::npos) << text;
    EXPECT_EQ(PhaseDeleteEffects(P, nullptr), "");
}

} // namespace
} // namespace tralcon
