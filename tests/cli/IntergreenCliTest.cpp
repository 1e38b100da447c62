#include "TestUtil.h"
#include "cli/Cli.h"
#include "model/Project.h"
#include "persistence/ProjExp.h"
#include "platform/Cp1251.h"
#include "scheme/SchemeDocument.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>

namespace tralcon::cli {
namespace {

struct CliRun {
    int Status;
    std::string Out, Err;
};

CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// 1Т drives east along y = 50, 2Т north along x = 100: they cross at
// (100, 50), 100 pixels from either start. The scale line is 100 pixels for
// 20 m, so the conflict point is 20 m beyond both stop lines.
class IntergreenCli : public ::testing::Test {
  protected:
    test::TempDir Dir;
    std::string Cfg = Dir.File("small.cfg");
    std::string Nvt = Dir.File("x.NVT");

    // yellow: each row's yellow in seconds (0: no clearance steps at all),
    // after 3 s of green blinking; the opening row shows 2 s of red with
    // yellow inside it, so the intergreen equals the closing row's yellow.
    void Write(bool scaled, int ownSpeedOf2T, bool with2TPath = true,
               std::array<int, 2> yellow = {0, 0}) {
        auto config = test::CatalogueFromText(test::kSmallCatalogue);
        TProject p(*config);
        p.NewProject(config->ModelList[0]);
        p.AddTrendGroup(0);
        p.AddTrendGroup(0);
        for (int row : {0, 1})
            if (yellow[row] > 0) {
                p.TrendAt(row)->SetTime(2, yellow[row] + 3);
                p.TrendAt(row)->SetTime(3, yellow[row]);
                p.TrendAt(row)->SetTime(7, 2);
            }
        p.SetConflict(p.TrendAt(0), p.TrendAt(1), true);
        p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
        TPhase* second = p.AddPhase();
        p.SetPhaseTrend(second, p.TrendAt(1), true);
        TSchemeDocument scheme;
        scheme.RowsInserted(0, p.TrendCount());
        auto arrow = [&](int row, TPoint a, TPoint b) {
            auto o = std::make_unique<TvxArrow>();
            o->Points().AddPoint(a, 0);
            o->Points().AddPoint(b, 0);
            scheme.AddObject(std::move(o), row);
        };
        arrow(0, {0, 50}, {200, 50});
        if (with2TPath)
            arrow(1, {100, 150}, {100, 0});
        if (scaled)
            scheme.SetScale({{0, 0}, {100, 0}, 20});
        if (ownSpeedOf2T > 0)
            scheme.SetRowSpeed(1, ownSpeedOf2T);
        test::WriteBytes(Cfg, ToCp1251(test::kSmallCatalogue));
        SaveProject(Nvt, p, scheme);
    }
};

TEST_F(IntergreenCli, EveryConflictingOrderedPairWithItsMinimumAndHowItWasFound) {
    Write(true, 20);
    CliRun r = Cli({"--config", Cfg, "intergreen", Nvt});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "по методике РФ (промежуточный такт), масштаб 0.2000 м в пикселе"))
        << r.Out;
    // 40 / (7.2 * 3.1) + 3.6 * (20 + 6) / 40 = 4.13 s, so 5.
    EXPECT_TRUE(Has(r.Out, "нужно не меньше 5 с (до точки конфликта 20.0 м, у встречного 20.0 м, "
                           "скорость 40 км/ч, длина ТС 6.0 м: 4.13 с)"))
        << r.Out;
    // 2Т at its own 20 km/h: 20 / 22.32 + 3.6 * 26 / 20 = 5.58 s, so 6.
    EXPECT_TRUE(Has(r.Out, "скорость 20 км/ч, длина ТС 6.0 м: 5.58 с)")) << r.Out;
    // Both orders, each with the programmed time and its transition.
    EXPECT_TRUE(Has(r.Out, "1Т → 2Т: ")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "2Т → 1Т: ")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "(фаза 1 → фаза 2), нужно")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "(фаза 2 → фаза 1), нужно")) << r.Out;

    // ITE: 1 + 11.11 / 6.2 + 26 / 11.11 = 5.13 s, so 6.
    CliRun ite = Cli({"--config", Cfg, "intergreen", Nvt, "--method", "ite", "--json"});
    ASSERT_EQ(ite.Status, 0) << ite.Err;
    EXPECT_TRUE(Has(ite.Out, "{\"method\":\"ite\",\"metresPerPixel\":0.200000,\"pairs\":["))
        << ite.Out;
    EXPECT_TRUE(Has(ite.Out, "{\"from\":\"1Т\",\"to\":\"2Т\",\"fromRow\":0,\"toRow\":1,"))
        << ite.Out;
    EXPECT_TRUE(Has(ite.Out, "\"required\":6,\"seconds\":5.132,\"clearing\":20.00,"
                             "\"entering\":20.00,\"speed\":40.0,\"vehicleLength\":6.00,"
                             "\"walking\":false,\"conflictPoint\":[100.00,50.00]"))
        << ite.Out;

    // The file with its scale and speed resaves to the same bytes.
    ASSERT_EQ(Cli({"--config", Cfg, "resave", Nvt, "-o", Dir.File("y.NVT")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(Nvt), test::ReadBytes(Dir.File("y.NVT")));
}

TEST_F(IntergreenCli, WithoutAScaleNoMinimumAndABadMethodIsAUsageError) {
    Write(false, 0);
    CliRun r = Cli({"--config", Cfg, "intergreen", Nvt});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "у схемы нет масштаба")) << r.Out;
    EXPECT_TRUE(Has(r.Out, ", по схеме не определить: у схемы нет масштаба\n")) << r.Out;
    CliRun json = Cli({"--config", Cfg, "intergreen", Nvt, "--json"});
    EXPECT_TRUE(Has(json.Out, "\"metresPerPixel\":null")) << json.Out;
    EXPECT_TRUE(Has(json.Out, "\"required\":null,\"short\":false}")) << json.Out;

    CliRun bad = Cli({"--config", Cfg, "intergreen", Nvt, "--method", "rilsa"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_TRUE(Has(bad.Err, "unknown method rilsa")) << bad.Err;
}

// The check takes each pair's minimum from the drawn geometry where the
// scheme has a scale, and says which rule it applied.
TEST_F(IntergreenCli, CheckUsesTheGeometricMinimumAndSaysWhich) {
    // Worked by hand (Russian method, a = 3.1 m/s^2, vehicle 6 m, the
    // conflict point 20 m beyond both stop lines): 1Т at 40 km/h needs
    // 40 / 22.32 + 3.6 * 26 / 40 = 4.13 s, so 5; 2Т at its own 20 km/h
    // 20 / 22.32 + 3.6 * 26 / 20 = 5.58 s, so 6.
    struct Case {
        const char* Name;
        bool Scaled;
        bool With2TPath;
        std::array<int, 2> Yellow;
        bool Fails;
        std::vector<std::string> Lines;
    } cases[] = {
        {"3 s clearances against the geometry",
         true,
         true,
         {3, 3},
         true,
         {"ошибка: промежуточное время 1Т → 2Т: 3 с (фаза 1 → фаза 2), нужно не меньше 5 с (по "
          "схеме: до точки конфликта 20 м, скорость 40 км/ч)\n",
          "ошибка: промежуточное время 2Т → 1Т: 3 с (фаза 2 → фаза 1), нужно не меньше 6 с (по "
          "схеме: до точки конфликта 20 м, скорость 20 км/ч)\n"}},
        {"the engineer lengthens both yellows",
         true,
         true,
         {5, 6},
         false,
         {"сведение: промежуточное время 1Т → 2Т: 5 с (фаза 1 → фаза 2), нужно не меньше 5 с",
          "сведение: промежуточное время 2Т → 1Т: 6 с (фаза 2 → фаза 1), нужно не меньше 6 с"}},
        {"one too short yet",
         true,
         true,
         {5, 5},
         true,
         {"сведение: промежуточное время 1Т → 2Т: 5 с",
          "ошибка: промежуточное время 2Т → 1Т: 5 с (фаза 2 → фаза 1), нужно не меньше 6 с"}},
        {"no scale: the general threshold, worded as before",
         false,
         true,
         {2, 3},
         false,
         {"предупреждение: промежуточное время 1Т → 2Т: 2 с (фаза 1 → фаза 2), меньше 3 с\n",
          "сведение: промежуточное время 2Т → 1Т: 3 с (фаза 2 → фаза 1)\n"}},
        {"a scale but 2Т not drawn: the threshold, and why",
         true,
         false,
         {2, 3},
         false,
         {"предупреждение: промежуточное время 1Т → 2Т: 2 с (фаза 1 → фаза 2), меньше 3 с "
          "(общий порог: у 2Т нет траектории на схеме)\n"}},
        {"no time at all stays an error, with the minimum",
         true,
         true,
         {0, 0},
         true,
         {"ошибка: промежуточное время 1Т → 2Т: 0 с (фаза 1 → фаза 2), конфликтующие потоки без "
          "промежуточного времени, нужно не меньше 5 с (по схеме: до точки конфликта 20 м, "
          "скорость 40 км/ч)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Write(c.Scaled, 20, c.With2TPath, c.Yellow);
        CliRun r = Cli({"--config", Cfg, "check", Nvt});
        EXPECT_EQ(r.Status != 0, c.Fails) << r.Out << r.Err;
        for (const std::string& line : c.Lines)
            EXPECT_TRUE(Has(r.Out, line)) << line << "\n" << r.Out;
    }
}

} // namespace
} // namespace tralcon::cli
