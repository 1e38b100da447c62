#include "scheme/SchemeQuantise.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace tralcon {

namespace {

struct TCount {
    std::uint32_t Rgb;
    std::uint32_t N;
};

int Channel(std::uint32_t rgb, int c) {
    return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF);
}

// One box of the median cut: a range of the colour list. What the cut asks
// of a box is worked out once, when the box is measured: every split looks
// at every box, and asking again each time made the cut the larger part of
// reducing a picture.
struct TBox {
    std::size_t Begin, End;
    std::uint64_t Pixels = 0;
    int Widest = 0;          // the channel of the largest spread (the first of equals)
    int Spread = 0;          // that channel's highest value less its lowest
    std::uint64_t Score = 0; // Spread * Pixels; 0 for a box that cannot be split

    void Measure(const std::vector<TCount>& colours) {
        std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
        Pixels = 0;
        for (std::size_t i = Begin; i < End; ++i) {
            const std::uint32_t rgb = colours[i].Rgb;
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], Channel(rgb, c));
                hi[c] = std::max(hi[c], Channel(rgb, c));
            }
            Pixels += colours[i].N;
        }
        Widest = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[Widest] - lo[Widest])
                Widest = c;
        Spread = hi[Widest] - lo[Widest];
        Score = End - Begin < 2 ? 0 : static_cast<std::uint64_t>(Spread) * Pixels;
    }
};

TGifColor Average(const std::vector<TCount>& colours, const TBox& box) {
    std::array<std::uint64_t, 3> sum{};
    for (std::size_t i = box.Begin; i < box.End; ++i)
        for (int c = 0; c < 3; ++c)
            sum[static_cast<std::size_t>(c)] +=
                static_cast<std::uint64_t>(Channel(colours[i].Rgb, c)) * colours[i].N;
    auto avg = [&](int c) {
        return static_cast<std::uint8_t>((sum[static_cast<std::size_t>(c)] + box.Pixels / 2) /
                                         box.Pixels);
    };
    return {avg(0), avg(1), avg(2)};
}

std::vector<TGifColor> MedianCut(std::vector<TCount>& colours, int maxColours) {
    std::vector<TBox> boxes{{0, colours.size()}};
    boxes[0].Measure(colours);
    while (static_cast<int>(boxes.size()) < maxColours) {
        // Split the box with the widest spread weighted by its pixels, so
        // large areas get their shades and a few stray pixels do not.
        // A box of one colour, or of one shade of its widest channel, has
        // score 0 and is never split; among equal scores the first wins.
        std::size_t pick = boxes.size();
        std::uint64_t best = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].Score > best) {
                pick = i;
                best = boxes[i].Score;
            }
        if (pick == boxes.size())
            break;
        TBox box = boxes[pick];
        const int c = box.Widest;
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.Begin);
        auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.End);
        std::sort(first, last, [c](const TCount& a, const TCount& b) {
            return Channel(a.Rgb, c) < Channel(b.Rgb, c);
        });
        // The median by pixels, never an empty half.
        std::uint64_t half = box.Pixels / 2, seen = 0;
        std::size_t cut = box.Begin;
        while (cut < box.End - 1 && seen + colours[cut].N <= half)
            seen += colours[cut++].N;
        if (cut == box.Begin)
            cut = box.Begin + 1;
        TBox low{box.Begin, cut}, high{cut, box.End};
        low.Measure(colours);
        high.Measure(colours);
        boxes[pick] = low;
        boxes.push_back(high);
    }
    std::vector<TGifColor> palette;
    palette.reserve(boxes.size());
    for (const TBox& b : boxes)
        palette.push_back(Average(colours, b));
    return palette;
}

std::uint8_t Nearest(const std::vector<TGifColor>& palette, std::uint32_t rgb) {
    const int r = Channel(rgb, 0), g = Channel(rgb, 1), b = Channel(rgb, 2);
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].R - r, dg = palette[i].G - g, db = palette[i].B - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

TGifImage QuantiseImage(std::span<const std::uint32_t> pixels, int width, int height,
                        int maxColours) {
    if (width <= 0 || height <= 0 || width > kGifMaxSide || height > kGifMaxSide)
        throw std::invalid_argument("Picture size out of range");
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("Picture pixel count does not match its size");
    maxColours = std::clamp(maxColours, 1, 256);

    std::unordered_map<std::uint32_t, std::uint32_t> histogram;
    for (std::uint32_t p : pixels)
        ++histogram[p & 0xFFFFFFu];
    std::vector<TCount> colours;
    colours.reserve(histogram.size());
    for (auto [rgb, n] : histogram)
        colours.push_back({rgb, n});
    // A fixed order, so the same picture always gives the same file.
    std::sort(colours.begin(), colours.end(),
              [](const TCount& a, const TCount& b) { return a.Rgb < b.Rgb; });

    TGifImage image;
    image.Width = width;
    image.Height = height;
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    if (static_cast<int>(colours.size()) <= maxColours) {
        for (const TCount& c : colours) {
            index[c.Rgb] = static_cast<std::uint8_t>(image.Palette.size());
            image.Palette.push_back({static_cast<std::uint8_t>(Channel(c.Rgb, 0)),
                                     static_cast<std::uint8_t>(Channel(c.Rgb, 1)),
                                     static_cast<std::uint8_t>(Channel(c.Rgb, 2))});
        }
    } else {
        image.Palette = MedianCut(colours, maxColours);
        for (const TCount& c : colours)
            index[c.Rgb] = Nearest(image.Palette, c.Rgb);
    }
    image.Pixels.reserve(pixels.size());
    for (std::uint32_t p : pixels)
        image.Pixels.push_back(index[p & 0xFFFFFFu]);
    return image;
}

} // namespace tralcon
