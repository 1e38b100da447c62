// The passport says what the program runs: its pages are printed to PDF as
// the engineer hands them on, their text read back with pdftotext, and every
// figure compared with the same figure worked out here from the model's
// computed sequence (the timeline of what each signal shows in each step)
// and its settings: the durations of each signal's closing and opening
// states, each phase's minimum time, each cycle's time and its call
// sequence, the all-red time and the options.

#include "viewer/ChmViewer.h"

#include "RandomProject.h"
#include "TestUtil.h"
#include "model/Project.h"
#include "model/Timeline.h"
#include "passport/PassportBuilder.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace tralcon {
namespace {

bool HaveTools() {
    return std::system(
               "command -v chmcmd >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

// The passport's text as pdftotext lays it out; with a scheme, its sheet of
// intergreen times too.
std::string PassportText(const TProject& project, const test::TempDir& dir,
                         const TSchemeDocument* scheme = nullptr) {
    TPassportOptions o;
    if (scheme != nullptr)
        o.Intergreen = PassportIntergreen(project, *scheme);
    o.TemplateDir = PassportTemplateDir(TRALCON_BIN_DIR);
    o.TempDir = dir.Path();
    o.Now = [] { return TLocalDateTime{2024, 3, 7, 9, 5, 4}; };
    const std::string chm = dir.File("p.chm"), pdf = dir.File("p.pdf");
    BuildPassport(project, chm, {}, o);
    std::string error;
    if (!PrintChmToPdf(chm, "index.htm", pdf, &error))
        throw std::runtime_error(error);
    const std::string txt = dir.File("p.txt");
    if (std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0)
        throw std::runtime_error("pdftotext failed");
    return test::ReadBytes(txt);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // pdftotext begins each page with a form feed.
        line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string t; in >> t;)
        tokens.push_back(t);
    return tokens;
}

const std::string kDash = "\xE2\x80\x94"; // "—"

// The five duration columns of each signal row in the directions sheet:
// the first five tokens after the name that are a number or a dash (the
// outputs carry a letter, the kind is words). -1 for a dash.
std::map<std::string, std::vector<int>> DirectionFigures(const std::vector<std::string>& lines,
                                                         const TProject& p) {
    std::map<std::string, std::vector<int>> out;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.rfind("Направления", 0) == 0)
            inside = true;
        else if (line.rfind("Матрица конфликтов", 0) == 0)
            inside = false;
        if (!inside)
            continue;
        const std::vector<std::string> t = Tokens(line);
        if (t.empty())
            continue;
        for (int row = 0; row < p.TrendCount(); ++row) {
            if (t[0] != p.TrendName(row))
                continue;
            std::vector<int> figures;
            for (std::size_t i = 1; i < t.size() && figures.size() < 5; ++i) {
                if (t[i] == kDash)
                    figures.push_back(-1);
                else if (t[i].find_first_not_of("0123456789") == std::string::npos)
                    figures.push_back(std::stoi(t[i]));
            }
            out[t[0]] = figures;
        }
    }
    return out;
}

// What the timeline shows of each state: the longest run of steps in which
// the row shows it, over the minimum-time sequence and every cycle.
int ObservedDuration(const TProject& p, int row, TSignalState state) {
    int longest = 0;
    for (int c = -1; c < p.CycleList().Count(); ++c) {
        const TTimeline line = BuildTimeline(p, c);
        for (const auto* section : {&line.Working, &line.Calls}) {
            int run = 0;
            for (const TTimelineStep& step : *section) {
                run = step.Signals[std::size_t(row)] == state ? run + step.Duration : 0;
                longest = std::max(longest, run);
            }
        }
    }
    return longest;
}

struct TCycleSums {
    int Total = 0, Transitions = 0, Calls = 0;
};

// A cycle's time from its phases' durations and their transitions, and the
// call sequence from the entry transition and the call phases.
TCycleSums CycleSums(const TProject& p, int cycle) {
    TCycleSums s;
    for (const TPhase* phase : p.PhaseList()) {
        s.Total += p.PhaseCycleTime(phase, cycle) + phase->TransitionLength();
        s.Transitions += phase->TransitionLength();
    }
    if (p.CallPhasesEnabled()) {
        const auto& calls = p.CallPhaseList();
        s.Calls += calls[0]->TransitionLength(); // the entry
        for (int i = 1; i + 1 < calls.Count(); ++i)
            s.Calls += p.PhaseCycleTime(calls[i], cycle) + calls[i]->TransitionLength();
    }
    return s;
}

