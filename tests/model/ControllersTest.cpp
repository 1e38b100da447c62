#include "TestUtil.h"
#include "model/Errors.h"
#include "model/Project.h"

#include <gtest/gtest.h>

namespace tralcon {
namespace {

using test::CatalogueFromText;

// Stands in for a direction: only its address matters to output binding.
TTrendGroup* Direction(int n) {
    return reinterpret_cast<TTrendGroup*>(static_cast<std::uintptr_t>(0x1000 * n));
}

class Controllers : public ::testing::Test {
  protected:
    std::unique_ptr<TConfiguration> Config = CatalogueFromText(test::kSmallCatalogue);
    TProject Project{*Config};
    const TModel* Small() const { return Config->ModelList[0]; }
    void BindAll(TController* c, const char* names) {
        for (TControllerOutput* o : c->Outputs)
            if (std::string(names).find(ModelOutputName(o->ModelOutput)) != std::string::npos)
                o->Owner = Direction(1);
    }
};

TEST_F(Controllers, ModelOutputsFollowListOrderWithFlagsNumbersAndPower) {
    const TModel* m = Small();
    ASSERT_EQ(m->ModelOutputCount(), 8);
    struct Expect {
        const char* Name;
        std::uint32_t Mask;
        std::uint8_t Flags;
    } expected[] = {
        {"1к", 0x1, 4},  {"2к", 0x2, 4},  {"3к", 0x4, 4},  {"1ж", 0x8, 1},
        {"1з", 0x10, 2}, {"2з", 0x20, 2}, {"3з", 0x40, 2}, {"1у", 0x80, 6 | 8},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ModelOutputName(m->ModelOutputAt(i)), expected[i].Name);
        EXPECT_EQ(m->ModelOutputAt(i)->Mask, expected[i].Mask);
        EXPECT_EQ(m->ModelOutputAt(i)->Flags, expected[i].Flags);
    }
}

TEST_F(Controllers, ZeroMaskIsAlwaysPowered) {
    TIntegerList red{0, 1};
    TModel m("m", 3, 1, &red, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(m.ModelOutputAt(0)->Flags, 4 | 8);
    EXPECT_EQ(m.ModelOutputAt(1)->Flags, 4);
}

TEST_F(Controllers, FindFreeOutputPreferences) {
    TController* c = Project.CreateController(Small());
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(0)->ModelOutput), "1к");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(2)->ModelOutput), "1з");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(1)->ModelOutput), "1ж");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(4)->ModelOutput), "1ж");

    // Reds gone: the universal output comes before the yellow one.
    BindAll(c, "1к2к3к");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(0)->ModelOutput), "1у");

    // Only yellow left: red and green both fall back to it.
    BindAll(c, "1у1з2з3з");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(0)->ModelOutput), "1ж");
    EXPECT_EQ(ModelOutputName(Project.FindFreeOutput(2)->ModelOutput), "1ж");

    // Yellow gone too: a tram lamp takes a red output first, then a green one.
    BindAll(c, "1ж");
    EXPECT_EQ(Project.FindFreeOutput(3), nullptr);
    EXPECT_FALSE(Project.HasFreeOutput());
}

TEST_F(Controllers, FindFreeOutputSearchesCapabilityBeforeController) {
    TController* first = Project.CreateController(Small());
    TController* second = Project.CreateController(Small());
    BindAll(first, "1к2к3к");
    // A universal output carries the red bit, so the first controller's 1у
    // is found before the second controller's plain 1к.
    TControllerOutput* o = Project.FindFreeOutput(0);
    EXPECT_EQ(o->Controller, first);
    EXPECT_EQ(ModelOutputName(o->ModelOutput), "1у");
    BindAll(first, "1у");
    o = Project.FindFreeOutput(0);
    EXPECT_EQ(o->Controller, second);
    EXPECT_EQ(ModelOutputName(o->ModelOutput), "1к");
}

