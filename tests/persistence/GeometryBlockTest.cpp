#include "persistence/GeometryBlock.h"
#include "RandomProject.h"
#include "TestUtil.h"
#include "persistence/ByteStream.h"
#include "persistence/ProjExp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace tralcon {
namespace {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                      (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file with its closing CRC made again over the changed bytes.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> b) {
    // erase rather than resize(size - 2): GCC cannot see the size is at
    // least 2 and warns of an enormous fill in optimised builds.
    b.erase(b.end() - std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(b.size())), b.end());
    const std::uint16_t crc = Crc16Kermit(b.data(), b.size());
    b.push_back(static_cast<std::uint8_t>(crc));
    b.push_back(static_cast<std::uint8_t>(crc >> 8));
    return b;
}

// A tail put together byte by byte, as the format description says.
struct TailBytes {
    std::string B;
    TailBytes& U8(int v) {
        B.push_back(static_cast<char>(v));
        return *this;
    }
    TailBytes& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    TailBytes& U32(std::uint32_t v) {
        return U16(static_cast<int>(v & 0xFFFF)).U16(static_cast<int>(v >> 16));
    }
    TailBytes& F64(double d) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            U8(static_cast<int>((u >> (8 * i)) & 0xFF));
        return *this;
    }
    TailBytes& Text(const char* t) {
        B += t;
        return *this;
    }
    // A block with its head: tag, version, payload length.
    TailBytes& Block(const char* tag, int version, const std::string& payload) {
        Text(tag).U8(version).U32(static_cast<std::uint32_t>(payload.size()));
        B += payload;
        return *this;
    }
};

std::string Payload(int ax, int ay, int bx, int by, double metres,
                    std::initializer_list<std::pair<int, int>> speeds) {
    TailBytes p;
    p.U16(ax).U16(ay).U16(bx).U16(by).F64(metres).U16(static_cast<int>(speeds.size()));
    for (auto [row, kmh] : speeds)
        p.U16(row).U8(kmh);
    return p.B;
}

class GeometryFile : public ::testing::Test {
  protected:
    std::unique_ptr<TConfiguration> Config = test::CatalogueFromText(test::kRandomCatalogue);
    TProject Project{*Config};
    TSchemeDocument Scheme;

    void SetUp() override {
        Project.NewProject(Config->ModelList[0]);
        Project.AddTrendGroup(0);
        Project.AddTrendGroup(1);
        Project.AddTrendGroup(0);
        Scheme.RowsInserted(0, Project.TrendCount());
    }

    TLoadedProject Load(const std::vector<std::uint8_t>& bytes) {
        return LoadProjectFromBytes(bytes.data(), bytes.size(), *Config, "x.NVT");
    }

    // The file with the tail replaced: header size and every section
    // position move by the difference.
    std::vector<std::uint8_t> WithTail(const std::string& tail) {
        std::vector<std::uint8_t> b = SaveProjectToBytes(Project, Scheme);
        const std::size_t old = U32At(b, 0) - kProjectHeaderSize;
        b.erase(b.begin() + kProjectHeaderSize,
                b.begin() + static_cast<long>(kProjectHeaderSize + old));
        b.insert(b.begin() + kProjectHeaderSize, tail.begin(), tail.end());
        const long delta = static_cast<long>(tail.size()) - static_cast<long>(old);
        PutU32(b, 0, static_cast<std::uint32_t>(kProjectHeaderSize + tail.size()));
        for (std::size_t field = 50; field < 98; field += 4) {
            if (field == 86) // the picture's size, not a position
                continue;
            const std::uint32_t pos = U32At(b, field);
            if (pos != 0)
                PutU32(b, field, static_cast<std::uint32_t>(static_cast<long>(pos) + delta));
        }
        return Resealed(b);
    }
};

