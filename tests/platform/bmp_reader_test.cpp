// Our bitmap reader held to SDL's: the game's pictures once went through SDL_LoadBMP_RW, and the
// hit masks and the golden trace were made from what it gave. Every stored bitmap, and bitmaps of
// the shapes a bitmap may take, must decode to the same pixels and colour table.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "media/image_list.hpp"
#include "platform/codec_picture.hpp"

namespace {

// Lets unique_ptr release a surface through SDL, which allocated it, instead of with delete.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// What SDL makes of the bytes, in the decoder's terms: colour indices and table for paletted
// pictures, RGB triples for the rest.
platform::DecodedPicture BySdl(const std::vector<std::uint8_t>& bytes) {
    // The stream reads straight from bytes without copying them, so they must stay alive during
    // the load. The final 1 makes SDL close the stream, also when loading fails.
    SurfacePtr loaded(SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
    if (!loaded) throw std::runtime_error(std::string("SDL refused the bitmap: ") + SDL_GetError());
    platform::DecodedPicture out;
    out.Width = loaded->w;
    out.Height = loaded->h;
    // Only indexed formats have a palette; for the others the pointer is null and the pixels are
    // converted below.
    if (const SDL_Palette* palette = loaded->format->palette) {
        for (int i = 0; i < palette->ncolors; ++i)
            out.Palette.push_back({palette->colors[i].r, palette->colors[i].g, palette->colors[i].b});
        for (int y = 0; y < out.Height; ++y) {
            // Rows lie pitch bytes apart, which may be more than the width, so they are copied one
            // by one and the padding is left out.
            const auto* row = static_cast<const std::uint8_t*>(loaded->pixels) + y * loaded->pitch;
            out.Pixels.insert(out.Pixels.end(), row, row + out.Width);
        }
        return out;
    }
    // RGB24 puts red, green and blue in that byte order on any machine. It also drops the fourth
    // byte of a 32-bit pixel, which thus takes no part in the comparison.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
    for (int y = 0; y < out.Height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        out.Pixels.insert(out.Pixels.end(), row, row + 3 * out.Width);
    }
    return out;
}

void ExpectSameAsSdl(const std::vector<std::uint8_t>& bytes) {
    const platform::DecodedPicture ours = platform::DecodeBmp(bytes, "bitmap");
    const platform::DecodedPicture sdl = BySdl(bytes);
    EXPECT_EQ(ours.Width, sdl.Width);
    EXPECT_EQ(ours.Height, sdl.Height);
    // Below 8 bits SDL widens the table to 256 entries and fills the rest from whatever follows
    // it; only the stored entries mean anything.
    const std::size_t stored = ours.BitCount < 8 ? std::min(ours.Palette.size(), sdl.Palette.size()) : sdl.Palette.size();
    // With two entries of ours against 256 of SDL's, only the first two are compared. From 8 bits
    // up the whole of SDL's table counts, so a different number of entries fails too.
    EXPECT_EQ(ours.Palette, std::vector(sdl.Palette.begin(), sdl.Palette.begin() + static_cast<std::ptrdiff_t>(stored)));
    EXPECT_TRUE(ours.Pixels == sdl.Pixels) << "pixels differ";
}

// Lowest byte first, as bitmap headers store numbers; higher bytes that do not fit are dropped. At
// most 4 bytes, because a shift by 32 is undefined.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// TopDown has no effect with the 12-byte header, and Colours adds no table above 8 bits.
struct Shape {
    const char* What;
    int HeaderSize;  // 12 (the old OS/2 one), 40 or 124
    int Width, Height, BitCount;
    bool TopDown;
    std::uint32_t Colours;  // colour table entries stored; 0: as many as the depth can index
};

// A bitmap of the given shape with pseudo-random pixels; paletted pixels index only stored colours.
std::vector<std::uint8_t> Make(const Shape& s) {
    // Seeded from the shape alone, so a failing bitmap comes out the same on every run.
    std::mt19937 random(static_cast<std::uint32_t>(s.Width * 131 + s.Height * 7 + s.BitCount));
    const std::uint32_t colours = s.BitCount <= 8 ? (s.Colours != 0 ? s.Colours : 1u << s.BitCount) : 0;
    const std::uint32_t entryBytes = s.HeaderSize == 12 ? 3 : 4;
    // Rows are padded to a multiple of 4 bytes: 7 pixels of 24 bits are 168 bits, (168 + 31) / 32
    // * 4 = 24 bytes, of which 21 hold pixels.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(s.Width * s.BitCount) + 31) / 32 * 4;
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(s.HeaderSize) + colours * entryBytes;
    std::vector<std::uint8_t> out{'B', 'M'};
    PutLe(out, offset + rowBytes * static_cast<std::uint32_t>(s.Height), 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    PutLe(out, static_cast<std::uint32_t>(s.HeaderSize), 4);
    // The old header has 16-bit sizes and no fields for compression or the number of colours.
    if (s.HeaderSize == 12) {
        PutLe(out, static_cast<std::uint32_t>(s.Width), 2);
        PutLe(out, static_cast<std::uint32_t>(s.Height), 2);
        PutLe(out, 1, 2);
        PutLe(out, static_cast<std::uint32_t>(s.BitCount), 2);
    } else {
        PutLe(out, static_cast<std::uint32_t>(s.Width), 4);
        // A negative height marks the top row as stored first; -4 is written as 0xFFFFFFFC.
        PutLe(out, static_cast<std::uint32_t>(s.TopDown ? -s.Height : s.Height), 4);
        PutLe(out, 1, 2);
        PutLe(out, static_cast<std::uint32_t>(s.BitCount), 2);
        PutLe(out, 0, 4);  // uncompressed
        PutLe(out, rowBytes * static_cast<std::uint32_t>(s.Height), 4);
        PutLe(out, 2835, 4);
        PutLe(out, 2835, 4);
        // Written as given: 0 stays 0 although a full table follows, so the reader has to work out
        // the number from the depth.
        PutLe(out, s.Colours, 4);
        PutLe(out, 0, 4);
        out.resize(14 + static_cast<std::size_t>(s.HeaderSize), 0);  // the rest of a larger header
    }
    // In four-byte entries the last byte is reserved and stays 0; three-byte entries are random
    // throughout.
    for (std::uint32_t i = 0; i < colours * entryBytes; ++i)
        out.push_back(static_cast<std::uint8_t>(i % 4 == 3 && entryBytes == 4 ? 0 : random()));
    for (int y = 0; y < s.Height; ++y) {
        // Must start as zeros, because pixels below 8 bits are merged in with OR.
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < s.Width; ++x) {
            if (s.BitCount <= 8) {
                const auto index = static_cast<std::uint32_t>(random() % colours);
                const int bit = x * s.BitCount;
                // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 8 -
                // 4 - 0 = 4 and pixel 1 by 8 - 4 - 4 = 0, both in byte 0.
                row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(index << (8 - s.BitCount - bit % 8));
            } else {
                for (int c = 0; c < s.BitCount / 8; ++c)
                    row[static_cast<std::size_t>(x * s.BitCount / 8 + c)] = static_cast<std::uint8_t>(random());
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST(BmpReaderTest, EveryStoredBitmapDecodesAsSdlDecodedIt) {
    int bitmaps = 0;
    for (const PictureEntry& entry : GameCatalogue()) {
        if (entry.Format != PictureFormat::Dib) continue;
        SCOPED_TRACE(entry.Name);
        ExpectSameAsSdl({entry.Data.begin(), entry.Data.end()});
        ++bitmaps;
    }
    // Without this the test would pass even if the loop had compared nothing.
    EXPECT_GT(bitmaps, 0) << "the catalogue holds bitmaps";
}

TEST(BmpReaderTest, EveryShapeOfBitmapDecodesAsSdlDecodesIt) {
    const Shape shapes[] = {
        {"24 bits, rows padded", 40, 7, 5, 24, false, 0},
        {"24 bits, top row first", 40, 5, 4, 24, true, 0},
        {"32 bits", 40, 6, 3, 32, false, 0},
        {"8 bits, full table", 40, 9, 4, 8, false, 0},
        {"8 bits, short table", 40, 3, 3, 8, false, 20},
        {"8 bits, top row first", 40, 5, 6, 8, true, 0},
        {"4 bits, odd width", 40, 5, 3, 4, false, 0},
        {"1 bit", 40, 13, 3, 1, false, 0},
        {"a version 5 header", 124, 4, 4, 24, false, 0},
        {"the old OS/2 header, 8 bits", 12, 6, 2, 8, false, 0},
        {"the old OS/2 header, 24 bits", 12, 3, 2, 24, false, 0},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.What);
        ExpectSameAsSdl(Make(shape));
    }
}

TEST(BmpReaderTest, WhatTheReaderCannotTakeIsNamed) {
    // Its layout is 14 + 40 bytes of headers, 16 * 4 = 64 of table, then pixels from 118 to the
    // end at 126.
    const std::vector<std::uint8_t> good = Make({"", 40, 4, 2, 8, false, 16});
    // Overwrites a field and keeps the length, so everything behind it stays in place. The offsets
    // used below are 10 for the start of the pixels, 18 width, 28 depth, 30 compression and 46
    // number of colours.
    auto with = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
        PutLe(b, value, bytes);
        b.insert(b.end(), good.begin() + static_cast<std::ptrdiff_t>(at) + bytes, good.end());
        return b;
    };
    struct Bad {
        const char* What;
        std::vector<std::uint8_t> Bytes;
        const char* Fragment;
    };
    const std::size_t firstPixel = good.size() - 8;  // two rows of 4 bytes
    // An offset of 126 - 4 = 122 leaves 4 bytes where two rows need 8. The cut at 70 keeps 16
    // bytes of the table, 4 of its 16 entries.
    const Bad cases[] = {
        {"run-length compressed", with(30, 1, 4), "compression 1 is not supported"},
        {"16 bits", with(28, 16, 2), "16 bits per pixel is not supported"},
        {"a table larger than 8 bits index", with(46, 300, 4), "colour table of 300 entries"},
        {"a pixel beyond the table", with(firstPixel, 200, 1), "uses colour 200 of a table of 16"},
        {"pixels past the end", with(10, static_cast<std::uint32_t>(good.size()) - 4, 4), "truncated"},
        {"an offset past the end", with(10, 0xFFFFFFF0u, 4), "truncated"},
        {"cut inside the table", std::vector<std::uint8_t>(good.begin(), good.begin() + 70), "inside its colour table"},
        {"an empty picture", with(18, 0, 4), "is empty"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.What);
        try {
            platform::DecodeBmp(c.Bytes, "image 3 (Пуля)");
            ADD_FAILURE() << "no error";
        } catch (const platform::PictureError& e) {
            const std::string message = e.what();
            // The caller's name for the picture must open the message unchanged, non-ASCII letters
            // included.
            EXPECT_EQ(message.rfind("image 3 (Пуля): ", 0), 0u) << message;
            EXPECT_NE(message.find(c.Fragment), std::string::npos) << message;
        }
    }
}

}  // namespace
