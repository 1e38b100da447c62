// Names made to break out of the formats the program writes: a line break
// that would add lines to the help project (and so pack any readable file
// into the passport), markup and quotes for the pages, the data script, the
// SUMO files and the diagram's SVG, control characters that are no XML.
// Every exporter keeps such a name inside its own field.

#include "TestUtil.h"
#include "diagram/TimingDiagram.h"
#include "model/Project.h"
#include "passport/DataScript.h"
#include "passport/PassportBuilder.h"
#include "persistence/ByteStream.h"
#include "persistence/ProjExp.h"
#include "platform/Cp1251.h"
#include "sumo/SumoExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tralcon::test {
namespace {

const char* const kCrafted[] = {
    "Перекресток\r\n[FILES]\r\n/etc/passwd",
    "<script>alert(1)</script> & \"q\" 'a'",
    "back\\slash\x01\x7F\ttab",
    "]]> --> <!-- \x1B[31m",
};

bool HasControlCharacters(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

int Lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

bool WellFormedXml(const std::string& path) {
    return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

struct CraftedNames : ::testing::Test {
    std::unique_ptr<TConfiguration> Config =
        LoadConfiguration(std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg");
    TLoadedProject Loaded =
        LoadProject(std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT", *Config);
    TProject& P() { return *Loaded.Project; }
    TempDir Dir;

    void Name(const std::string& name) {
        P().SetProjectName(name);
        P().CycleAt(0)->SetName(name);
    }
};

TEST_F(CraftedNames, NamesKeepNoControlCharacters) {
    for (const char* name : kCrafted) {
        Name(name);
        EXPECT_FALSE(HasControlCharacters(P().ProjectName())) << name;
        EXPECT_FALSE(HasControlCharacters(P().CycleAt(0)->Name())) << name;
    }
    Name("Перекресток\r\n[FILES]");
    EXPECT_EQ(P().ProjectName(), "Перекресток[FILES]");
}

// The help project's title is one line, whatever the name holds.
TEST_F(CraftedNames, HelpProjectTitleStaysOneLine) {
    const std::string tmpl = "[OPTIONS]\r\nTitle=\r\n[FILES]\r\n[INFOTYPES]\r\n";
    const std::string plain = HelpProjectText(tmpl, Dir.Path(), "OUT", "T", {"G"});
    for (const char* name : kCrafted) {
        const std::string text = HelpProjectText(tmpl, Dir.Path(), "OUT", ToCp1251(name), {"G"});
        EXPECT_EQ(Lines(text), Lines(plain)) << name;
        EXPECT_EQ(text.find("\r\n/etc/passwd\r\n"), std::string::npos) << name;
        EXPECT_NE(text.find("\r\n[FILES]\r\nG\r\n[INFOTYPES]\r\n"), std::string::npos) << name;
    }
}

// The data script keeps one statement a line and every name inside its
// quotes.
TEST_F(CraftedNames, DataScriptKeepsNamesInTheirLiterals) {
    const TLocalDateTime now{2024, 1, 2, 3, 4, 5};
    Name("plain");
    const std::string plain = DataScriptText(P(), now);
    for (const char* name : kCrafted) {
        Name(name);
        const std::string script = DataScriptText(P(), now);
        EXPECT_EQ(Lines(script), Lines(plain)) << name;
        const std::size_t at = script.find("Description = '");
        ASSERT_NE(at, std::string::npos);
        const std::string line = script.substr(at, script.find('\n', at) - at);
        // Ends in its own closing quote: nothing escaped the literal.
        EXPECT_EQ(line.substr(line.size() - 3), "';\r") << line;
        std::size_t quotes = 0;
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '\'' && (i == 0 || line[i - 1] != '\\'))
                ++quotes;
        EXPECT_EQ(quotes, 2u) << line;
    }
}

// The SUMO additional file and the diagram's SVG are well-formed XML.
TEST_F(CraftedNames, SumoAndSvgStayWellFormed) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    int i = 0;
    for (const char* name : kCrafted) {
        SCOPED_TRACE(name);
        Name(name);
        const std::string add = Dir.File("p" + std::to_string(i) + ".add.xml");
        WriteBytes(add, SumoAdditional(P()));
        EXPECT_TRUE(WellFormedXml(add));
        const std::string svg = Dir.File("d" + std::to_string(i) + ".svg");
        std::string error;
        ASSERT_TRUE(SaveTimingDiagram(P(), 0, svg, &error)) << error;
        EXPECT_TRUE(WellFormedXml(svg));
        ++i;
    }
}

// A crafted project file with control characters in its name opens with
// the name on one line, as its blanks are trimmed, and saves again to the
// same bytes the next time (a blank before a dropped character once stayed
// at the end until the second reading).
TEST_F(CraftedNames, ReaderDropsControlCharactersFromNames) {
    struct Case {
        const char* Written;
        const char* Read;
    } cases[] = {
        {"A\r\nB", "Перекресток AB"},
        {"AA \x01", "Перекресток AA"},
        {"\x01 AA", "Перекресток  AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Read);
        Name("Перекресток AAAA");
        std::vector<std::uint8_t> bytes = SaveProjectToBytes(P(), *Loaded.Scheme);
        const std::string marker = "AAAA";
        auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        ASSERT_NE(at, bytes.end());
        const std::string crafted = c.Written;
        std::copy(crafted.begin(), crafted.end(), at);
        const std::uint16_t crc = Crc16Kermit(bytes.data(), bytes.size() - 2);
        bytes[bytes.size() - 2] = std::uint8_t(crc & 0xFF);
        bytes[bytes.size() - 1] = std::uint8_t(crc >> 8);
        TLoadedProject read =
            LoadProjectFromBytes(bytes.data(), bytes.size(), *Config, "crafted.NVT");
        EXPECT_EQ(read.Project->ProjectName(), c.Read);
        const std::vector<std::uint8_t> once = SaveProjectToBytes(*read.Project, *read.Scheme);
        TLoadedProject again =
            LoadProjectFromBytes(once.data(), once.size(), *Config, "crafted.NVT");
        EXPECT_EQ(again.Project->ProjectName(), c.Read);
        EXPECT_EQ(SaveProjectToBytes(*again.Project, *again.Scheme), once);
    }
}

} // namespace
} // namespace tralcon::test