TEST_F(GeometryFile, NothingToStoreKeepsTheOldBytes) {
    const auto plain = SaveProjectToBytes(Project, Scheme);
    EXPECT_EQ(U32At(plain, 0), 101u);
    // Set and taken back again: no trace in the file.
    Scheme.SetScale({{0, 0}, {100, 0}, 7.5});
    ASSERT_TRUE(Scheme.SetRowSpeed(1, 30));
    Scheme.ClearScale();
    ASSERT_TRUE(Scheme.SetRowSpeed(1, 0));
    EXPECT_EQ(SaveProjectToBytes(Project, Scheme), plain);
}

TEST_F(GeometryFile, ScaleAndSpeedsAreATailTheOtherSectionsDoNotSee) {
    const auto plain = SaveProjectToBytes(Project, Scheme);
    Scheme.SetScale({{10, 20}, {40, 60}, 12.5}); // 50 pixels
    ASSERT_TRUE(Scheme.SetRowSpeed(0, 50));
    ASSERT_TRUE(Scheme.SetRowSpeed(2, 40));
    const auto bytes = SaveProjectToBytes(Project, Scheme);

    const std::string expected =
        TailBytes().Block("GEOM", 1, Payload(10, 20, 40, 60, 12.5, {{0, 50}, {2, 40}})).B;
    ASSERT_EQ(U32At(bytes, 0), 101u + expected.size());
    EXPECT_EQ(
        std::string(bytes.begin() + 101, bytes.begin() + 101 + static_cast<long>(expected.size())),
        expected);
    // Without its tail (header size and positions put back) the file is the
    // plain one: a reader that takes 101 header bytes sees the same project.
    TSchemeDocument none;
    none.RowsInserted(0, Scheme.RowCount());
    std::swap(none, Scheme);
    EXPECT_EQ(WithTail(""), plain);
    std::swap(none, Scheme);

    TLoadedProject loaded = Load(bytes);
    EXPECT_EQ(loaded.Warning, "");
    EXPECT_EQ(loaded.Scheme->Scale(), Scheme.Scale());
    EXPECT_DOUBLE_EQ(loaded.Scheme->Scale().MetresPerPixel(), 0.25);
    EXPECT_EQ(loaded.Scheme->RowSpeed(0), 50);
    EXPECT_EQ(loaded.Scheme->RowSpeed(1), 0);
    EXPECT_EQ(loaded.Scheme->RowSpeed(2), 40);
    EXPECT_EQ(SaveProjectToBytes(*loaded.Project, *loaded.Scheme), bytes);
}

TEST_F(GeometryFile, UnknownBlocksAndLaterVersionsAreReadForWhatIsKnown) {
    const std::string later = Payload(0, 0, 0, 100, 20, {{1, 60}}) + "more";
    const auto bytes = WithTail(TailBytes().Block("ZZZZ", 3, "ignored").Block("GEOM", 2, later).B);
    TLoadedProject loaded = Load(bytes);
    EXPECT_EQ(loaded.Warning, "");
    EXPECT_DOUBLE_EQ(loaded.Scheme->Scale().MetresPerPixel(), 0.2);
    EXPECT_EQ(loaded.Scheme->RowSpeed(1), 60);
}

