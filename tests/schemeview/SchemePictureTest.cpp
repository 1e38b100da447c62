// The scheme drawn by Qt: the passport's pictures, the golden picture of a
// phase of the sample, and background pictures from files, good and bad.

#include "TestUtil.h"
#include "cli/Cli.h"
#include "diagram/TimingDiagram.h"
#include "model/Project.h"
#include "persistence/Config.h"
#include "persistence/ProjExp.h"
#include "scheme/SchemeGif.h"
#include "scheme/SchemeScene.h"
#include "schemeview/BackgroundPicture.h"
#include "schemeview/PaperPicture.h"
#include "schemeview/QtCanvas.h"
#include "schemeview/SchemeImages.h"
#include "schemeview/SchemeRender.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <sstream>
#include <tuple>

using namespace tralcon;

namespace {

class SchemePicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureGuiApplication(); }
    void SetUp() override {
        Config = LoadConfiguration(std::string(TRALCON_SOURCE_DIR) + "/data/NVT-3.cfg");
        Sample =
            LoadProject(std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT", *Config);
    }
    std::unique_ptr<TConfiguration> Config;
    TLoadedProject Sample;
};

QImage Decoded(const std::string& gif) {
    std::optional<QImage> image = GifToImage(gif);
    return image ? *image : QImage();
}

std::string Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Pixels that differ outside the boxes of the labels on show: the labels'
// text is drawn in the desktop's font, everything else is the program's.
int DifferencesOutsideLabels(const QImage& a, const QImage& b, const TSchemeDocument& scheme) {
    std::vector<QRect> labels;
    for (int i = 0; i < scheme.Count(); ++i)
        if (const auto* l = dynamic_cast<const TvxTrendLabel*>(scheme.Items(i)); l && l->Visible())
            labels.push_back(QRect(l->Rect().Left - 1, l->Rect().Top - 1, 60, 24));
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool inLabel = false;
            for (const QRect& r : labels)
                inLabel = inLabel || r.contains(x, y);
            if (!inLabel && a.pixel(x, y) != b.pixel(x, y))
                ++n;
        }
    return n;
}

// Where a row's trajectories lie: drawn in white on black, width wide
// (arrow heads at their own size).
QImage RowMask(const TSchemeDocument& scheme, int row, int width) {
    QImage mask(kSchemeSide, kSchemeSide, QImage::Format_RGB32);
    mask.fill(Qt::black);
    TQtCanvas canvas(mask, SchemeFont());
    for (const TvxSchemeObject* o : scheme.RowObjects(row))
        if (const auto* a = dynamic_cast<const TvxArrow*>(o)) {
            TvxArrowPoints copy;
            copy.Assign(a->Points());
            copy.SetPenWidth(width);
            copy.DrawLines(canvas, TColor::Rgb(255, 255, 255), 0, 0);
        }
    return mask;
}

bool On(const QImage& mask, int x, int y) {
    return mask.pixel(x, y) == qRgb(255, 255, 255);
}

bool HasTrajectory(const TSchemeDocument& scheme, int row) {
    for (const TvxSchemeObject* o : scheme.RowObjects(row))
        if (dynamic_cast<const TvxArrow*>(o) != nullptr)
            return true;
    return false;
}

// The label chip of a row: a box of the label's size filled with the
// row's colour and its name in white or black, holding every pixel of that
// colour off the row's path. None when there is no such box.
std::optional<QRect> FindChip(const QImage& picture, const QImage& body, QRgb own, QSize size) {
    QRect off;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == own && !On(body, x, y))
                off |= QRect(x, y, 1, 1);
    if (off.isEmpty())
        return std::nullopt;
    for (int top = off.bottom() - size.height() + 1; top <= off.top(); ++top)
        for (int left = off.right() - size.width() + 1; left <= off.left(); ++left) {
            const QRect r(QPoint(left, top), size);
            if (!picture.rect().contains(r))
                continue;
            int text = 0;
            bool filled = true;
            for (int y = r.top(); y <= r.bottom() && filled; ++y)
                for (int x = r.left(); x <= r.right() && filled; ++x) {
                    const QRgb c = picture.pixel(x, y);
                    const bool ink = c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0);
                    text += ink;
                    filled = c == own || ink;
                }
            if (filled && text > 10)
                return r;
        }
    return std::nullopt;
}

