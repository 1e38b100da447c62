#include "persistence/GeometryBlock.h"

#include "persistence/ByteStream.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tralcon {

namespace {

constexpr char kTag[4] = {'G', 'E', 'O', 'M'};
constexpr std::uint8_t kBlockVersion = 1;
constexpr std::size_t kBlockHead = 4 + 1 + 4;

[[noreturn]] void Fail(std::size_t offset, std::string what) {
    throw EGeometryBlockError{offset, std::move(what)};
}

std::int16_t Coordinate(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

struct TGeometry {
    TSchemeScale Scale;
    std::vector<std::pair<int, int>> Speeds; // row, km/h
};

TGeometry Geometry(const TSchemeDocument& document, TByteReader& r, std::size_t base,
                   std::uint8_t version) {
    TGeometry g;
    TSchemeScale& scale = g.Scale;
    scale.A.X = static_cast<std::int16_t>(r.U16());
    scale.A.Y = static_cast<std::int16_t>(r.U16());
    scale.B.X = static_cast<std::int16_t>(r.U16());
    scale.B.Y = static_cast<std::int16_t>(r.U16());
    const std::size_t metresAt = base + r.Position();
    scale.Metres = r.F64();
    if (scale.Metres != 0 && !scale.Valid())
        Fail(metresAt, "неверный масштаб схемы");
    auto& speeds = g.Speeds;
    int previous = -1;
    for (int n = r.U16(); n > 0; --n) {
        const std::size_t at = base + r.Position();
        const int row = r.U16();
        const int kmh = r.U8();
        if (row >= document.RowCount())
            Fail(at, "нет направления " + std::to_string(row + 1));
        if (row <= previous)
            Fail(at, "направления скоростей не по порядку");
        if (kmh == 0 || kmh > kMaxApproachSpeed)
            Fail(at, "неверная скорость " + std::to_string(kmh) + " км/ч");
        previous = row;
        speeds.emplace_back(row, kmh);
    }
    if (version == kBlockVersion && r.Position() != r.Size())
        Fail(base + r.Position(), "лишние данные в блоке геометрии");
    return g;
}

} // namespace

bool GeometryBlockNeeded(const TSchemeDocument& document) {
    return document.HasScale() || document.HasRowSpeeds();
}

std::string WriteGeometryTail(const TSchemeDocument& document) {
    if (!GeometryBlockNeeded(document))
        return {};
    TByteWriter payload;
    const TSchemeScale& s = document.Scale();
    const bool scaled = document.HasScale();
    for (int v : {s.A.X, s.A.Y, s.B.X, s.B.Y})
        payload.U16(static_cast<std::uint16_t>(scaled ? Coordinate(v) : 0));
    payload.F64(scaled ? s.Metres : 0.0);
    std::vector<std::pair<int, int>> speeds;
    for (int row = 0; row < document.RowCount() && row <= 0xFFFF; ++row)
        if (document.RowSpeed(row) != 0)
            speeds.emplace_back(row, document.RowSpeed(row));
    payload.U16(static_cast<std::uint16_t>(speeds.size()));
    for (auto [row, kmh] : speeds) {
        payload.U16(static_cast<std::uint16_t>(row));
        payload.U8(static_cast<std::uint8_t>(kmh));
    }
    TByteWriter w;
    w.Bytes(std::string_view(kTag, 4));
    w.U8(kBlockVersion);
    w.I32(static_cast<std::int32_t>(payload.Data().size()));
    w.Bytes(payload.Data());
    return std::string(w.Data().begin(), w.Data().end());
}

void ReadGeometryTail(TSchemeDocument& document, std::string_view tail) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(tail.data());
    std::size_t pos = 0;
    bool seen = false;
    TGeometry g;
    while (pos < tail.size()) {
        if (tail.size() - pos < kBlockHead)
            Fail(pos, "заголовок блока обрывается");
        TByteReader head(data + pos, kBlockHead);
        const std::string tag = head.Bytes(4);
        const std::uint8_t version = head.U8();
        const std::uint32_t length = static_cast<std::uint32_t>(head.I32());
        if (length > tail.size() - pos - kBlockHead)
            Fail(pos + 5, "блок длиннее заголовка файла");
        const std::size_t body = pos + kBlockHead;
        if (tag == std::string_view(kTag, 4)) {
            if (seen)
                Fail(pos, "второй блок геометрии");
            if (version == 0)
                Fail(pos + 4, "неверная версия блока геометрии");
            seen = true;
            TByteReader r(data + body, length);
            try {
                g = Geometry(document, r, body, version);
            } catch (const EByteStreamError& e) {
                Fail(body + e.Offset, "блок геометрии обрывается");
            }
        }
        pos = body + length;
    }
    // Only a tail read whole changes the document.
    document.SetScale(g.Scale);
    for (int row = 0; row < document.RowCount(); ++row)
        document.SetRowSpeed(row, 0);
    for (auto [row, kmh] : g.Speeds)
        document.SetRowSpeed(row, kmh);
}

} // namespace tralcon