// Every figure the passport shows against the independent one; the list of
// disagreements, empty when the passport is true.
std::vector<std::string> Disagreements(const TProject& p, const std::string& text) {
    std::vector<std::string> bad;
    const std::vector<std::string> lines = Lines(text);

    // Durations of the closing and opening states.
    const auto figures = DirectionFigures(lines, p);
    const TSignalState states[5] = {TSignalState::GreenBlink, TSignalState::Yellow,
                                    TSignalState::LeadingRed, TSignalState::RedYellow,
                                    TSignalState::LeadingGreen};
    for (int row = 0; row < p.TrendCount(); ++row) {
        const std::string name = p.TrendName(row);
        auto it = figures.find(name);
        if (it == figures.end() || it->second.size() != 5) {
            bad.push_back(name + ": no durations in the directions sheet");
            continue;
        }
        for (int k = 0; k < 5; ++k) {
            const int observed = ObservedDuration(p, row, states[k]);
            const int shown = it->second[std::size_t(k)];
            // A state the street sees must be shown with its length; one
            // shown must be one the kind has.
            if (observed > 0 && shown != observed)
                bad.push_back(name + " state " + std::to_string(int(states[k])) + ": shown " +
                              std::to_string(shown) + ", runs " + std::to_string(observed));
            if (shown > 0 && !p.TrendAt(row)->UsesState(int(states[k])))
                bad.push_back(name + " state " + std::to_string(int(states[k])) +
                              ": shown for a kind without it");
        }
    }

    // Minimum times of the phases.
    // QRegularExpression rather than std::regex: GCC 12's <regex> does not
    // build warning-free under the sanitizer flags.
    const QRegularExpression tmin(QStringLiteral("Ф(\\d+)(?: \\(вызывная\\))?, T\\s*min (\\d+) с"));
    std::map<int, int> shownMin;
    for (const std::string& line : lines)
        for (auto it = tmin.globalMatch(QString::fromStdString(line)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            shownMin[m.captured(1).toInt() - 1] = m.captured(2).toInt();
        }
    for (int i = 0; i < p.PhaseCount(); ++i) {
        auto it = shownMin.find(i);
        if (it == shownMin.end() || it->second != p.PhaseAt(i)->MinTime())
            bad.push_back("Ф" + std::to_string(i + 1) + ": Tmin not shown as " +
                          std::to_string(p.PhaseAt(i)->MinTime()));
    }

    // Cycle times and call sequences.
    const QRegularExpression cycle(
        QStringLiteral("Цикл (\\d+): время цикла (\\d+) с \\(фазы (\\d+) с, промтакты "
                       "(\\d+) с\\)(?:; вызывная последовательность (\\d+) с)?"));
    std::map<int, QRegularExpressionMatch> shownCycles;
    for (const std::string& line : lines) {
        const QRegularExpressionMatch m = cycle.match(QString::fromStdString(line));
        if (m.hasMatch())
            shownCycles[m.captured(1).toInt() - 1] = m;
    }
    for (int c = 0; c < p.CycleList().Count(); ++c) {
        const TCycleSums sums = CycleSums(p, c);
        auto it = shownCycles.find(c);
        if (it == shownCycles.end()) {
            bad.push_back("cycle " + std::to_string(c + 1) + ": no cycle time shown");
            continue;
        }
        const QRegularExpressionMatch& m = it->second;
        const std::string shown = m.captured(0).toStdString();
        if (m.captured(2).toInt() != sums.Total || m.captured(4).toInt() != sums.Transitions ||
            m.captured(3).toInt() != sums.Total - sums.Transitions)
            bad.push_back("cycle " + std::to_string(c + 1) + ": shown " + shown + ", runs " +
                          std::to_string(sums.Total) + " s with " +
                          std::to_string(sums.Transitions) + " s of transitions");
        const bool callShown = m.capturedStart(5) >= 0;
        if (p.CallPhasesEnabled() != callShown ||
            (callShown && m.captured(5).toInt() != sums.Calls))
            bad.push_back("cycle " + std::to_string(c + 1) + ": call sequence " + shown +
                          ", runs " + std::to_string(sums.Calls));
    }

    // The all-red time and the options.
    if (text.find("Время «Все красные»: " + std::to_string(p.AllRedTime()) + " с.") ==
        std::string::npos)
        bad.push_back("the all-red time is not shown as " + std::to_string(p.AllRedTime()));
    const bool quick = p.ProjectOptions() & 2;
    const QRegularExpression quickShown(QStringLiteral("Быстрый запуск[^\\n]*\\s") +
                                        (quick ? QStringLiteral("да") : QStringLiteral("нет")));
    if (!quickShown.match(QString::fromStdString(text)).hasMatch())
        bad.push_back("the quick start is not shown as " + std::string(quick ? "on" : "off"));
    return bad;
}

class PassportFigures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTools())
            GTEST_SKIP() << "chmcmd (fp-utils) or pdftotext (poppler-utils) is not installed";
    }
    test::TempDir Dir;
};