// What a passport picture shows of each row, read back from its pixels:
// released rows (strong) in their own colour along their path with a label
// chip of that colour, the others only in the faint grey; each colour
// nowhere else. The plan under them is light.
void CheckPaperPicture(const QImage& picture, const TSchemeDocument& scheme,
                       const TProject& project, const std::vector<bool>& strong,
                       const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(picture.size(), QSize(kSchemeSide, kSchemeSide));
    const QRgb faint = kPaperFaint | 0xFF000000u;
    const int rows = scheme.RowCount();
    std::vector<QImage> line, body;
    for (int row = 0; row < rows; ++row) {
        line.push_back(RowMask(scheme, row, 1));
        body.push_back(RowMask(scheme, row, kPaperStrongWidth + 2));
    }
    std::vector<QRect> chips;
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE("row " + project.TrendName(row));
        const QRgb own = PaperColour(row) | 0xFF000000u;
        const QSize size =
            PaperLabelRect(project.TrendName(row), QPoint(0, 0), SchemeFont()).size();
        const std::optional<QRect> chip = FindChip(picture, body[row], own, size);
        if (strong[row] && HasTrajectory(scheme, row)) {
            EXPECT_TRUE(chip.has_value()) << "no label chip";
            if (chip)
                chips.push_back(*chip);
        } else {
            EXPECT_FALSE(chip.has_value()) << "a label for a row not drawn strongly";
        }
    }
    auto onChip = [&](int x, int y) {
        return std::any_of(chips.begin(), chips.end(),
                           [&](const QRect& r) { return r.contains(x, y); });
    };
    auto inStrongBody = [&](int x, int y, int except) {
        for (int r = 0; r < rows; ++r)
            if (r != except && strong[r] && On(body[r], x, y))
                return true;
        return false;
    };
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE("row " + project.TrendName(row));
        const QRgb own = PaperColour(row) | 0xFF000000u;
        int along = 0, ownAlong = 0, ownAnywhere = 0;
        for (int y = 0; y < kSchemeSide; ++y)
            for (int x = 0; x < kSchemeSide; ++x) {
                const QRgb c = picture.pixel(x, y);
                ownAnywhere += c == own;
                if (!On(line[row], x, y) || onChip(x, y))
                    continue;
                ++along;
                ownAlong += c == own;
                if (strong[row]) {
                    EXPECT_NE(c, faint) << x << "," << y;
                } else if (!inStrongBody(x, y, row)) {
                    EXPECT_EQ(c, faint) << x << "," << y;
                }
            }
        if (strong[row] && HasTrajectory(scheme, row)) {
            // Crossings may cover a little of the path, never most of it.
            EXPECT_GT(ownAlong * 10, along * 7) << ownAlong << " of " << along;
        } else {
            EXPECT_EQ(ownAnywhere, 0) << "the colour of a row not drawn strongly";
        }
    }
    // The faint grey only on the paths of rows not released; the plan light
    // everywhere else.
    for (int y = 0; y < kSchemeSide; ++y)
        for (int x = 0; x < kSchemeSide; ++x) {
            const QRgb c = picture.pixel(x, y);
            bool onPath = false, onFaint = false;
            for (int r = 0; r < rows; ++r) {
                onPath = onPath || On(body[r], x, y);
                onFaint = onFaint || (!strong[r] && On(body[r], x, y));
            }
            if (c == faint) {
                EXPECT_TRUE(onFaint) << x << "," << y;
            }
            if (!onPath && !onChip(x, y)) {
                EXPECT_GE(std::min({qRed(c), qGreen(c), qBlue(c)}), 190) << x << "," << y;
            }
        }
}

} // namespace

TEST_F(SchemePicture, PaperPicturesColourEachDirectionAndFadeTheOthers) {
    TSchemeDocument& s = *Sample.Scheme;
    const TProject& p = *Sample.Project;
    // Nine rows, nine colours told apart.
    std::vector<QRgb> used;
    for (int row = 0; row < s.RowCount(); ++row)
        used.push_back(PaperColour(row));
    std::sort(used.begin(), used.end());
    EXPECT_EQ(std::unique(used.begin(), used.end()), used.end());
    EXPECT_EQ(PaperColour(0), PaperColour(kPaperPaletteSize)) << "the palette repeats";

    const std::vector<bool> all(static_cast<std::size_t>(s.RowCount()), true);
    CheckPaperPicture(Decoded(WriteSchemeImage(s, p, TSchemePictureStyle::Paper)), s, p, all,
                      "scheme");
    for (int i = 0; i < p.PhaseCount(); ++i)
        CheckPaperPicture(Decoded(WritePhaseImage(s, p, i, TSchemePictureStyle::Paper)), s, p,
                          GreenRows(p, p.PhaseAt(i)), "phase " + std::to_string(i));

    // Without a plan the paper stays white; a row whose scheme has no label
    // of its own gets one beside its path all the same.
    s.ClearBackground();
    for (int row = 0; row < s.RowCount(); ++row)
        for (TvxSchemeObject* o : std::vector<TvxSchemeObject*>(s.RowObjects(row)))
            if (dynamic_cast<TvxTrendLabel*>(o) != nullptr)
                s.RemoveObject(o);
    const QImage bare = Decoded(WriteSchemeImage(s, p, TSchemePictureStyle::Paper));
    CheckPaperPicture(bare, s, p, all, "no plan, no labels");
    EXPECT_EQ(bare.pixel(0, 0), qRgb(255, 255, 255));
}