TEST_F(GeometryFile, DamagedTailIsLeftOutAndNamedTheProjectOpens) {
    const std::string good = Payload(0, 0, 100, 0, 10, {{0, 40}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* What;
        std::string Tail;
        std::string Detail;
    } cases[] = {
        {"block head cut", "GEO", "(смещение 101: заголовок блока обрывается)"},
        {"length past the header", TailBytes().Text("GEOM").U8(1).U32(999).B + good,
         "(смещение 106: блок длиннее заголовка файла)"},
        {"payload cut", TailBytes().Block("GEOM", 1, good.substr(0, 10)).B,
         "блок геометрии обрывается"},
        {"version 0", TailBytes().Block("GEOM", 0, good).B,
         "(смещение 105: неверная версия блока геометрии)"},
        {"negative metres", TailBytes().Block("GEOM", 1, Payload(0, 0, 100, 0, -1, {})).B,
         "(смещение 118: неверный масштаб схемы)"},
        {"metres not a number", TailBytes().Block("GEOM", 1, Payload(0, 0, 100, 0, nan, {})).B,
         "неверный масштаб схемы"},
        {"scale line of no length", TailBytes().Block("GEOM", 1, Payload(5, 5, 5, 5, 10, {})).B,
         "неверный масштаб схемы"},
        {"row beyond the rows", TailBytes().Block("GEOM", 1, Payload(0, 0, 0, 0, 0, {{3, 40}})).B,
         "(смещение 128: нет направления 4)"},
        {"rows out of order",
         TailBytes().Block("GEOM", 1, Payload(0, 0, 0, 0, 0, {{1, 40}, {0, 40}})).B,
         "направления скоростей не по порядку"},
        {"speed 0", TailBytes().Block("GEOM", 1, Payload(0, 0, 0, 0, 0, {{1, 0}})).B,
         "неверная скорость 0 км/ч"},
        {"speed 200", TailBytes().Block("GEOM", 1, Payload(0, 0, 0, 0, 0, {{1, 200}})).B,
         "неверная скорость 200 км/ч"},
        {"bytes after version 1", TailBytes().Block("GEOM", 1, good + "x").B,
         "лишние данные в блоке геометрии"},
        {"two geometry blocks", TailBytes().Block("GEOM", 1, good).Block("GEOM", 1, good).B,
         "второй блок геометрии"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TLoadedProject loaded = Load(WithTail(c.Tail));
        EXPECT_EQ(loaded.Project->TrendCount(), Project.TrendCount());
        // All or nothing: a good first block does not survive a bad second.
        EXPECT_FALSE(loaded.Scheme->HasScale());
        EXPECT_FALSE(loaded.Scheme->HasRowSpeeds());
        EXPECT_NE(loaded.Warning.find("Масштаб схемы и скорости направлений в файле x.NVT "
                                      "повреждены и не загружены"),
                  std::string::npos)
            << loaded.Warning;
        EXPECT_NE(loaded.Warning.find(c.Detail), std::string::npos) << loaded.Warning;
    }
}

TEST(SchemeGeometry, SpeedsMoveWithTheirRowsAndScaleNeedsALengthAndMetres) {
    TSchemeDocument doc;
    doc.RowsInserted(0, 3);
    ASSERT_TRUE(doc.SetRowSpeed(1, 30));
    ASSERT_TRUE(doc.SetRowSpeed(2, 50));
    EXPECT_FALSE(doc.SetRowSpeed(3, 40));
    EXPECT_FALSE(doc.SetRowSpeed(0, kMaxApproachSpeed + 1));
    doc.RowsInserted(0, 2);
    EXPECT_EQ(doc.RowSpeed(3), 30);
    EXPECT_EQ(doc.RowSpeed(4), 50);
    doc.RowsRemoved(3, 1);
    EXPECT_EQ(doc.RowSpeed(3), 50);
    EXPECT_EQ(doc.RowSpeed(2), 0);

    doc.SetScale({{0, 0}, {3, 4}, 10});
    EXPECT_DOUBLE_EQ(doc.Scale().MetresPerPixel(), 2.0);
    doc.SetScale({{1, 1}, {1, 1}, 10});
    EXPECT_FALSE(doc.HasScale());
    doc.SetScale({{0, 0}, {3, 4}, std::numeric_limits<double>::infinity()});
    EXPECT_FALSE(doc.HasScale());
    doc.SetScale({{0, 0}, {3, 4}, 10});
    doc.ClearSchemeContent();
    EXPECT_FALSE(doc.HasScale());
    EXPECT_FALSE(doc.HasRowSpeeds());
}

} // namespace
} // namespace tralcon
