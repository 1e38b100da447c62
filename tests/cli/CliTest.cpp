#include "cli/Cli.h"
#include "TestUtil.h"
#include "cli/CliArgs.h"
#include "model/Project.h"
#include "persistence/ByteStream.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "platform/Cp1251.h"
#include "scheme/SchemeDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(CliArgs, OptionsValuesAndPositionals) {
    CliArgs a({"--config", "x.cfg", "image", "p.NVT", "--controller=1", "-o", "out", "--set"},
              {"--config", "--controller", "-o"}, {"--set"});
    EXPECT_EQ(a.Command(), "image");
    EXPECT_EQ(a.Positional(), (std::vector<std::string>{"p.NVT"}));
    EXPECT_EQ(a.Value("--config"), "x.cfg");
    EXPECT_EQ(a.Value("--controller"), "1");
    EXPECT_EQ(a.Value("-o"), "out");
    EXPECT_TRUE(a.Flag("--set"));
    EXPECT_FALSE(a.Value("--port"));
    EXPECT_THROW(CliArgs({"--bogus"}, {}, {}), std::invalid_argument);
    EXPECT_THROW(CliArgs({"cmd", "-o"}, {"-o"}, {}), std::invalid_argument);
    CliArgs dashes({"cmd", "--", "-file"}, {}, {});
    EXPECT_EQ(dashes.Positional(), (std::vector<std::string>{"-file"}));
}