// The passport's pictures leave the scheme as the window's would: the same
// views, colours and widths, so the window shows what it showed before.
TEST_F(SchemePicture, PaperPicturesLeaveTheSchemeAsTheWindowsOnesDo) {
    TSchemeDocument& s = *Sample.Scheme;
    const TProject& p = *Sample.Project;
    auto state = [&s] {
        std::vector<std::tuple<bool, TColor, int>> v;
        for (int i = 0; i < s.Count(); ++i) {
            const auto* a = dynamic_cast<const TvxArrow*>(s.Items(i));
            v.emplace_back(s.Items(i)->Visible(), a ? a->Points().Color() : TColor(),
                           a ? a->Points().PenWidth() : 0);
        }
        return v;
    };
    for (int i = 0; i < p.PhaseCount(); ++i) {
        WritePhaseImage(s, p, i, TSchemePictureStyle::Screen);
        const auto screen = state();
        ShowTrendView(s, 0);
        WritePhaseImage(s, p, i, TSchemePictureStyle::Paper);
        EXPECT_EQ(state(), screen) << "phase " << i;
    }
    WriteSchemeImage(s, p, TSchemePictureStyle::Screen);
    const auto screen = state();
    ShowTrendView(s, 0);
    WriteSchemeImage(s, p, TSchemePictureStyle::Paper);
    EXPECT_EQ(state(), screen);
}

// The command line draws the passport's look unless asked for the window's.
TEST_F(SchemePicture, CommandLineDrawsThePassportsLookOrTheWindows) {
    const test::TempDir dir;
    const std::string nvt = std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT";
    std::ostringstream o, e;
    ASSERT_EQ(cli::RunCli({"scheme", nvt, "-o", dir.File("paper.gif")}, o, e), 0) << e.str();
    ASSERT_EQ(cli::RunCli({"scheme", nvt, "--screen", "-o", dir.File("screen.gif")}, o, e), 0)
        << e.str();
    EXPECT_EQ(test::ReadBytes(dir.File("paper.gif")),
              WriteSchemeImage(*Sample.Scheme, *Sample.Project, TSchemePictureStyle::Paper));
    EXPECT_EQ(test::ReadBytes(dir.File("screen.gif")),
              WriteSchemeImage(*Sample.Scheme, *Sample.Project, TSchemePictureStyle::Screen));
}

TEST_F(SchemePicture, PhasePictureOfTheSampleMatchesTheGoldenOne) {
    const std::string golden =
        test::ReadBytes(std::string(TRALCON_TEST_DATA) + "/scheme/sample-phase1.gif");
    ASSERT_FALSE(golden.empty());
    // Through the command line, as the passport's pictures can be checked.
    const test::TempDir dir;
    const std::string out = dir.File("phase1.gif");
    std::ostringstream o, e;
    ASSERT_EQ(cli::RunCli({"scheme", std::string(TRALCON_SOURCE_DIR) + "/data/examples/Sample.NVT",
                           "--phase", "1", "--screen", "-o", out},
                          o, e),
              0)
        << e.str();
    const std::string made = test::ReadBytes(out);
    const QImage want = Decoded(golden), got = Decoded(made);
    ASSERT_EQ(got.size(), QSize(200, 200));
    ShowPhaseView(*Sample.Scheme, GreenRows(*Sample.Project, Sample.Project->PhaseAt(1)));
    EXPECT_EQ(DifferencesOutsideLabels(want, got, *Sample.Scheme), 0);
    // The picture is the function's.
    EXPECT_EQ(WritePhaseImage(*Sample.Scheme, *Sample.Project, 1, TSchemePictureStyle::Screen),
              made);
}

