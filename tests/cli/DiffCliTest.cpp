#include "TestUtil.h"
#include "cli/Cli.h"
#include "model/Project.h"
#include "persistence/ProjExp.h"
#include "platform/Cp1251.h"
#include "scheme/SchemeDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace tralcon::cli {
namespace {

struct CliRun {
    int Status;
    std::string Out, Err;
};

// Two versions of a two-direction project: the second with the yellow of 1Т
// at 4 s instead of 3.
class DiffCli : public ::testing::Test {
  protected:
    test::TempDir Dir;
    std::unique_ptr<TConfiguration> Config = test::CatalogueFromText(test::kSmallCatalogue);

    std::string File(const std::string& name) const { return Dir.File(name); }

    CliRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", File("small.cfg")});
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        return {status, out.str(), err.str()};
    }

    void SetUp() override {
        test::WriteBytes(File("small.cfg"), ToCp1251(test::kSmallCatalogue));
        Save("old.NVT", 3);
        Save("new.NVT", 4);
    }

    void Save(const std::string& name, int yellow) {
        TProject p(*Config);
        p.NewProject(Config->ModelList[0]);
        p.AddTrendGroup(0);
        p.AddTrendGroup(1);
        p.TrendAt(0)->SetTime(3, static_cast<std::uint8_t>(yellow));
        p.SetPhaseTrend(p.PhaseAt(0), p.TrendAt(0), true);
        p.CopyPhase(p.PhaseAt(0));
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(0), false);
        p.SetPhaseTrend(p.PhaseAt(1), p.TrendAt(1), true);
        TSchemeDocument scheme;
        scheme.RowsInserted(0, p.TrendCount());
        SaveProject(File(name), p, scheme);
    }
};

TEST_F(DiffCli, SameDifferentAndUnusable) {
    ASSERT_EQ(Cli({"resave", File("old.NVT"), "-o", File("again.NVT")}).Status, 0);
    CliRun same = Cli({"diff", File("old.NVT"), File("again.NVT")});
    EXPECT_EQ(same.Status, 0) << same.Err;
    EXPECT_EQ(same.Out, "");

    CliRun changed = Cli({"diff", File("old.NVT"), File("new.NVT")});
    EXPECT_EQ(changed.Status, 1) << changed.Err;
    EXPECT_NE(changed.Out.find("Направление 1Т: Желтый 3 → 4 с\n"), std::string::npos)
        << changed.Out;
    EXPECT_NE(changed.Out.find("Переход Ф1 → Ф2: "), std::string::npos) << changed.Out;

    CliRun json = Cli({"diff", File("old.NVT"), File("new.NVT"), "--json"});
    EXPECT_EQ(json.Status, 1);
    EXPECT_EQ(json.Out.rfind("{\"same\": false, \"differences\": [", 0), 0u) << json.Out;
    EXPECT_NE(json.Out.find("{\"place\": \"directions\", \"text\": \"Направление 1Т: Желтый 3 → "
                            "4 с\", \"row\": 0, \"phase\": -1"),
              std::string::npos)
        << json.Out;
    EXPECT_EQ(Cli({"diff", File("old.NVT"), File("again.NVT"), "--json"}).Out,
              "{\"same\": true, \"differences\": []}\n");

    test::WriteBytes(File("bad.NVT"), "not a project");
    CliRun bad = Cli({"diff", File("old.NVT"), File("bad.NVT")});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_NE(bad.Err.find("поврежден"), std::string::npos) << bad.Err;
    CliRun missing = Cli({"diff", File("none.NVT"), File("old.NVT")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("не найден"), std::string::npos) << missing.Err;
    EXPECT_EQ(Cli({"diff", File("old.NVT")}).Status, 2);
}

TEST_F(DiffCli, TextFormNamesEveryLineAndFailsOnBadInput) {
    CliRun text = Cli({"text", File("old.NVT")});
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find("\nНаправление 1Т: Желтый 3 с\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("\nФаза Ф2: зеленые 2П\n"), std::string::npos) << text.Out;
    EXPECT_EQ(Cli({"text", File("none.NVT")}).Status, 2);
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// The README's recipe: git shows a change of a project through the text
// form, so a commit that changes a yellow time shows that line.
TEST_F(DiffCli, GitTextconvShowsTheChangedLine) {
    const std::string repo = File("repo");
    const std::string git = "git -C '" + repo + "' ";
    Shell("git init -q '" + repo + "'");
    Shell(git + "config user.email t@example.org");
    Shell(git + "config user.name t");
    test::WriteBytes(repo + "/.gitattributes", "*.NVT diff=tralcon\n");
    Shell(git + "config diff.tralcon.textconv \"'" + std::string(TRALCON_BIN_DIR) +
        "/tralcon-cli' --config '" + File("small.cfg") + "' text\"");
    test::WriteBytes(repo + "/cross.NVT", test::ReadBytes(File("old.NVT")));
    Shell(git + "add -A && " + git + "commit -qm first");
    test::WriteBytes(repo + "/cross.NVT", test::ReadBytes(File("new.NVT")));
    Shell(git + "commit -qam second");
    const std::string shown = Shell(git + "show HEAD -- cross.NVT");
    EXPECT_NE(shown.find("\n-Направление 1Т: Желтый 3 с\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n+Направление 1Т: Желтый 4 с\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Binary files"), std::string::npos) << shown;
}

} // namespace
} // namespace tralcon::cli
