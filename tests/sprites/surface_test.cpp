// The drawing surface: pixel values at every depth, fills, clipped, keyed and adding copies, and the
// opacity mask following the pixels it describes.
#include "platform/surface.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

// Checks work by writing known pixels, making one drawing call and reading the whole destination
// back, either as rows of hex digits or as a list of values. Fixed tables cover the edge cases of
// depth, clipping and channel sums, and a seeded random test compares the multi-pixel row loops
// with a plain per-pixel calculation. The mask tests prepare the masks once and then change pixels
// or keys, asking after each change whether the two surfaces still touch. Copies are made between
// 16-bit surfaces, the depth a surface gets when none is given.
static_assert(!std::is_copy_constructible_v<TDirectDrawSurface>);
static_assert(!std::is_copy_assignable_v<TDirectDrawSurface>);

namespace {

// The surface's rows as strings of hex digits (one digit per pixel, 16-bit values below 16).
std::vector<std::string> Rows(const TDirectDrawSurface& s) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.Height(); ++y) {
        std::string row;
        // Only the low four bits are shown, so a pixel of 16 would look like 0; tests using this
        // keep their values below 16.
        for (int x = 0; x < s.Width(); ++x) row += "0123456789abcdef"[s.Pixel(x, y) & 15];
        rows.push_back(row);
    }
    return rows;
}

// The reverse of Rows. It needs at least one string per surface row and one lowercase hex digit
// per column, and neither is checked; 'b' becomes 11.
void Paint(TDirectDrawSurface& s, const std::vector<std::string>& rows) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            s.SetPixel(x, y, static_cast<std::uint32_t>(c >= 'a' ? c - 'a' + 10 : c - '0'));
        }
}

}  // namespace

