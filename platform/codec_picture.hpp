// Decoding the stored pictures from memory: the sky's JPEG through libjpeg, the bitmaps through a
// reader of our own (uncompressed, 1 to 32 bits). The readers at hand that keep a bitmap's colour
// indices come with SDL, which drags the windowing libraries into every headless program; ours is
// held to SDL's output on every stored picture by a platform test. Bad input of any kind ends in
// PictureError naming the picture and the fault.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a decoder found. BitCount is the stored depth (24 for a three-component JPEG); Pixels
// hold RGB triples top row first, except at 8 bits and fewer, where they hold colour indices
// (one byte each) and Palette the bitmap's colour table.
struct DecodedPicture {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<std::array<std::uint8_t, 3>> Palette;  // R, G, B
};

// Pictures larger than this on a side, or in area, are refused before anything is allocated.
constexpr int kMaxPictureSideInPixels = 8192;
constexpr std::int64_t kMaxPictureAreaInPixels = 4096 * 4096;

// `name` only labels the error messages, e.g. "image 8 (Взрыв1)".
DecodedPicture DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name);
DecodedPicture DecodeBmp(std::span<const std::uint8_t> data, const std::string& name);

}  // namespace platform