TEST_F(SchemePicture, PhasePicturesShowOnlyTheirGreenDirections) {
    TSchemeDocument& s = *Sample.Scheme;
    const TProject& p = *Sample.Project;
    const QImage background = RenderSchemeBackground(s, QSize(200, 200), DefaultSchemeLook());
    for (int i = 0; i < p.PhaseCount(); ++i) {
        const QImage picture = Decoded(WritePhaseImage(s, p, i, TSchemePictureStyle::Screen));
        ASSERT_EQ(picture.size(), QSize(200, 200));
        const std::vector<bool> green = GreenRows(p, p.PhaseAt(i));
        for (int row = 0; row < s.RowCount(); ++row)
            for (const TvxSchemeObject* o : s.RowObjects(row)) {
                EXPECT_EQ(o->Visible(), green[static_cast<std::size_t>(row)]) << "phase " << i;
                const auto* a = dynamic_cast<const TvxArrow*>(o);
                if (a == nullptr)
                    continue;
                // The first point of a trajectory: green where it shows, the
                // plan's own colour where it does not.
                const QPoint at(a->Points().Items(0)->X(), a->Points().Items(0)->Y());
                if (green[static_cast<std::size_t>(row)]) {
                    EXPECT_EQ(picture.pixel(at), qRgb(0, 255, 0))
                        << "phase " << i << " row " << row;
                }
            }
    }
    // A phase without any green shows the plan only (the all-red phase).
    TPhase* allRed = p.AllRedPhase();
    ShowPhaseView(s, GreenRows(p, allRed));
    QImage plain = background;
    PaintSchemeScene(plain, s, nullptr, DefaultSchemeLook().Font);
    EXPECT_EQ(plain, background);
    for (auto style : {TSchemePictureStyle::Screen, TSchemePictureStyle::Paper})
        EXPECT_THROW(WritePhaseImage(s, p, p.PhaseCount(), style), std::out_of_range);
}

TEST_F(SchemePicture, SchemePictureShowsEveryRowsObjectsSilver) {
    TSchemeDocument& s = *Sample.Scheme;
    auto loose = std::make_unique<TvxTrendLabel>();
    TvxSchemeObject* orphan = s.AddObject(std::move(loose));
    const QImage picture =
        Decoded(WriteSchemeImage(s, *Sample.Project, TSchemePictureStyle::Screen));
    ASSERT_EQ(picture.size(), QSize(200, 200));
    EXPECT_FALSE(orphan->Visible()) << "an object of no row is not in the picture";
    for (int i = 0; i < s.Count(); ++i)
        if (const auto* a = dynamic_cast<const TvxArrow*>(s.Items(i))) {
            EXPECT_EQ(a->Points().Color(), kTrajectorySilver);
            EXPECT_TRUE(a->Visible());
        }
}

TEST(BackgroundPicture, PicturesAreStretchedInto200By200Gif) {
    EnsureGuiApplication();
    QImage halves(50, 30, QImage::Format_RGB32);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(25, 0, 25, 30, Qt::blue);
    for (const char* format : {"PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        halves.save(&buffer, format);
        const std::string gif = MakeBackgroundPicture(bytes.toStdString(), "plan.x");
        ASSERT_TRUE(IsReadableGif(gif)) << format;
        const QImage out = Decoded(gif);
        ASSERT_EQ(out.size(), QSize(200, 200)) << format;
        EXPECT_EQ(out.pixel(10, 100), qRgb(255, 0, 0)) << format;
        EXPECT_EQ(out.pixel(190, 100), qRgb(0, 0, 255)) << format;
    }
    // A GIF as the background is read by giflib and stretched the same way.
    const std::string viaGif = MakeBackgroundPicture(ImageToGif(halves), "plan.gif");
    EXPECT_EQ(Decoded(viaGif).pixel(190, 5), qRgb(0, 0, 255));
}

TEST(BackgroundPicture, BadFilesGiveAMessageAndNoPicture) {
    EnsureGuiApplication();
    // A GIF header claiming 30000 x 30000 pixels.
    std::string hugeGif = "GIF89a";
    hugeGif += std::string("\x30\x75\x30\x75\x00\x00\x00", 7);
    hugeGif += ";";
    // A PNG whose header claims 30000 x 30000 pixels (a few bytes that
    // would decode to gigabytes).
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    std::string bomb = Png(tiny);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bomb[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    put32(16, 30000);
    put32(20, 30000);
    // The header's checksum made right again, so only the size is wrong.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(bomb[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);

    const std::string png = Png(tiny);
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Says;
    };
    const TCase cases[] = {
        {"empty", "", "пуст"},
        {"huge GIF", hugeGif, "слишком велик"},
        {"truncated GIF", ImageToGif(tiny).substr(0, 20), "GIF"},
        {"truncated JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "JPEG"},
        {"PNG bomb", bomb, "слишком велик"},
        {"truncated PNG", png.substr(0, png.size() / 2), "plan.png"},
        {"text", "just some words", "не распознан"},
    };
    for (const TCase& c : cases) {
        try {
            MakeBackgroundPicture(c.Bytes, "plan.png");
            ADD_FAILURE() << c.Name << " was taken";
        } catch (const EPictureError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos)
                << c.Name << ": " << e.what();
        }
    }
    EXPECT_THROW(LoadBackgroundPicture("/nonexistent/plan.jpg"), EPictureError);
}
