// The median cut against a plain reference that measures every box again on
// every split: the quicker cut must choose the very same palette and map
// every pixel to the same entry, so pictures and their files do not change.
#include "scheme/SchemeQuantise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace tralcon {
namespace {

struct RefCount {
    std::uint32_t Rgb, N;
};

int RefChannel(std::uint32_t rgb, int c) {
    return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
}

struct RefBox {
    std::size_t Begin, End;
    std::array<int, 3> Lo{}, Hi{};
    std::uint64_t Pixels = 0;

    void Measure(const std::vector<RefCount>& colours) {
        Lo = {255, 255, 255};
        Hi = {0, 0, 0};
        Pixels = 0;
        for (std::size_t i = Begin; i < End; ++i) {
            for (int c = 0; c < 3; ++c) {
                Lo[c] = std::min(Lo[c], RefChannel(colours[i].Rgb, c));
                Hi[c] = std::max(Hi[c], RefChannel(colours[i].Rgb, c));
            }
            Pixels += colours[i].N;
        }
    }
    int Widest() const {
        int best = 0;
        for (int c = 1; c < 3; ++c)
            if (Hi[c] - Lo[c] > Hi[best] - Lo[best])
                best = c;
        return best;
    }
    int Spread() const { return Hi[Widest()] - Lo[Widest()]; }
};

// Median cut by the book: split the box of the largest spread times pixels
// (the first of equals) on its widest channel at the pixel median, until
// there are maxColours boxes or none can be split; each box gives its
// pixel-weighted mean; each colour goes to the first nearest entry.
TGifImage Reference(const std::vector<std::uint32_t>& pixels, int width, int height,
                    int maxColours) {
    std::map<std::uint32_t, std::uint32_t> histogram;
    for (std::uint32_t p : pixels)
        ++histogram[p & 0xFFFFFF];
    std::vector<RefCount> colours;
    for (auto [rgb, n] : histogram)
        colours.push_back({rgb, n});
    TGifImage image;
    image.Width = width;
    image.Height = height;
    std::map<std::uint32_t, std::uint8_t> index;
    if (static_cast<int>(colours.size()) <= maxColours) {
        for (const RefCount& c : colours) {
            index[c.Rgb] = static_cast<std::uint8_t>(image.Palette.size());
            image.Palette.push_back({static_cast<std::uint8_t>(RefChannel(c.Rgb, 0)),
                                     static_cast<std::uint8_t>(RefChannel(c.Rgb, 1)),
                                     static_cast<std::uint8_t>(RefChannel(c.Rgb, 2))});
        }
    } else {
        std::vector<RefBox> boxes{{0, colours.size()}};
        boxes[0].Measure(colours);
        while (static_cast<int>(boxes.size()) < maxColours) {
            std::size_t pick = boxes.size();
            std::uint64_t best = 0;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const RefBox& b = boxes[i];
                if (b.End - b.Begin < 2 || b.Spread() == 0)
                    continue;
                const std::uint64_t score = static_cast<std::uint64_t>(b.Spread()) * b.Pixels;
                if (pick == boxes.size() || score > best) {
                    pick = i;
                    best = score;
                }
            }
            if (pick == boxes.size())
                break;
            RefBox box = boxes[pick];
            const int c = box.Widest();
            std::sort(colours.begin() + static_cast<long>(box.Begin),
                      colours.begin() + static_cast<long>(box.End),
                      [c](const RefCount& a, const RefCount& b) {
                          return RefChannel(a.Rgb, c) < RefChannel(b.Rgb, c);
                      });
            std::uint64_t half = box.Pixels / 2, seen = 0;
            std::size_t cut = box.Begin;
            while (cut < box.End - 1 && seen + colours[cut].N <= half)
                seen += colours[cut++].N;
            if (cut == box.Begin)
                cut = box.Begin + 1;
            RefBox low{box.Begin, cut}, high{cut, box.End};
            low.Measure(colours);
            high.Measure(colours);
            boxes[pick] = low;
            boxes.push_back(high);
        }
        for (const RefBox& b : boxes) {
            std::array<std::uint64_t, 3> sum{};
            for (std::size_t i = b.Begin; i < b.End; ++i)
                for (int c = 0; c < 3; ++c)
                    sum[static_cast<std::size_t>(c)] +=
                        static_cast<std::uint64_t>(RefChannel(colours[i].Rgb, c)) * colours[i].N;
            auto mean = [&](int c) {
                return static_cast<std::uint8_t>((sum[static_cast<std::size_t>(c)] + b.Pixels / 2) /
                                                 b.Pixels);
            };
            image.Palette.push_back({mean(0), mean(1), mean(2)});
        }
        for (const RefCount& colour : colours) {
            long bestDistance = -1;
            std::size_t best = 0;
            for (std::size_t i = 0; i < image.Palette.size(); ++i) {
                const TGifColor& p = image.Palette[i];
                const long dr = p.R - RefChannel(colour.Rgb, 0),
                           dg = p.G - RefChannel(colour.Rgb, 1),
                           db = p.B - RefChannel(colour.Rgb, 2);
                const long d = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            index[colour.Rgb] = static_cast<std::uint8_t>(best);
        }
    }
    for (std::uint32_t p : pixels)
        image.Pixels.push_back(index[p & 0xFFFFFF]);
    return image;
}

TEST(QuantiseImage, SameAsTheReferenceMedianCut) {
    struct Case {
        const char* What;
        int Width, Height, MaxColours;
        std::uint32_t ColourMask; // fewer bits: fewer colours, more of each
        int FlatPercent;          // pixels of one colour
    } cases[] = {
        {"noise", 64, 48, 256, 0xFFFFFF, 0},
        {"noise with a large flat area", 80, 80, 256, 0xFFFFFF, 60},
        {"coarse colours, many of each", 120, 90, 256, 0xE0E0C0, 10},
        {"green and a little red", 100, 30, 256, 0x03FF00, 0},
        {"sixteen colours wanted", 50, 50, 16, 0xFFFFFF, 20},
        {"a few too many colours", 40, 40, 256, 0x1F0F07, 0},
        {"tall and thin", 3, 700, 256, 0xF0F0F0, 5},
    };
    std::mt19937 random(2024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::uint32_t> px(static_cast<std::size_t>(c.Width * c.Height));
        for (std::uint32_t& p : px)
            p = static_cast<int>(random() % 100) < c.FlatPercent
                    ? 0x4080C0
                    : (random() & c.ColourMask) | (random() & 0xFF000000u);
        const TGifImage mine = QuantiseImage(px, c.Width, c.Height, c.MaxColours);
        const TGifImage ref = Reference(px, c.Width, c.Height, c.MaxColours);
        ASSERT_GT(ref.Palette.size(), 1u);
        EXPECT_EQ(mine.Palette, ref.Palette);
        EXPECT_EQ(mine.Pixels, ref.Pixels);
    }
}

} // namespace
} // namespace tralcon