TEST_F(PassportFigures, TheSampleSaysWhatTheProgramRuns) {
    const std::string source = TRALCON_SOURCE_DIR;
    auto config = LoadConfiguration(source + "/data/NVT-3.cfg");
    TLoadedProject loaded = LoadProject(source + "/data/examples/Sample.NVT", *config);
    const std::string text = PassportText(*loaded.Project, Dir);
    const std::vector<std::string> bad = Disagreements(*loaded.Project, text);
    for (const std::string& b : bad)
        ADD_FAILURE() << b;
    // 1Т blinks green for 3 s before its yellow (it starts 6 s before the
    // end of its transition): the figure a reader of the old pages got wrong.
    const auto figures = DirectionFigures(Lines(text), *loaded.Project);
    ASSERT_TRUE(figures.count("1Т"));
    EXPECT_EQ(figures.at("1Т")[0], 3);
    EXPECT_EQ(figures.at("1Т")[1], 3);
}

// The scaled sample's sheet of intergreen times against figures worked by
// hand from its drawing: 1Т runs straight down x = 88 from y = 8 and 2Т
// straight across y = 118, so they meet 110 points along 1Т, 25.7 m at 14 m
// for 60 points; 40 / (7.2 * 3.1) + 3.6 * (25.67 + 6) / 40 = 4.64 s, so 5.
// The program gives 3 s: 1Т's yellow, the last 3 s of the transition from
// phase 1, before 2Т opens with phase 2. The check's sheet says the same.
TEST_F(PassportFigures, TheIntergreenSheetMatchesTheDrawing) {
    const std::string source = TRALCON_SOURCE_DIR;
    auto config = LoadConfiguration(source + "/data/NVT-3.cfg");
    TLoadedProject loaded = LoadProject(source + "/data/examples/Sample-scale.NVT", *config);
    ASSERT_TRUE(loaded.Scheme->HasScale());
    const std::string text = PassportText(*loaded.Project, Dir, loaded.Scheme.get());
    const std::vector<std::string> lines = Lines(text);
    // A line of the sheet wraps its cells onto the lines below it: each
    // column's words keep their order among the row's words.
    std::set<std::string> names;
    for (int i = 0; i < loaded.Project->TrendCount(); ++i)
        names.insert(loaded.Project->TrendName(i));
    auto row = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> words;
        bool inside = false;
        for (const std::string& line : lines) {
            const std::vector<std::string> t = Tokens(line);
            const bool starts = t.size() >= 2 && names.count(t[0]) && names.count(t[1]);
            if (starts)
                inside = t[0] == from && t[1] == to;
            else if (t.empty())
                inside = false;
            if (inside)
                words.insert(words.end(), t.begin(), t.end());
        }
        return words;
    };
    auto holds = [](const std::vector<std::string>& words, const std::string& cell) {
        std::size_t at = 0;
        for (const std::string& w : Tokens(cell)) {
            while (at < words.size() && words[at] != w)
                ++at;
            if (at++ >= words.size())
                return false;
        }
        return true;
    };
    const std::vector<std::string> t12 = row("1Т", "2Т");
    EXPECT_TRUE(holds(t12, "1Т 2Т 3 (фаза 1 → фаза 2)")) << text;
    EXPECT_TRUE(holds(t12, "5 до точки конфликта 25.7 м, у встречного 18.7 м, скорость 40 км/ч, "
                           "длина ТС 6.0 м: 4.64 с"))
        << text;
    // A walker on 5Пм, 12.1 m (52 points) at 5 km/h: 8.74 s, so 9.
    const std::vector<std::string> p2 = row("5Пм", "2Т");
    EXPECT_TRUE(holds(p2, "5Пм 2Т 0 (фаза 1 → фаза 2)")) << text;
    EXPECT_TRUE(holds(p2, "9 до точки конфликта 12.1 м, у встречного 12.1 м, скорость 5 км/ч, "
                          "пешком: 8.74 с"))
        << text;
    const QString all = QString::fromStdString(text).simplified();
    EXPECT_TRUE(all.contains(QStringLiteral("Масштаб схемы: 0.23 м в точке"))) << text;
    EXPECT_TRUE(all.contains(QStringLiteral("промежуточное время 1Т → 2Т: 3 с (фаза 1 → фаза 2), "
                                            "нужно не меньше 5 с (по схеме: до точки конфликта "
                                            "25.7 м, скорость 40 км/ч)")))
        << text;
}

TEST_F(PassportFigures, GeneratedProjectsSayWhatTheyRun) {
    auto config = test::CatalogueFromText(test::kRandomCatalogue);
    for (unsigned seed : {3u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        TProject project(*config);
        TSchemeDocument scheme;
        test::RandomProjectBuilder(project, scheme, seed).Build();
        test::TempDir dir;
        const std::vector<std::string> bad = Disagreements(project, PassportText(project, dir));
        for (const std::string& b : bad)
            ADD_FAILURE() << b;
    }
}

} // namespace
} // namespace tralcon
