#include "persistence/Config.h"
#include "TestUtil.h"
#include "model/Errors.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace tralcon {
namespace {

using test::CatalogueFromText;

std::vector<std::int32_t> Values(const TIntegerList& l) {
    return l.Values();
}

TEST(ParseHex, DigitsBothCasesAndFailures) {
    EXPECT_EQ(ParseHex(""), 0u);
    EXPECT_EQ(ParseHex("ff"), 255u);
    EXPECT_EQ(ParseHex("FF"), 255u);
    EXPECT_EQ(ParseHex("80000000"), 0x80000000u);
    EXPECT_EQ(ParseHex(" 1"), 0u);
    EXPECT_EQ(ParseHex("1 "), 0u);
    EXPECT_EQ(ParseHex("12g"), 0u);
    // 64 bits; higher digits shift out.
    EXPECT_EQ(ParseHex("123456789abcdef01"), 0x23456789abcdef01u);
}

TEST(ParseHexList, BlanksAroundCommas) {
    struct Case {
        const char* Value;
        std::vector<std::int32_t> Expected;
    } cases[] = {
        {"1,2,4,8,10,20", {1, 2, 4, 8, 0x10, 0x20}},
        {"1, 2", {1, 2}},
        {"1 ,2", {0, 2}},
        {"1,x,4", {1, 0, 4}},
        {",4", {0, 4}},
        {"4,", {4}},
        {"1,1", {1, 1}},
        {"FFFFFFFF", {-1}},
        {" 7 ", {7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Values(ParseHexList(c.Value)), c.Expected) << c.Value;
}

TEST(LoadConfiguration, PresenceSwitchesCountEvenWithValueZero) {
    auto on = CatalogueFromText("[General]\nMultiCascade=0\nUseYearPlan=\nUseCollisions=1\n"
                                "[Model#0]\nID=1\nCaption=A\nRedOrder=1\n");
    EXPECT_TRUE(on->MultiCascade);
    EXPECT_TRUE(on->UseYearPlan);
    EXPECT_TRUE(on->UseCollisions);
    auto off = CatalogueFromText("[General]\n[Model#0]\nID=1\nCaption=A\nRedOrder=1\n");
    EXPECT_FALSE(off->MultiCascade);
    EXPECT_FALSE(off->UseYearPlan);
    EXPECT_FALSE(off->UseCollisions);
    EXPECT_EQ(off->YBTime, 1);
    EXPECT_EQ(off->AllRedTime, 3);
}

TEST(LoadConfiguration, ByteValuesWrapAndZeroAllRedKeepsDefault) {
    auto c = CatalogueFromText("[General]\nYBTime=258\nAllRedTime=5\n"
                               "[Model#0]\nID=1\nCaption=A\nRedOrder=1\nControllerID=$104\n");
    EXPECT_EQ(c->YBTime, 2);
    EXPECT_EQ(c->AllRedTime, 5);
    EXPECT_EQ(c->ModelList[0]->ControllerID, 4);
    auto z =
        CatalogueFromText("[General]\nAllRedTime=256\n[Model#0]\nID=1\nCaption=A\nRedOrder=1\n");
    EXPECT_EQ(z->AllRedTime, 3);
}

TEST(LoadConfiguration, SectionsZeroTo255AreReadAnd256IsNot) {
    auto c = CatalogueFromText("[Model#256]\nID=3\nCaption=C\nRedOrder=1\n"
                               "[Model#255]\nID=2\nCaption=B\nRedOrder=1\n"
                               "[Model#7]\nID=9\nCaption=G\nRedOrder=1\n"
                               "[Model#0]\nID=1\nCaption=A\nRedOrder=1\n");
    ASSERT_EQ(c->ModelList.Count(), 3);
    // File order does not matter: section numbers do.
    EXPECT_EQ(c->ModelList[0]->ID, 1);
    EXPECT_EQ(c->ModelList[1]->ID, 9);
    EXPECT_EQ(c->ModelList[2]->ID, 2);
    // Only the number as written plainly names a model; the first of two
    // sections of one name counts.
    auto d = CatalogueFromText("[Model#07]\nID=7\nCaption=Z\nRedOrder=1\n"
                               "[Model#+1]\nID=8\nCaption=P\nRedOrder=1\n"
                               "[Model# 2]\nID=6\nCaption=S\nRedOrder=1\n"
                               "[Model#]\nID=5\nCaption=E\nRedOrder=1\n"
                               "[MODEL#12]\nID=12\nCaption=U\nRedOrder=1\n"
                               "[Model#12]\nID=13\nCaption=V\nRedOrder=1\n"
                               "[Model#3]\nID=3\nCaption=T\nRedOrder=1\n");
    ASSERT_EQ(d->ModelList.Count(), 2);
    EXPECT_EQ(d->ModelList[0]->ID, 3);
    EXPECT_EQ(d->ModelList[1]->ID, 12);
}

TEST(LoadConfiguration, SectionTakenOnlyWithIdCaptionAndAnOrderKey) {
    auto c = CatalogueFromText("[Model#0]\nCaption=NoID\nRedOrder=1\n"
                               "[Model#1]\nID=1\nRedOrder=1\n" // no Caption
                               "[Model#2]\nID=2\nCaption=NoOrder\nPowerMask=1\n"
                               "[Model#3]\nID=3\nCaption=\nYellowOrder=\n" // empty values
                               "[model#4]\nid=4\ncaption=Lower\nuniversalorder=1,2\n");
    ASSERT_EQ(c->ModelList.Count(), 2);
    EXPECT_EQ(c->ModelList[0]->ID, 3);
    EXPECT_EQ(c->ModelList[0]->Caption, "");
    EXPECT_EQ(c->ModelList[0]->ModelOutputCount(), 0);
    EXPECT_EQ(c->ModelList[1]->Caption, "Lower");
    EXPECT_EQ(c->ModelList[1]->ModelOutputCount(), 2);
}

TEST(LoadConfiguration, DefaultsForMalformedNumbers) {
    auto c = CatalogueFromText("[Model#0]\nID=abc\nCaption=Модель\nControllerID=\n"
                               "GreenOrder=10, 20\nPowerMask=1F\n");
    const TModel* m = c->ModelList[0];
    EXPECT_EQ(m->ID, -1);
    EXPECT_EQ(m->ControllerID, 3);
    EXPECT_EQ(m->Caption, "Модель");
    EXPECT_EQ(m->PowerMask, 0x1Fu);
    ASSERT_EQ(m->ModelOutputCount(), 2);
    EXPECT_EQ(m->ModelOutputAt(0)->Flags, 2 | 8);
    EXPECT_EQ(m->ModelOutputAt(1)->Flags, 2);
}

TEST(LoadConfiguration, DefaultTimesByKindAndTheirErrors) {
    const std::string model = "[Model#0]\nID=1\nCaption=М\nRedOrder=1\n";
    auto c = CatalogueFromText(model + "[Defaults]\nKind0=6, 3,0,2,0\nKind9=255,0,3,0,0\n");
    EXPECT_EQ(c->TrendDefaults[0], (TStartTimes{6, 3, 0, 2, 0}));
    EXPECT_EQ(c->TrendDefaults[9], (TStartTimes{255, 0, 3, 0, 0}));
    EXPECT_EQ(c->TrendDefaults[1], TStartTimes{}); // not given: the model's zeros
    for (const char* bad : {"6,3,0,2", "6,3,0,2,0,1", "6,3,x,2,0", "6,3,256,2,0", "6,,0,2,0",
                            "-1,3,0,2,0", "", "1000,0,0,0,0"}) {
        try {
            CatalogueFromText(model + "[Defaults]\nKind0=" + bad + "\n");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EUserError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Файл NVT-3.cfg имеет неправильный формат\r\nили поврежден\r\n"
                      "(раздел Defaults, Kind0=" +
                          std::string(bad) + ": нужны пять чисел от 0 до 255)");
        }
    }
}

TEST(LoadConfiguration, IntergreenParametersWithDefaultsForWhatIsMissingOrOutOfRange) {
    const std::string model = "[Model#0]\nID=1\nCaption=М\nRedOrder=1\n";
    const TIntergreenParams defaults;
    auto none = CatalogueFromText(model);
    EXPECT_EQ(none->Intergreen.Method, TIntergreenMethod::Russian);
    EXPECT_EQ(none->Intergreen.SpeedKmh, defaults.SpeedKmh);
    EXPECT_DOUBLE_EQ(none->Intergreen.Deceleration, 3.1);

    auto c = CatalogueFromText(model + "[Intergreen]\nMethod=ite\nSpeed0=50\nSpeed1=4,5\n"
                                       "Length4=abc\nLength0=61\nDeceleration=2.5\n"
                                       "ReactionTime=-1\nGrade=0,03\n");
    const TIntergreenParams& p = c->Intergreen;
    EXPECT_EQ(p.Method, TIntergreenMethod::Ite);
    EXPECT_DOUBLE_EQ(p.SpeedKmh[0], 50);
    EXPECT_DOUBLE_EQ(p.SpeedKmh[1], 4.5);                            // a decimal comma is read too
    EXPECT_DOUBLE_EQ(p.VehicleLength[4], defaults.VehicleLength[4]); // not a number
    EXPECT_DOUBLE_EQ(p.VehicleLength[0], defaults.VehicleLength[0]); // beyond 60 m
    EXPECT_DOUBLE_EQ(p.Deceleration, 2.5);
    EXPECT_DOUBLE_EQ(p.ReactionTime, defaults.ReactionTime);
    EXPECT_DOUBLE_EQ(p.Grade, 0.03);
}

TEST(LoadConfiguration, NoUsableSectionGivesFormatMessage) {
    for (const char* text : {"", "[General]\nMultiCascade=1\n", "[Model#0]\nID=1\nRedOrder=1\n"}) {
        try {
            CatalogueFromText(text);
            FAIL() << "accepted: " << text;
        } catch (const EUserError& e) {
            EXPECT_STREQ(e.what(), "Файл NVT-3.cfg имеет неправильный формат\r\nили поврежден");
        }
    }
}

TEST(LoadConfiguration, MissingFileGivesNotFoundWithBareName) {
    test::TempDir dir;
    try {
        LoadConfiguration(dir.File("NVT-3.cfg"));
        FAIL();
    } catch (const EUserError& e) {
        EXPECT_STREQ(e.what(), "Файл NVT-3.cfg не найден");
    }
}

TEST(LoadConfiguration, GarbageAndHugeLinesGiveTheMessageNotACrash) {
    test::TempDir dir;
    std::mt19937 rng(42);
    std::string garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(rng());
    std::string huge = "[Model#0]\nID=1\nCaption=" + std::string(100000, 'A') + "\nRedOrder=1,2\n";
    for (const std::string& bytes : {garbage, std::string(100000, '[')}) {
        test::WriteBytes(dir.File("NVT-3.cfg"), bytes);
        EXPECT_THROW(LoadConfiguration(dir.File("NVT-3.cfg")), EUserError);
    }
    test::WriteBytes(dir.File("NVT-3.cfg"), huge);
    auto c = LoadConfiguration(dir.File("NVT-3.cfg"));
    EXPECT_EQ(c->ModelList[0]->Caption.size(), 100000u);
    EXPECT_EQ(c->ModelList[0]->ModelOutputCount(), 2);
}

// n hexadecimal outputs, "1,2,...".
std::string Outputs(int n) {
    std::string list;
    for (int i = 1; i <= n; ++i)
        list += (i > 1 ? "," : "") + std::to_string(i);
    return list;
}

// A project file keeps an output's index within its controller in one byte,
// 255 meaning none: a model of more than 255 outputs is refused, naming its
// section, before a single output is made.
TEST(LoadConfiguration, ModelWithMoreOutputsThanAControllerCanHaveIsRefused) {
    const std::string refused = "Файл NVT-3.cfg имеет неправильный формат\r\nили поврежден\r\n";
    struct Case {
        const char* What;
        std::string Text;
        int Outputs;        // of the last model when accepted
        std::string Detail; // the refusal's last line, empty when accepted
    } cases[] = {
        {"255 over the four lists",
         "[Model#4]\nID=1\nCaption=A\nRedOrder=" + Outputs(100) + "\nYellowOrder=" + Outputs(55) +
             "\nGreenOrder=" + Outputs(50) + "\nUniversalOrder=" + Outputs(50) + "\n",
         255, ""},
        {"256 over the four lists",
         "[Model#4]\nID=1\nCaption=A\nRedOrder=" + Outputs(100) + "\nYellowOrder=" + Outputs(56) +
             "\nGreenOrder=" + Outputs(50) + "\nUniversalOrder=" + Outputs(50) + "\n",
         0, "(раздел Model#4: 256 выходов, а у контроллера их не больше 255)"},
        // A comma at the end adds no output, one before it an output 0.
        {"255 and a comma at the end",
         "[Model#0]\nID=1\nCaption=A\nRedOrder=" + Outputs(255) + ",\n", 255, ""},
        {"255 and an empty one first",
         "[Model#0]\nID=1\nCaption=A\nRedOrder=," + Outputs(255) + "\n", 0,
         "(раздел Model#0: 256 выходов, а у контроллера их не больше 255)"},
        {"the second model is over",
         "[Model#0]\nID=1\nCaption=A\nRedOrder=1\n[Model#9]\nID=2\nCaption=B\nGreenOrder=" +
             Outputs(300) + "\n",
         0, "(раздел Model#9: 300 выходов, а у контроллера их не больше 255)"},
        {"a million outputs", "[Model#0]\nID=1\nCaption=A\nRedOrder=" + Outputs(1000000) + "\n", 0,
         "(раздел Model#0: 1000000 выходов, а у контроллера их не больше 255)"},
        {"a million commas",
         "[Model#0]\nID=1\nCaption=A\nUniversalOrder=" + std::string(1000000, ',') + "1\n", 0,
         "(раздел Model#0: 1000001 выходов, а у контроллера их не больше 255)"},
        // A section that is not a model is not counted.
        {"a million in a section without ID",
         "[Model#0]\nCaption=A\nRedOrder=" + Outputs(1000000) +
             "\n[Model#1]\nID=1\nCaption=B\nRedOrder=1\n",
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Detail.empty()) {
            auto config = CatalogueFromText(c.Text);
            EXPECT_EQ(config->ModelList[config->ModelList.Count() - 1]->ModelOutputCount(),
                      c.Outputs);
            continue;
        }
        try {
            CatalogueFromText(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EUserError& e) {
            EXPECT_EQ(std::string(e.what()), refused + c.Detail);
        }
    }
}

TEST(LoadConfiguration, BundledCatalogueIsUsable) {
    auto c = LoadConfiguration(std::string(TRALCON_BIN_DIR) + "/NVT-3.cfg");
    ASSERT_GE(c->ModelList.Count(), 3);
    EXPECT_TRUE(c->MultiCascade && c->UseYearPlan && c->UseCollisions);
    // The bundled intergreen section says what the defaults in code say.
    const TIntergreenParams defaults;
    EXPECT_EQ(c->Intergreen.Method, defaults.Method);
    EXPECT_EQ(c->Intergreen.SpeedKmh, defaults.SpeedKmh);
    EXPECT_EQ(c->Intergreen.VehicleLength, defaults.VehicleLength);
    EXPECT_DOUBLE_EQ(c->Intergreen.Deceleration, defaults.Deceleration);
    std::set<std::int32_t> ids;
    for (const TModel* m : c->ModelList) {
        ids.insert(m->ID);
        // Every output is one distinct bit of the 32-bit output word.
        std::uint32_t seen = 0;
        for (const TModelOutput* o : m->Outputs) {
            EXPECT_EQ(o->Mask & (o->Mask - 1), 0u) << m->Caption;
            EXPECT_EQ(seen & o->Mask, 0u) << m->Caption;
            seen |= o->Mask;
        }
        EXPECT_NE(m->Caption.find("НВТ"), std::string::npos);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(c->ModelList.Count()));
}

TEST(RecentFiles, NewestGetsHighestKeyAndOldKeysStay) {
    test::TempDir dir;
    const std::string ini = dir.File("NVT-3.ini");
    test::WriteBytes(ini, "[Programmator]\r\nBaud=10417\r\n");
    std::string error;
    ASSERT_TRUE(SaveRecentFiles(ini, {"/p/e", "/p/d", "/p/c", "/p/b", "/p/a"}, &error)) << error;
    ASSERT_TRUE(SaveRecentFiles(ini, {"/p/z", "/p/y", "/p/x"}, &error)) << error;
    TIniFile back;
    ASSERT_TRUE(back.Load(ini, &error));
    EXPECT_EQ(back.ReadString("Recent", "3", ""), "/p/z");
    EXPECT_EQ(back.ReadString("Recent", "1", ""), "/p/x");
    EXPECT_EQ(back.ReadString("Recent", "4", ""), "/p/d");
    EXPECT_EQ(back.ReadString("Recent", "5", ""), "/p/e");
    EXPECT_EQ(back.ReadString("Programmator", "Baud", ""), "10417");

    // Read back oldest first; missing files are dropped.
    auto exists = [](const std::string& p) { return p != "/p/y"; };
    EXPECT_EQ(LoadRecentFiles(ini, exists),
              (std::vector<std::string>{"/p/x", "/p/z", "/p/d", "/p/e"}));
}

TEST(RecentFiles, MissingFileOrSectionGivesNone) {
    test::TempDir dir;
    auto any = [](const std::string&) { return true; };
    EXPECT_TRUE(LoadRecentFiles(dir.File("none.ini"), any).empty());
    test::WriteBytes(dir.File("a.ini"), "[Other]\n1=/x\n");
    EXPECT_TRUE(LoadRecentFiles(dir.File("a.ini"), any).empty());
}

TEST(RecentFiles, UnwritableSettingsFailWithAReason) {
    std::string error;
    EXPECT_FALSE(SaveRecentFiles("/proc/tralcon/NVT-3.ini", {"/a"}, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace tralcon
