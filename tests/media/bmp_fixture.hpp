// Small in-memory bitmaps for the image catalogue's tests: a few pixels, a chosen depth and
// colour table, so each test can say exactly what the decoder and the catalogue will see.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fixture {

using Rgb = std::array<std::uint8_t, 3>;

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 24 bits: `pixels` hold one colour per pixel, top row first.
// 8 bits: `indices` hold one index per pixel and `palette` the colour table (paletteSize entries).
inline std::vector<std::uint8_t> Bmp(int width, int height, int bitCount, const std::vector<Rgb>& pixels,
                                     const std::vector<std::uint8_t>& indices = {},
                                     const std::vector<Rgb>& palette = {}) {
    const int rowBytes = (width * bitCount / 8 + 3) & ~3;
    const auto paletteBytes = static_cast<std::uint32_t>(bitCount == 8 ? palette.size() * 4 : 0);
    const std::uint32_t offset = 54 + paletteBytes;
    const auto imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out{'B', 'M'};
    PutLe(out, offset + imageBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(bitCount), 2);
    PutLe(out, 0, 4);
    PutLe(out, imageBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, bitCount == 8 ? static_cast<std::uint32_t>(palette.size()) : 0u, 4);
    PutLe(out, 0, 4);
    for (const Rgb& c : palette) out.insert(out.end(), {c[2], c[1], c[0], 0});
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y * width + x);
            if (bitCount == 8) {
                out.push_back(indices[at]);
            } else {
                out.insert(out.end(), {pixels[at][2], pixels[at][1], pixels[at][0]});
            }
        }
        while (out.size() - start < static_cast<std::size_t>(rowBytes)) out.push_back(0);
    }
    return out;
}

}  // namespace fixture