TEST_F(Controllers, OutputNameChangesWithSecondController) {
    TController* c = Project.CreateController(Small());
    TControllerOutput* o = c->ControllerOutputAt(0);
    EXPECT_EQ(Project.OutputName(o), "1к");
    EXPECT_EQ(Project.OutputName(nullptr), "");
    Project.CreateController(Config->ModelList[1]);
    EXPECT_EQ(Project.OutputName(o), "1-1к");
    EXPECT_EQ(Project.OutputName(Project.ControllerAt(1)->ControllerOutputAt(1)), "2-2у");
    Project.DeleteController(1);
    EXPECT_EQ(Project.OutputName(o), "1к");
}

TEST_F(Controllers, DeletionRules) {
    TController* only = Project.CreateController(Small());
    EXPECT_FALSE(Project.CanDeleteController(0)); // the last one stays, bound or not
    TController* second = Project.CreateController(Small());
    EXPECT_TRUE(Project.CanDeleteController(1));
    second->ControllerOutputAt(3)->Owner = Direction(2);
    EXPECT_FALSE(Project.CanDeleteController(1));
    EXPECT_TRUE(Project.CanDeleteController(0));
    EXPECT_FALSE(Project.CanDeleteController(2));
    EXPECT_FALSE(Project.CanDeleteController(-1));
    Project.DeleteController(0);
    EXPECT_EQ(Project.ControllerList().Count(), 1);
    EXPECT_EQ(Project.ControllerAt(0), second);
    (void)only;
}

TEST_F(Controllers, ModelWithoutOutputsGivesControllersThatAreAlwaysFree) {
    auto cfg = CatalogueFromText("[Model#0]\nID=1\nCaption=Пустой\nRedOrder=\n");
    TProject p(*cfg);
    TController* c = p.CreateController(cfg->ModelList[0]);
    EXPECT_EQ(c->Outputs.Count(), 0);
    EXPECT_TRUE(c->ControllerIsFree());
    EXPECT_FALSE(p.HasFreeOutput());
    EXPECT_EQ(p.FindFreeOutput(0), nullptr);
}

TEST_F(Controllers, StoredControllerFindsFirstModelWithIdOrFails) {
    auto cfg = CatalogueFromText("[Model#0]\nID=5\nCaption=A\nRedOrder=1\n"
                                 "[Model#1]\nID=5\nCaption=B\nRedOrder=1,2\n");
    TController c(*cfg, 5, 0xF3);
    EXPECT_EQ(c.Model->Caption, "A");
    EXPECT_EQ(c.Flags, 0xF3);
    EXPECT_TRUE(c.IsLed());
    c.SetLampType(false);
    EXPECT_EQ(c.Flags, 0xF2);
    try {
        TController missing(*cfg, 6, 0);
        FAIL() << "expected Model not found";
    } catch (const EModelError& e) {
        EXPECT_STREQ(e.what(), "Model not found");
    }
}

