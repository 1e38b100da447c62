#pragma once
// Pictures for tests and benchmarks: a GIF file of about the size asked
// for, of noise that the GIF compressor cannot shrink.

#include "scheme/SchemeGif.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace tralcon::test {

// A square 256-colour picture of random pixels: about `bytes` long.
inline std::string NoisyGif(std::size_t bytes, unsigned seed = 1) {
    TGifImage image;
    // LZW spends about 1.37 bytes on each noisy pixel (12-bit codes).
    const int side = static_cast<int>(std::sqrt(static_cast<double>(bytes) / 1.37));
    image.Width = image.Height = side;
    for (int i = 0; i < 256; ++i)
        image.Palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 7)});
    std::mt19937 rng(seed);
    image.Pixels.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (auto& px : image.Pixels)
        px = static_cast<std::uint8_t>(rng());
    return EncodeGif(image);
}

} // namespace tralcon::test