TEST(Cli, ModelsPrintsTheBundledCatalogue) {
    CliRun r = Cli({"models"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("#0  ID 1  ControllerID 3"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("1к    mask 00000001"), std::string::npos);
    EXPECT_NE(r.Out.find("8у    mask 80000000  powered"), std::string::npos);
    EXPECT_NE(r.Out.find("MultiCascade on"), std::string::npos);
    EXPECT_NE(r.Out.find("YBTime 1"), std::string::npos);
}

TEST(Cli, UnusableCatalogueExitsWithStatusTwoAndTheMessage) {
    test::TempDir dir;
    CliRun missing = Cli({"--config", dir.File("NVT-3.cfg"), "models"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Err, "Файл NVT-3.cfg не найден\n");
    EXPECT_TRUE(missing.Out.empty());
    test::WriteBytes(dir.File("other.cfg"), std::string("\x01\x02[Model#0]\x00", 13));
    CliRun bad = Cli({"--config", dir.File("other.cfg"), "models"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Err, "Файл other.cfg имеет неправильный формат\r\nили поврежден\n");
}

TEST(Cli, UsageErrorsAndHelp) {
    EXPECT_EQ(Cli({}).Status, 2);
    EXPECT_EQ(Cli({"frobnicate"}).Status, 2);
    EXPECT_EQ(Cli({"models", "extra"}).Status, 2);
    EXPECT_EQ(Cli({"--config"}).Status, 2);
    CliRun help = Cli({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("models"), std::string::npos);
}

} // namespace
} // namespace tralcon::cli

namespace tralcon::cli {
namespace {

class CliProject : public ::testing::Test {
  protected:
    test::TempDir Dir;
    std::string File(const std::string& name) const { return Dir.File(name); }
};

TEST_F(CliProject, NewInfoResaveImageExportCheck) {
    ASSERT_EQ(Cli({"new", "--model", "1", "-o", File("a.NVT")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(File("a.NVT")).size(), 223u);

    CliRun info = Cli({"info", File("a.NVT")});
    ASSERT_EQ(info.Status, 0) << info.Err;
    EXPECT_NE(info.Out.find("Проект: Новый перекресток"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("НВТ-3 (32 выхода)"), std::string::npos) << info.Out;

    ASSERT_EQ(Cli({"resave", File("a.NVT"), "-o", File("b.NVT")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(File("a.NVT")), test::ReadBytes(File("b.NVT")));

    ASSERT_EQ(Cli({"image", File("a.NVT"), "--controller", "0", "-o", File("a.bin")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(File("a.bin")).size(), 116u); // no cycle: phase records of 19 bytes
    CliRun dump = Cli({"dump", File("a.bin")});
    EXPECT_EQ(dump.Status, 0) << dump.Err;

    CliRun exported = Cli({"export", File("a.NVT"), "-o", File("Cross")});
    ASSERT_EQ(exported.Status, 0) << exported.Err;
    EXPECT_EQ(test::ReadBytes(File("Cross.k0")).size(), 1024u);

    CliRun check = Cli({"check", File("a.NVT")});
    EXPECT_EQ(check.Status, 0) << check.Err;
    EXPECT_NE(check.Out.find("controller 0: image 116 bytes, OK"), std::string::npos);
}

// A project whose only phase releases two conflicting directions: one line
// per finding, status 1.
TEST_F(CliProject, CheckFindsConflictingGreens) {
    auto config = test::CatalogueFromText(test::kSmallCatalogue);
    TProject p(*config);
    p.NewProject(config->ModelList[0]);
    p.AddTrendGroup(0);
    p.AddTrendGroup(0);
    p.SetConflict(p.TrendAt(0), p.TrendAt(1), true);
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
    p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(1), true);
    TSchemeDocument scheme;
    scheme.RowsInserted(0, p.TrendCount());
    test::WriteBytes(File("small.cfg"), ToCp1251(test::kSmallCatalogue));
    SaveProject(File("c.NVT"), p, scheme);
    CliRun check = Cli({"--config", File("small.cfg"), "check", File("c.NVT")});
    EXPECT_EQ(check.Status, 1);
    EXPECT_NE(check.Out.find("ошибка: фаза 1: конфликтующие направления 1Т (зеленый) и 2Т "
                             "(зеленый) разрешены одновременно\n"),
              std::string::npos)
        << check.Out;
}

TEST_F(CliProject, BadInputGivesTheMessageAndAFailureStatus) {
    test::WriteBytes(File("bad.NVT"), "garbage, not a project");
    CliRun bad = Cli({"info", File("bad.NVT")});
    EXPECT_EQ(bad.Status, 1);
    EXPECT_EQ(bad.Err, "Файл " + File("bad.NVT") + " поврежден или имеет неправильный формат\n");

    CliRun missing = Cli({"info", File("none.NVT")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("не найден"), std::string::npos);

    ASSERT_EQ(Cli({"new", "-o", File("a.NVT")}).Status, 0);
    EXPECT_EQ(Cli({"image", File("a.NVT"), "--controller", "1", "-o", File("x.bin")}).Status, 2);
    EXPECT_EQ(Cli({"image", File("a.NVT"), "--controller", "x", "-o", File("x.bin")}).Status, 2);
    EXPECT_EQ(Cli({"new", "--model", "99", "-o", File("b.NVT")}).Status, 2);
    EXPECT_FALSE(std::filesystem::exists(File("x.bin")));
    EXPECT_FALSE(std::filesystem::exists(File("b.NVT")));

    // A catalogue without the project's model: the model error, nothing else.
    test::WriteBytes(File("other.cfg"), ToCp1251("[Model#0]\nID=77\nCaption=X\nRedOrder=1\n"));
    CliRun other = Cli({"--config", File("other.cfg"), "info", File("a.NVT")});
    EXPECT_EQ(other.Status, 1);
    EXPECT_EQ(other.Err, "Model not found\n");
}

// A FIFO, a folder or a device named where a file belongs is refused at
// once, in Russian: never a hang on the open, never an endless read.
TEST_F(CliProject, ThingsThatAreNoFileAreRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(Cli({"new", "-o", File("a.NVT")}).Status, 0);
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Says;
    };
    const std::vector<Case> cases = {
        {{"info", File("pipe")}, 1, File("pipe") + " не является файлом"},
        {{"info", Dir.Path()}, 1, Dir.Path() + " не является файлом"},
        {{"info", "/dev/zero"}, 1, "/dev/zero не является файлом"},
        {{"dump", File("pipe")}, 2, "не является файлом"},
        {{"dump", "/dev/zero"}, 2, "не является файлом"},
        {{"compare", File("a.NVT"), "--image", File("pipe")}, 2, "не является файлом"},
        {{"--config", File("pipe"), "models"}, 2, "не является файлом"},
    };
    for (const Case& c : cases) {
        CliRun r = Cli(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Args[0] << " " << c.Args[1];
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

} // namespace
} // namespace tralcon::cli

namespace tralcon::cli {
namespace {

// The bundled sample is what the sample command builds: regenerate it with
// `tralcon-cli sample -o data/examples/Sample.NVT` after a deliberate change.
TEST_F(CliProject, BundledSampleIsUpToDateAndCompiles) {
    ASSERT_EQ(Cli({"sample", "-o", File("s.NVT")}).Status, 0);
    const std::string bundled =
        test::ReadBytes(std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT");
    EXPECT_EQ(test::ReadBytes(File("s.NVT")), bundled);
    // Its pedestrians and arrows end their green just as the streams they
    // conflict with start: clearances of 0 s, which fail the check.
    CliRun check = Cli({"check", File("s.NVT")});
    EXPECT_EQ(check.Status, 1) << check.Err;
    EXPECT_NE(check.Out.find("ошибка: промежуточное время 4П → 1Т: 0 с"), std::string::npos)
        << check.Out;
    EXPECT_NE(check.Out.find("предупреждение: "), std::string::npos) << check.Out;
    EXPECT_EQ(Cli({"check", "--strict", File("s.NVT")}).Status, 1);
    CliRun info = Cli({"info", File("s.NVT")});
    EXPECT_NE(info.Out.find("Ф4  мин. 15 с  зеленые: 7ТВП 4П 5Пм"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Схема: 16 объектов, фоновый рисунок"), std::string::npos);
}

// The sample with its scheme's scale (the crossing 4П, 60 points, as 14 m):
// the check holds each pair to the minimum its drawn geometry needs, and
// lengthening a clearance clears the findings it should.
TEST_F(CliProject, ScaledSampleIsBundledAndItsPairsMeetTheirGeometry) {
    ASSERT_EQ(Cli({"sample", "--scaled", "-o", File("s.NVT")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(File("s.NVT")),
              test::ReadBytes(std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample-scale.NVT"))
        << "regenerate with `tralcon-cli sample --scaled -o data/examples/Sample-scale.NVT`";
    ASSERT_EQ(Cli({"resave", File("s.NVT"), "-o", File("r.NVT")}).Status, 0);
    EXPECT_EQ(test::ReadBytes(File("s.NVT")), test::ReadBytes(File("r.NVT")));

    // Worked by hand: 1Т runs straight down x = 88 from y = 8, 2Т straight
    // across y = 118, so they meet 110 points along 1Т: 110 * 14 / 60 =
    // 25.67 m. At 40 km/h, a = 3.1 m/s^2 and a 6 m vehicle the Russian
    // formula gives 40 / 22.32 + 3.6 * 31.67 / 40 = 1.79 + 2.85 = 4.64 s, so 5.
    CliRun before = Cli({"check", File("s.NVT")});
    EXPECT_EQ(before.Status, 1);
    const std::string short12 =
        "ошибка: промежуточное время 1Т → 2Т: 3 с (фаза 1 → фаза 2), нужно не меньше 5 с (по "
        "схеме: до точки конфликта 25.7 м, скорость 40 км/ч)\n";
    EXPECT_NE(before.Out.find(short12), std::string::npos) << before.Out;
    // A walker on 5Пм clears 12.1 m (52 points) at 5 km/h: 8.74 s, so 9.
    EXPECT_NE(before.Out.find("ошибка: промежуточное время 5Пм → 2Т: 0 с (фаза 1 → фаза 2), "
                              "конфликтующие потоки без промежуточного времени, нужно не меньше "
                              "9 с (по схеме: до точки конфликта 12.1 м, пешком 5 км/ч)\n"),
              std::string::npos)
        << before.Out;

    // The engineer gives 1Т two more seconds of clearance: yellow from 5 s
    // before the end of the transition, red from 2 s.
    {
        const auto config = LoadConfiguration(std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg");
        TLoadedProject loaded = LoadProject(File("s.NVT"), *config);
        TTrend* t = loaded.Project->TrendAt(0);
        ASSERT_EQ(loaded.Project->TrendName(0), "1Т");
        t->SetTime(2, 8);
        t->SetTime(3, 5);
        t->SetTime(4, 2);
        SaveProject(File("s.NVT"), *loaded.Project, *loaded.Scheme);
    }
    CliRun after = Cli({"check", File("s.NVT")});
    EXPECT_EQ(after.Out.find(short12), std::string::npos) << after.Out;
    for (const char* line :
         {"сведение: промежуточное время 1Т → 2Т: 5 с (фаза 1 → фаза 2), нужно не меньше 5 с",
          "сведение: промежуточное время 1Т → 4П: 5 с (фаза 1 → фаза 2), нужно не меньше 4 с",
          "сведение: промежуточное время 1Т → 6Тв: 5 с (фаза 1 → фаза 2), нужно не меньше 5 с"})
        EXPECT_NE(after.Out.find(line), std::string::npos) << line << "\n" << after.Out;
    // The pedestrians' 0 s clearances are still errors.
    EXPECT_EQ(after.Status, 1);
}

} // namespace
} // namespace tralcon::cli

namespace tralcon::cli {
namespace {

// The sample with a scheme section that is not for its directions: commands
// that read it go on without the scheme and warn on the error stream.
TEST_F(CliProject, DamagedSchemeIsLeftOutWithAWarning) {
    std::string bytes =
        test::ReadBytes(std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT");
    const std::size_t scheme = static_cast<unsigned char>(bytes[94]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(bytes[95])) << 8;
    bytes[scheme] = static_cast<char>(bytes[scheme] + 1); // the section's row count
    bytes.resize(bytes.size() - 2);
    const std::uint16_t crc =
        Crc16Kermit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    bytes += static_cast<char>(crc & 0xFF);
    bytes += static_cast<char>(crc >> 8);
    test::WriteBytes(File("d.NVT"), bytes);
    const std::string warning = "предупреждение: Схема в файле " + File("d.NVT") +
                                " повреждена и не загружена (смещение " + std::to_string(scheme) +
                                ": схема не для этих направлений).\n";

    CliRun info = Cli({"info", File("d.NVT")});
    EXPECT_EQ(info.Status, 0);
    EXPECT_EQ(info.Err.rfind(warning, 0), 0u) << info.Err;
    EXPECT_NE(info.Err.find("под другим именем"), std::string::npos) << info.Err;
    EXPECT_NE(info.Out.find("Схема: 0 объектов, фоновый рисунок"), std::string::npos) << info.Out;

    CliRun resave = Cli({"resave", File("d.NVT"), "-o", File("r.NVT")});
    EXPECT_EQ(resave.Status, 0);
    EXPECT_EQ(resave.Err.rfind(warning, 0), 0u) << resave.Err;
    CliRun again = Cli({"info", File("r.NVT")});
    EXPECT_EQ(again.Err, "");
    EXPECT_EQ(test::ReadBytes(File("d.NVT")), bytes); // the damaged file is left as it was

    CliRun compare = Cli({"compare", File("d.NVT"), "--image", File("none.bin")});
    EXPECT_EQ(compare.Err.rfind(warning, 0), 0u) << compare.Err;
}

// The sample's data script is the golden one but for the moment it was made.
TEST_F(CliProject, DataScriptOfTheSample) {
    const std::string source = TRALCON_SOURCE_DIR;
    CliRun r = Cli({"datascript", source + "/data/examples/Sample.NVT", "-o", File("General.js")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::string written = test::ReadBytes(File("General.js"));
    std::string golden = test::ReadBytes(source + "/tests/passport/golden/Sample-General.js");
    auto dropDate = [](std::string& s) {
        const std::size_t at = s.find("CreationDate = '");
        ASSERT_NE(at, std::string::npos);
        s.erase(at, s.find("\r\n", at) - at);
    };
    dropDate(written);
    dropDate(golden);
    EXPECT_EQ(written, golden);

    CliRun missing = Cli({"datascript", File("none.NVT"), "-o", File("x.js")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("не найден"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(File("x.js")));
    CliRun noFolder =
        Cli({"datascript", source + "/data/examples/Sample.NVT", "-o", File("no/General.js")});
    EXPECT_EQ(noFolder.Status, 1);
    EXPECT_NE(noFolder.Err.find("Не удалось записать файл"), std::string::npos) << noFolder.Err;
    EXPECT_EQ(Cli({"datascript", File("none.NVT")}).Status, 2);
}

} // namespace
} // namespace tralcon::cli