// A controller's model can be changed where the new model has every bound
// output (by name: its colour list and number); otherwise nothing changes.
class ModelChange : public ::testing::Test {
  protected:
    std::unique_ptr<TConfiguration> Config = CatalogueFromText(R"([General]
MultiCascade=1
[Model#0]
ID=1
Caption=Малый
RedOrder=1,2
YellowOrder=4
GreenOrder=8
[Model#1]
ID=2
Caption=Большой
RedOrder=1,2,4
YellowOrder=8
GreenOrder=10,20
[Model#2]
ID=3
Caption=Универсальный
UniversalOrder=1,2
)");
    TProject Project{*Config};
    const TModel* Model(int i) const { return Config->ModelList[i]; }
    // The outputs of a direction's red, yellow and green slots, as named and
    // as indexed within the controller (what the project file stores).
    static std::string Bound(const TTrendGroup* g) {
        std::string s;
        for (int slot : {0, 1, 2}) {
            const TControllerOutput* o = g->Output(slot);
            s += o == nullptr ? std::string("-")
                              : ModelOutputName(o->ModelOutput) + "@" +
                                    std::to_string(o->Controller->OutputIndex(o));
            s += " ";
        }
        return s;
    }
};

TEST_F(ModelChange, BoundOutputsMoveToTheSameNamedOutputsOfALargerModel) {
    TController* c = Project.CreateController(Model(0));
    const int row = Project.AddTrendGroup(0); // a vehicle direction: red, yellow, green
    TTrendGroup* g = Project.TrendGroupOf(row);
    ASSERT_EQ(Bound(g), "1к@0 1ж@2 1з@3 ");
    const TControllerOutput* red = g->Output(0);

    EXPECT_EQ(Project.ChangeControllerModel(0, Model(1)), "");
    EXPECT_EQ(c->Model, Model(1));
    ASSERT_EQ(c->Outputs.Count(), 6);
    EXPECT_EQ(Bound(g), "1к@0 1ж@3 1з@4 ");
    EXPECT_EQ(g->Output(0), red) << "the bound output object stays";
    for (int k = 0; k < c->Outputs.Count(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(c->ControllerOutputAt(k)->ModelOutput, Model(1)->ModelOutputAt(k));
        EXPECT_EQ(c->ControllerOutputAt(k)->Controller, c);
        const bool bound = k == 0 || k == 3 || k == 4;
        EXPECT_EQ(c->ControllerOutputAt(k)->Owner != nullptr, bound);
    }

    // And back: the smaller model has all three.
    EXPECT_EQ(Project.ChangeControllerModel(0, Model(0)), "");
    EXPECT_EQ(Bound(g), "1к@0 1ж@2 1з@3 ");
}

TEST_F(ModelChange, RefusedWithTheOutputsThatDoNotFitAndNothingChanges) {
    TController* c = Project.CreateController(Model(1));
    Project.AddTrendGroup(0);
    TTrendGroup* second = Project.TrendGroupOf(Project.AddTrendGroup(0));
    ASSERT_EQ(Bound(second), "2к@1 3к@2 2з@5 ");
    std::vector<const TControllerOutput*> before(c->Outputs.begin(), c->Outputs.end());

    // The small model has no 3к and no 2з; the universal one has no red,
    // yellow or green output at all.
    const std::string why = Project.ChangeControllerModel(0, Model(0));
    EXPECT_NE(why.find("Малый (4 выходов)"), std::string::npos) << why;
    EXPECT_NE(why.find("3к (направление 2), 2з (направление 2)"), std::string::npos) << why;
    EXPECT_EQ(why.find("2к"), std::string::npos) << "2к exists in both: " << why;
    const std::string none = Project.ChangeControllerModel(0, Model(2));
    EXPECT_NE(none.find("1к (направление 1)"), std::string::npos) << none;
    EXPECT_NE(none.find("2з (направление 2)"), std::string::npos) << none;

    EXPECT_EQ(c->Model, Model(1));
    EXPECT_EQ(std::vector<const TControllerOutput*>(c->Outputs.begin(), c->Outputs.end()), before);
    EXPECT_EQ(Bound(second), "2к@1 3к@2 2з@5 ");
}

TEST_F(ModelChange, AFreeControllerTakesAnyModel) {
    Project.CreateController(Model(1));
    TController* free = Project.CreateController(Model(0));
    EXPECT_EQ(Project.ChangeControllerModel(1, Model(2)), "");
    EXPECT_EQ(free->Model, Model(2));
    EXPECT_EQ(free->Outputs.Count(), 2);
    EXPECT_EQ(ModelOutputName(free->ControllerOutputAt(1)->ModelOutput), "2у");
    EXPECT_NE(Project.ChangeControllerModel(5, Model(0)), "");
}

} // namespace
} // namespace tralcon