TEST(Surface, PixelValuesFollowTheBitDepth) {
    struct Case {
        const char* what;
        int bitCount;
        std::uint32_t written, read;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"8 bits keep the low byte", 8, 0x123456ABu, 0xABu, {0xAB}},
        {"16 bits are a little-endian word", 16, 0x1234F800u, 0xF800u, {0x00, 0xF8}},
        {"24 bits are three bytes, first lowest", 24, 0x12345678u, 0x345678u, {0x78, 0x56, 0x34}},
        {"32 bits read without their top byte", 32, 0xFF345678u, 0x345678u, {0x78, 0x56, 0x34, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDirectDrawSurface s(3, 2, c.bitCount);
        // Rows are packed without padding: three pixels at 24 bits give 9 bytes, not a multiple of
        // four.
        EXPECT_EQ(s.Pitch(), 3 * c.bitCount / 8);
        s.SetPixel(2, 1, c.written);
        EXPECT_EQ(s.Pixel(2, 1), c.read);
        EXPECT_EQ(s.Pixel(1, 1), 0u) << "neighbours stay black";
        // Points at pixel (2, 1), one full row plus two pixels in; at 24 bits that is byte 9 + 6 =
        // 15. Looking at the raw bytes shows that at 32 bits the top byte is stored even though
        // Pixel leaves it out.
        const std::uint8_t* at = s.Bits() + s.Pitch() + 2 * c.bitCount / 8;
        EXPECT_EQ(std::vector<std::uint8_t>(at, at + c.bitCount / 8), c.bytes);
        s.Fill(c.written);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(s.Pixel(x, y), c.read) << x << "," << y;
    }
}

TEST(Surface, BadSizesAndDepthsAreRefusedByName) {
    struct Case {
        const char* what;
        int w, h, bits;
        const char* mentions;
    };
    const Case cases[] = {
        {"a depth the surface does not know", 4, 4, 15, "bit count 15"},
        {"a negative width", -1, 4, 16, "-1 x 4"},
        {"a negative height", 4, -7, 16, "4 x -7"},
        {"an absurd size", 100000, 4, 16, "100000 x 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TDirectDrawSurface s(c.w, c.h, c.bits);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // Only the fragment holding the rejected values is matched, so the rest of the message
            // may be reworded freely.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(Surface, DrawClipsToBothSurfaces) {
    const std::vector<std::string> source = {"123", "456"};
    struct Case {
        const char* what;
        int x, y;
        TRect rect;
        std::vector<std::string> expected;
    };
    // Whatever is cut from the front of the source shifts the rest, and does not pull it to the
    // edge. At x -1 the column 1, 4 is lost and "23" lands at column 0. With a rect starting at
    // -1, destination column 0 belongs to a source column that does not exist, so "12" starts at
    // column 1 and the row reads "0120".
    const Case cases[] = {
        {"wholly inside", 1, 1, {0, 0, 3, 2}, {"0000", "0123", "0456"}},
        {"hanging off the left", -1, 0, {0, 0, 3, 2}, {"2300", "5600", "0000"}},
        {"hanging off the bottom right", 2, 2, {0, 0, 3, 2}, {"0000", "0000", "0012"}},
        {"a source rect reaching before the source", 0, 0, {-1, 0, 2, 1}, {"0120", "0000", "0000"}},
        {"a source rect reaching past the source", 0, 0, {1, 1, 9, 9}, {"5600", "0000", "0000"}},
        {"wholly off to the right", 4, 0, {0, 0, 3, 2}, {"0000", "0000", "0000"}},
        {"wholly above", 0, -2, {0, 0, 3, 2}, {"0000", "0000", "0000"}},
        {"an inverted rect draws nothing", 0, 0, {3, 2, 0, 0}, {"0000", "0000", "0000"}},
        {"far away, no overflow", 2147483000, -2147483000, {0, 0, 3, 2}, {"0000", "0000", "0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDirectDrawSurface src(3, 2), dest(4, 3);
        Paint(src, source);
        dest.Draw(c.x, c.y, src, c.rect, false);
        EXPECT_EQ(Rows(dest), c.expected);
    }
}

TEST(Surface, KeyedDrawSkipsKeyPixelsOnly) {
    TDirectDrawSurface src(3, 2), dest(3, 2);
    Paint(src, {"707", "077"});
    src.SetColorKey(7);
    for (bool useKey : {true, false}) {
        SCOPED_TRACE(useKey ? "with the key" : "without the key");
        // The background is renewed on each pass because the previous draw has changed it; 9
        // occurs nowhere in the source, so a skipped pixel is easy to tell.
        dest.Fill(9);
        dest.Draw(0, 0, src, {0, 0, 3, 2}, useKey);
        const std::vector<std::string> expected =
            useKey ? std::vector<std::string>{"909", "099"} : std::vector<std::string>{"707", "077"};
        EXPECT_EQ(Rows(dest), expected);
    }
}

namespace {

// One 16-bit pixel added onto another, channel by channel, each clipped at its full value.
std::uint32_t AddedRgb565(std::uint32_t a, std::uint32_t b) {
    // Red is not masked, so both inputs must fit in 16 bits. Limiting each channel before packing
    // stops a carry: 0x07C0 + 0x0040 is green 62 + 2 = 64, held at 63, which packs to 0x07E0 and
    // leaves red alone.
    const std::uint32_t r = std::min(31u, (a >> 11) + (b >> 11)), g = std::min(63u, ((a >> 5) & 63) + ((b >> 5) & 63)),
                        bl = std::min(31u, (a & 31) + (b & 31));
    return r << 11 | g << 5 | bl;
}

}  // namespace

TEST(Surface, AddingDrawBrightensEachChannelUpToFull) {
    const struct {
        std::uint32_t Under, Over, Want;
        const char* What;
    } kCases[] = {
        {0x0000, 0x1234, 0x1234, "over black: the picture itself"},
        {0x0841, 0x0841, 0x1082, "one step of each channel twice"},
        {0xF000, 0x1000, 0xF800, "red clips at full, green and blue untouched"},
        {0x07C0, 0x0040, 0x07E0, "green clips at full without carrying into red"},
        {0x001E, 0x0003, 0x001F, "blue clips at full without carrying into green"},
        {0xFFFF, 0x8410, 0xFFFF, "white stays white"},
        {0x4208, 0x0000, 0x4208, "the key (black here) adds nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.What);
        TDirectDrawSurface src(9, 1), dest(9, 1);  // nine: the eight-at-a-time path and the tail
        src.Fill(c.Over);
        dest.Fill(c.Under);
        dest.DrawAdding(0, 0, src, {0, 0, 9, 1});
        for (int x = 0; x < 9; ++x) EXPECT_EQ(dest.Pixel(x, 0), c.Want) << x;
    }
}

// Rows are copied several pixels at a time: every width and alignment must still skip exactly
// the key pixels, whatever values sit around them (keys near 0 and 0xFFFF included), and the
// adding draw must sum exactly as a pixel-by-pixel one.
TEST(Surface, KeyedAndAddingDrawsMatchAPixelByPixelCopy) {
    std::mt19937 rng(99);
    for (const bool adding : {false, true})
        for (std::uint32_t key : {0x0000u, 0xF81Fu, 0xFFFFu, 0x8000u, 0x7FFFu}) {
            for (int round = 0; round < 60; ++round) {
                // Widths of 1 to 22 give rows shorter than one group of eight, exact multiples of
                // eight, and groups followed by a tail.
                const int w = 1 + static_cast<int>(rng() % 22), h = 1 + static_cast<int>(rng() % 3);
                TDirectDrawSurface src(w, h), dest(24, 4);
                src.SetColorKey(key);
                // Three of the values differ from the key in a single bit, in the low byte, the
                // top bit or the lowest bit of the high byte, so a comparison that looks at only
                // part of the pixel would skip too much.
                const std::uint32_t nearKey[] = {
                    key, key ^ 1u, key ^ 0x8000u, key ^ 0x0100u, static_cast<std::uint32_t>(rng())};
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) src.SetPixel(x, y, nearKey[rng() % 5] & 0xFFFF);
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 24; ++x) dest.SetPixel(x, y, static_cast<std::uint32_t>(rng()) & 0xFFFF);
                // The expected picture reads the destination as background, so it has to be built
                // before the draw overwrites it.
                std::vector<std::uint32_t> expected;
                // The offset runs from -1 to 3, which varies the alignment and clips on the left;
                // on the right, 3 + 22 = 25 goes past the 24 columns.
                const int at = static_cast<int>(rng() % 5) - 1;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 24; ++x) {
                        const int sx = x - at, sy = y - 1;
                        // The range tests come first so that Pixel is not asked for coordinates
                        // outside the source. Row 0 gives sy = -1, so it must come through
                        // unchanged.
                        const bool shown = sx >= 0 && sx < w && sy >= 0 && sy < h && src.Pixel(sx, sy) != key;
                        expected.push_back(!shown ? dest.Pixel(x, y)
                                           : adding ? AddedRgb565(src.Pixel(sx, sy), dest.Pixel(x, y))
                                                    : src.Pixel(sx, sy));
                    }
                if (adding)
                    dest.DrawAdding(at, 1, src, {0, 0, w, h});
                else
                    dest.Draw(at, 1, src, {0, 0, w, h}, true);
                std::vector<std::uint32_t> got;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 24; ++x) got.push_back(dest.Pixel(x, y));
                ASSERT_EQ(got, expected) << (adding ? "adding" : "keyed") << ", key " << key << ", " << w << " x " << h
                                         << " at " << at;
            }
        }
}

TEST(Surface, DrawNeedsSixteenBits) {
    TDirectDrawSurface src(2, 2, 24), dest(2, 2, 16);
    // One side with the wrong depth is enough to refuse the draw, even though the destination has
    // 16 bits.
    EXPECT_THROW(dest.Draw(0, 0, src, {0, 0, 2, 2}, false), std::runtime_error);
    EXPECT_THROW(dest.DrawAdding(0, 0, src, {0, 0, 2, 2}), std::runtime_error);
}

// The mask answers about pixels: every way of changing them must show in the next answer.
TEST(Surface, OpacityMaskFollowsEveryChange) {
    // Seventy columns do not fit one 64-bit word, so changes at columns 64 and 66 test the second
    // word of a mask row.
    TDirectDrawSurface a(70, 2), b(70, 2);
    a.PrepareOpacityMask();
    b.PrepareOpacityMask();
    // With b opaque everywhere, the answer depends on a alone until the key of b changes at the
    // end.
    b.Fill(5);
    auto touch = [&] { return TDirectDrawSurface::MasksTouch(a, 0, 0, b, 0, 0, 70, 2); };
    EXPECT_FALSE(touch()) << "a is all key";
    a.SetPixel(66, 1, 3);
    EXPECT_TRUE(touch()) << "SetPixel in the second word";
    // The roles swap: the lone 3 at (66, 1) turns transparent and the black pixels around it turn
    // opaque, although no pixel was written.
    a.SetColorKey(3);
    EXPECT_TRUE(touch()) << "under the new key the black pixels are opaque";
    a.Fill(3);
    EXPECT_FALSE(touch()) << "Fill with the key";
    a.SetColorKey(0);
    EXPECT_TRUE(touch()) << "the old key back";
    a.Fill(0);
    EXPECT_FALSE(touch());
    TDirectDrawSurface src(1, 1);
    src.SetPixel(0, 0, 8);
    a.Draw(64, 0, src, {0, 0, 1, 1}, false);
    EXPECT_TRUE(touch()) << "Draw into it";
    a.Fill(0);
    EXPECT_FALSE(touch());
    // A pixel takes two bytes, so byte 2 is the low byte of the second pixel. The write goes
    // through a plain pointer that the surface cannot observe, yet the next answer has to include
    // it.
    a.Bits()[2] = 1;  // pixel (1, 0)
    EXPECT_TRUE(touch()) << "a write through Bits()";
    b.SetColorKey(5);
    EXPECT_FALSE(touch()) << "the other side's key";
}

TEST(Surface, MasksTouchNeedsBothMasks) {
    TDirectDrawSurface a(4, 4), b(4, 4);
    // Only one mask is prepared on purpose: a missing mask must raise an error and not pass for
    // "no touch".
    a.PrepareOpacityMask();
    EXPECT_THROW(TDirectDrawSurface::MasksTouch(a, 0, 0, b, 0, 0, 4, 4), std::runtime_error);
}
