// The image catalogue: the game's 21 pictures against their rows, pattern grids, keyed and
// clipped drawing, the display's notifications, and the decoders' answers to bad pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/image_list.hpp"
#include "platform/headless_display.hpp"
#include "sprites/sprite.hpp"
#include "tests/media/bmp_fixture.hpp"

namespace {

// Takes catalogue rows through decoding, cutting into patterns and drawing, and compares the
// results with fixed tables or with pixels computed in the test. An item knows its size and
// pattern count from its stored row, but has surfaces to draw from after Initialize and then
// Restore, in that order. The first tests prepare items by hand; the last ones let a headless
// display's events do it through TDXImageList. Drawing tests first fill the target with this
// sentinel, so an untouched pixel can be told from a drawn one.
constexpr std::uint16_t kSentinel = 0x1234;

// An item bound and prepared without a display, as the list does on Initialized and Restored.
std::unique_ptr<TPictureCollectionItem> Prepared(const PictureEntry& entry) {
    auto item = std::make_unique<TPictureCollectionItem>(entry);
    item->Initialize();
    // Restore is the step that decodes the picture, so an error in the picture is thrown here and
    // not by Initialize.
    item->Restore();
    return item;
}

// For an image of several frames the sizes are those of one frame: row 4 is a strip of 11 frames,
// each 33 x 12, so its picture is 363 wide.
struct Expected {
    int Index, PatternWidth, PatternHeight, Patterns;
};

// The framework builds a new fixture for each test, so every test starts with unprepared items
// whatever an earlier one did.
class GameCatalogueTest : public ::testing::Test {
protected:
    TPictureCollection Items{GameCatalogue()};
};

TEST_F(GameCatalogueTest, EveryImageDecodesToItsRowAndCutsIntoTheTablesPatterns) {
    const std::vector<Expected> table = {
        {0, 800, 600, 1}, {1, 56, 42, 8},  {2, 16, 16, 1},    {3, 56, 42, 8},  {4, 33, 12, 11}, {5, 80, 60, 1},
        {6, 87, 60, 1},   {7, 80, 60, 1},  {8, 128, 128, 12}, {9, 54, 53, 1},  {10, 25, 25, 1}, {11, 16, 16, 1},
        {12, 25, 25, 1},  {13, 25, 25, 1}, {14, 11, 39, 1},   {15, 11, 10, 1}, {16, 25, 25, 1}, {17, 25, 25, 1},
        {18, 64, 64, 12}, {19, 25, 25, 1}, {20, 12, 52, 1},
    };
    // Fatal on purpose: the loop indexes up to 20, and an index past the end throws.
    ASSERT_EQ(Items.Count(), 21);
    for (const Expected& row : table) {
        SCOPED_TRACE("image " + std::to_string(row.Index));
        TPictureCollectionItem& item = Items[row.Index];
        EXPECT_EQ(item.Width(), row.PatternWidth);  // known before preparation
        EXPECT_EQ(item.Height(), row.PatternHeight);
        item.Initialize();
        ASSERT_NO_THROW(item.Restore());
        EXPECT_EQ(item.Patterns(), row.Patterns);
        // With 56 x 42 frames, pattern 2 is expected at {112, 0, 168, 42}; right and bottom are
        // exclusive, so neighbouring frames share an edge value but no pixel.
        for (int p = 0; p < row.Patterns; ++p) {
            // frames stand side by side, left to right, in one row
            EXPECT_EQ(item.PatternRect(p),
                      (TRect{p * row.PatternWidth, 0, (p + 1) * row.PatternWidth, row.PatternHeight}));
            ASSERT_NE(item.PatternSurface(p), nullptr);
        }
    }
}

TEST_F(GameCatalogueTest, APixelIsTransparentExactlyWhenItHasTheKeyColour) {
    // The stored pixel must be exactly the key where transparent, and no visible colour may land
    // on the key's RGB565 value (it would become a hole in drawing and in the pixel test).
    for (std::int32_t index = 0; index < Items.Count(); ++index) {
        SCOPED_TRACE("image " + std::to_string(index));
        const PictureEntry& row = Items[index].Entry();
        const platform::DecodedPicture picture = DecodeCataloguePicture(row, "image " + std::to_string(index));
        const std::uint32_t key = row.TransparentColor;
        // The key colour stores red in its lowest byte, then green, then blue, the reverse of the
        // usual hexadecimal RGB notation.
        const fixture::Rgb keyRgb{
            static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key >> 16)};
        int transparent = 0, badVisible = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(picture.Width * picture.Height); ++i) {
            // An 8-bit picture stores one palette index per pixel, a 24-bit one three bytes with
            // red first, so the byte offset is i or i * 3.
            const fixture::Rgb c =
                picture.BitCount == 8
                    ? picture.Palette[picture.Pixels[i]]
                    : fixture::Rgb{picture.Pixels[i * 3], picture.Pixels[i * 3 + 1], picture.Pixels[i * 3 + 2]};
            // Drawing compares 16-bit values, where several 24-bit colours fall together. A pixel
            // that hits the key's value without being the key colour is counted apart, because it
            // would vanish by accident.
            const bool onKeyValue = ToRgb565(c[0], c[1], c[2]) == KeyValue(key);
            if (onKeyValue && c == keyRgb)
                ++transparent;
            else if (onKeyValue)
                ++badVisible;
        }
        EXPECT_EQ(badVisible, 0) << "visible pixels that would turn transparent";
        // Both bounds matter: no keyed pixel at all suggests a wrong key colour, and nothing but
        // keyed pixels would make the image invisible.
        if (row.Transparent) {
            EXPECT_GT(transparent, 0) << "a sprite picture with no transparent pixel";
            EXPECT_LT(transparent, picture.Width * picture.Height) << "a picture with nothing to see";
        } else {
            EXPECT_EQ(transparent, 0) << "the opaque sky has holes";
        }
        // and the prepared surface carries the key value the same conversion gives
        TPictureCollectionItem& item = Items[index];
        item.Initialize();
        item.Restore();
        EXPECT_EQ(item.PatternSurface(0)->ColorKey(), KeyValue(key));
    }
}

TEST_F(GameCatalogueTest, TheSkyTilesTopToBottom) {
    // it scrolls as two stacked copies: its last row meets its first
    const platform::DecodedPicture sky = DecodeCataloguePicture(Items[0].Entry(), "image 0");
    // Pixels lie row by row, three bytes each, in a picture 800 wide: row 1, column 2 starts at
    // byte (800 + 2) * 3 = 2406.
    const auto row = [&](int y, int x) {
        const std::size_t at = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 3;
        return std::array<int, 3>{sky.Pixels[at], sky.Pixels[at + 1], sky.Pixels[at + 2]};
    };
    double seam = 0, inside = 0;
    for (int x = 0; x < 800; ++x)
        for (int c = 0; c < 3; ++c) {
            seam += std::abs(row(599, x)[static_cast<std::size_t>(c)] - row(0, x)[static_cast<std::size_t>(c)]);
            inside += std::abs(row(300, x)[static_cast<std::size_t>(c)] - row(301, x)[static_cast<std::size_t>(c)]);
        }
    // the seam differs no more than two neighbouring rows inside the picture do (with margin for JPEG)
    EXPECT_LT(seam, inside * 2.0 + 800.0);
}

TEST_F(GameCatalogueTest, PatternGridsOfTheFlameAndTheExplosion) {
    struct Case {
        int Index, Patterns, Pattern;
        TRect Rect;
    };
    // The left edges follow from the frame widths: pattern 10 of the flame starts at 10 * 33 =
    // 330, pattern 5 of the explosion at 5 * 128 = 640.
    for (const Case& c : {Case{4, 11, 10, {330, 0, 363, 12}}, Case{8, 12, 5, {640, 0, 768, 128}}}) {
        SCOPED_TRACE("image " + std::to_string(c.Index));
        TPictureCollectionItem& item = Items[c.Index];
        EXPECT_EQ(item.Patterns(), c.Patterns) << "before preparation, from the stored fields";
        item.Initialize();
        item.Restore();
        EXPECT_EQ(item.Patterns(), c.Patterns);
        EXPECT_EQ(item.PatternRect(c.Pattern), c.Rect);
        // One below the first and one past the last pattern. A bad pattern number gives an empty
        // rectangle and a null surface, whereas a bad image number throws.
        for (const int outside : {-1, c.Patterns}) {
            EXPECT_EQ(item.PatternRect(outside), TRect{});
            EXPECT_EQ(item.PatternSurface(outside), nullptr);
        }
    }
}

TEST_F(GameCatalogueTest, SizesAreKnownBeforePreparation) {
    EXPECT_EQ(Items[0].Width(), 800);
    EXPECT_EQ(Items[0].Height(), 600);
    EXPECT_EQ(Items[8].Width(), 128);
    EXPECT_EQ(Items[3].Width(), 56);
    EXPECT_EQ(Items[3].Height(), 42);
    // A stored pattern size of 0 x 0 means the whole picture is one pattern, so the count must not
    // be computed by dividing by it.
    EXPECT_EQ(Items[0].Patterns(), 1) << "a whole-picture image guards the zero divisor";
    EXPECT_EQ(Items[0].PatternSurface(0), nullptr);
}

TEST_F(GameCatalogueTest, ItemsOutOfRangeRaiseTheListError) {
    // With 21 images, 21 is the first index past the end.
    for (const int index : {-1, 21}) {
        try {
            (void)Items[index];
            ADD_FAILURE() << "no error for " << index;
        } catch (const EListError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

// The flame is an effect: its shown pixels add their light to what lies under them.
TEST_F(GameCatalogueTest, DrawPatternClipsAtTheLeftEdge) {
    TPictureCollectionItem& flame = Items[4];
    flame.Initialize();
    flame.Restore();
    // The pattern's surface holds the whole strip, not just frame 10, so reads from it must add
    // the frame's left edge of 330.
    const TDirectDrawSurface& source = *flame.PatternSurface(10);
    TDirectDrawSurface dest(40, 12), one(1, 1);
    dest.Fill(kSentinel);
    flame.DrawPattern(dest, -20, 0, 10);
    int copied = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) {
            if (x >= 13) {  // 33 - 20 columns are left on the surface
                EXPECT_EQ(dest.Pixel(x, y), kSentinel) << x << "," << y;
                continue;
            }
            // Drawing at -20 loses the first 20 columns of the frame, so target column 0 shows
            // strip column 350 and column 12 shows 362, the frame's last.
            const std::uint32_t src = source.Pixel(330 + 20 + x, y);  // its 21st column on
            one.Fill(kSentinel);
            // The expected value comes from adding this one source pixel to a fresh sentinel
            // pixel. The test thus checks position and clipping and leaves the arithmetic to
            // DrawAdding.
            one.DrawAdding(0, 0, source, {330 + 20 + x, y, 330 + 21 + x, y + 1});
            EXPECT_EQ(dest.Pixel(x, y), one.Pixel(0, 0)) << x << "," << y;
            // Key-coloured pixels leave the target unchanged, so a frame made of them alone would
            // pass the comparison; counting the others rules that out.
            copied += src != source.ColorKey();
        }
    EXPECT_GT(copied, 0) << "the test must see some flame";
}

// Every frame of every effect (the flame, the explosion, the hit spark), laid over a fireball,
// smoke and hulls as the game draws it, leaves no channel of any pixel under it darker. Copied
// with the key alone, the same frames do darken some: the backgrounds show the fault.
TEST_F(GameCatalogueTest, EffectsNeverDarkenWhatTheyAreDrawnOver) {
    // The images used as backgrounds and as effects; 8 serves as both.
    for (const int i : {3, 5, 6, 7, 4, 8, 18}) {
        Items[i].Initialize();
        Items[i].Restore();
    }
    // As large as the biggest frame used here, 128 x 128, so every centred frame lies wholly
    // inside the surface.
    constexpr int kSide = 128;
    const struct {
        int Image, Frame;
        const char* What;
    } kUnder[] = {{8, 3, "a fireball"}, {8, 7, "smoke"}, {5, 0, "the raider"}, {6, 0, "the gunship"},
                  {7, 0, "the dart"},   {3, 0, "the ship"}};
    // Splits an RGB565 value into 5 bits of red, 6 of green and 5 of blue.
    auto channels = [](std::uint32_t v) { return std::array<std::uint32_t, 3>{v >> 11, (v >> 5) & 63, v & 31}; };
    auto darker = [&](const TDirectDrawSurface& before, const TDirectDrawSurface& after) {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const auto a = channels(before.Pixel(x, y)), b = channels(after.Pixel(x, y));
                // Channels are compared one by one because the packed number hides losses: going
                // from 0x001F to 0x0800 raises the value, yet all the blue is gone.
                n += b[0] < a[0] || b[1] < a[1] || b[2] < a[2];
            }
        return n;
    };
    int keyedDarker = 0;
    for (const auto& under : kUnder) {
        TDirectDrawSurface base(kSide, kSide), drawn(kSide, kSide);
        // The ground must not be black, since no channel of a black pixel can become darker.
        base.Fill(ToRgb565(26, 14, 38));  // the sky's middle tone
        const TPictureCollectionItem& item = Items[under.Image];
        // Centres the frame: the 56 x 42 ship lands at (36, 43).
        item.DrawPattern(base, (kSide - item.Width()) / 2, (kSide - item.Height()) / 2, under.Frame);
        for (const int effect : {4, 8, 18}) {
            const TPictureCollectionItem& fx = Items[effect];
            for (int f = 0; f < fx.Patterns(); ++f) {
                SCOPED_TRACE(std::string("image ") + std::to_string(effect) + " frame " + std::to_string(f) + " over " +
                             under.What);
                const int x = (kSide - fx.Width()) / 2, y = (kSide - fx.Height()) / 2;
                // An unkeyed copy of the full square, so nothing of the previous frame survives.
                // It is repeated before the keyed copy for the same reason.
                drawn.Draw(0, 0, base, {0, 0, kSide, kSide}, false);
                fx.DrawPattern(drawn, x, y, f);
                EXPECT_EQ(darker(base, drawn), 0);
                drawn.Draw(0, 0, base, {0, 0, kSide, kSide}, false);
                drawn.Draw(x, y, *fx.PatternSurface(f), fx.PatternRect(f), true);
                // The control count, summed over all backgrounds and frames: one keyed frame may
                // well darken nothing, but the total has to be above zero.
                keyedDarker += darker(base, drawn);
            }
        }
    }
    EXPECT_GT(keyedDarker, 0) << "a keyed copy of the same frames darkens nothing: the backgrounds test nothing";
    std::printf("a keyed copy of the same frames would darken %d pixels\n", keyedDarker);
}

TEST_F(GameCatalogueTest, DrawPatternOutsideThePatternsOrUnpreparedDrawsNothing) {
    TPictureCollectionItem& explosion = Items[8];
    TDirectDrawSurface dest(200, 200);
    dest.Fill(kSentinel);
    explosion.DrawPattern(dest, 0, 0, 5);  // not initialised yet
    explosion.Initialize();
    explosion.Restore();
    // 12 is one past the last frame, and the item is prepared by now, so here the index alone must
    // stop the drawing.
    for (const int index : {12, -1}) explosion.DrawPattern(dest, 0, 0, index);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(dest.Pixel(x, y), kSentinel) << x << "," << y;
    explosion.DrawPattern(dest, 0, 0, 5);  // the control: a real pattern does draw
    int changed = 0;
    // The frame drawn at (0, 0) covers 128 x 128 pixels, so the rest of the surface need not be
    // searched.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) changed += dest.Pixel(x, y) != kSentinel;
    EXPECT_GT(changed, 0);
}

TEST(ImageKeyTest, TheKeyHidesPixelsOnlyWhenTheImageIsTransparent) {
    // Two pixels: the key colour and one whose RGB565 value is the key's too; a third is visible.
    const fixture::Rgb key{28, 25, 56}, sameValue{31, 27, 63}, visible{200, 10, 10};
    const std::vector<std::uint8_t> bmp = fixture::Bmp(3, 1, 24, {key, sameValue, visible});
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque, like the sky");
        // The key 3676444 is 0x38191C: red 0x1C = 28, green 0x19 = 25, blue 0x38 = 56, the same
        // colour as `key` above.
        const PictureEntry entry{"keyed", PictureFormat::Dib, bmp, 3, 1, 24, 0, 0, transparent, 3676444};
        const auto item = Prepared(entry);
        const std::uint32_t keyValue = ToRgb565(28, 25, 56);
        EXPECT_EQ(item->PatternSurface(0)->ColorKey(), keyValue);  // the key is set either way
        TDirectDrawSurface dest(3, 1);
        dest.Fill(kSentinel);
        item->DrawPattern(dest, 0, 0, 0);
        EXPECT_EQ(dest.Pixel(0, 0), transparent ? kSentinel : keyValue);
        // Both colours shorten to red 3, green 6, blue 7, which is 0x18C7, so the second pixel is
        // hidden together with the first. In the opaque image both are drawn with that value.
        EXPECT_EQ(dest.Pixel(1, 0), transparent ? kSentinel : keyValue);
        EXPECT_EQ(dest.Pixel(2, 0), ToRgb565(200, 10, 10));
    }
}

TEST(ImageKeyTest, EightBitPicturesConvertThroughTheirPalette) {
    // A full table of 256 entries, because the decoder refuses a shorter one even if the pixels
    // use few of its colours.
    std::vector<fixture::Rgb> palette(256, fixture::Rgb{0, 0, 0});
    palette[7] = {255, 128, 0};
    const std::vector<std::uint8_t> bmp = fixture::Bmp(2, 1, 8, {}, {0, 7}, palette);
    const auto item = Prepared({"fire", PictureFormat::Dib, bmp, 2, 1, 8, 0, 0, true, 0});
    EXPECT_EQ(item->PatternSurface(0)->Pixel(0, 0), 0u);
    EXPECT_EQ(item->PatternSurface(0)->Pixel(1, 0), ToRgb565(255, 128, 0));
}

TEST(ImageKeyTest, SettingTheKeyColourRekeysAPreparedItem) {
    const std::vector<std::uint8_t> bmp = fixture::Bmp(1, 1, 24, {{255, 0, 0}});
    const auto item = Prepared({"red", PictureFormat::Dib, bmp, 1, 1, 24, 0, 0, true, 0});
    // The item was prepared with black as its key. The new key must reach the existing surface
    // without another Restore.
    item->SetTransparentColor(0x0000FF);  // clRed
    EXPECT_EQ(item->PatternSurface(0)->ColorKey(), ToRgb565(255, 0, 0));
}

// A 10-wide picture holds no whole 12-wide pattern, so the count is 0 and even pattern 0 is out of
// range.
TEST(ImageGridTest, APictureTooSmallForOneWholePatternGetsNone) {
    const std::vector<std::uint8_t> bmp = fixture::Bmp(10, 4, 24, std::vector<fixture::Rgb>(40, fixture::Rgb{9, 9, 9}));
    const auto item = Prepared({"small", PictureFormat::Dib, bmp, 10, 4, 24, 12, 4, true, 0});
    EXPECT_EQ(item->Patterns(), 0);
    EXPECT_EQ(item->PatternSurface(0), nullptr);
}

TEST(ImageGridTest, SkipsLeaveGapsBetweenPatterns) {
    // 100 x 23 with 30 x 10 patterns, gaps of 5 and 3: three columns (the last needs no gap after
    // it) and two rows, counted the same from the stored fields and after preparation
    const std::vector<std::uint8_t> bmp =
        fixture::Bmp(100, 23, 24, std::vector<fixture::Rgb>(2300, fixture::Rgb{9, 9, 9}));
    PictureEntry entry{"gaps", PictureFormat::Dib, bmp, 100, 23, 24, 30, 10, true, 0};
    entry.SkipWidth = 5;
    entry.SkipHeight = 3;
    TPictureCollectionItem item(entry);
    // Columns: (100 + 5) / (30 + 5) = 3. Rows: (23 + 3) / (10 + 3) = 2. Adding one gap to the
    // picture's size makes up for the gap that the last pattern does not need.
    EXPECT_EQ(item.Patterns(), 6);
    item.Initialize();
    item.Restore();
    ASSERT_EQ(item.Patterns(), 6);
    EXPECT_EQ(item.PatternRect(2), (TRect{70, 0, 100, 10}));
    // Patterns are numbered row by row: 4 is column 1 of row 1, so it starts at x = 1 * 35 and y =
    // 1 * 13.
    EXPECT_EQ(item.PatternRect(4), (TRect{35, 13, 65, 23}));
}

TEST(ImageGridTest, AnItemWithoutAPictureGetsNoPatterns) {
    // Missing data is not an error: Restore returns normally. The row's 10 x 4 size with a 0 x 0
    // pattern would otherwise count as one whole-picture pattern.
    const auto item = Prepared({"empty", PictureFormat::Dib, {}, 10, 4, 24, 0, 0, true, 0});
    EXPECT_EQ(item->Patterns(), 0);
    EXPECT_EQ(item->PatternSurface(0), nullptr);
}

// ---- bad pictures ----------------------------------------------------------------------------

struct BadPicture {
    const char* What;
    PictureEntry Entry;
    const char* Fragment;  // part of the message that says what is wrong
};

TEST(BadPictureTest, EachFaultGetsAnErrorNamingTheImageAndTheFault) {
    static const std::vector<std::uint8_t> good24 =
        fixture::Bmp(4, 2, 24, std::vector<fixture::Rgb>(8, fixture::Rgb{1, 2, 3}));
    // The whole file has 54 header bytes and two rows of 12, 78 in all. Cutting it at 60 keeps the
    // headers intact and loses most of the pixels.
    static const std::vector<std::uint8_t> truncated(good24.begin(), good24.begin() + 60);
    static const std::vector<std::uint8_t> good8 = fixture::Bmp(
        4, 2, 8, {}, std::vector<std::uint8_t>(8, 1), std::vector<fixture::Rgb>(256, fixture::Rgb{5, 5, 5}));
    // The pixels all use index 1, which exists in a table of 16, so the refusal rests on the
    // table's size and not on a bad index.
    static const std::vector<std::uint8_t> small8 = fixture::Bmp(
        4, 2, 8, {}, std::vector<std::uint8_t>(8, 1), std::vector<fixture::Rgb>(16, fixture::Rgb{5, 5, 5}));
    static const std::vector<std::uint8_t> huge = [] {
        std::vector<std::uint8_t> b = good24;
        // Bytes 18 to 21 of a bitmap file hold the width, lowest byte first: 00 00 10 00 reads as
        // 0x100000.
        b[18] = 0x00, b[19] = 0x00, b[20] = 0x10, b[21] = 0x00;  // width 1048576
        return b;
    }();
    static const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 's', 'k', 'y', '!', 0, 0, 0, 0,
                                                   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0};
    static const std::vector<std::uint8_t> jpegHead = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    const std::span<const std::uint8_t> sky = GameCatalogue()[0].Data;
    static const std::vector<std::uint8_t> skyCut(sky.begin(),
                                                  sky.begin() + static_cast<std::ptrdiff_t>(sky.size() / 2));

    // The format field selects the decoder, whatever the bytes are: the JPEG head is "too short"
    // as a bitmap but "corrupt or truncated" as a JPEG. It also lacks a bitmap's opening letters,
    // so its message shows that the length is checked before them.
    const std::vector<BadPicture> cases = {
        {"truncated bitmap", {"cut", PictureFormat::Dib, truncated, 4, 2, 24, 0, 0, true, 0}, "truncated"},
        {"wrong size",
         {"wide", PictureFormat::Dib, good24, 5, 2, 24, 0, 0, true, 0},
         "is 4 x 2, the catalogue says 5 x 2"},
        {"wrong depth",
         {"deep", PictureFormat::Dib, good24, 4, 2, 8, 0, 0, true, 0},
         "24 bits per pixel, the catalogue says 8"},
        {"8 bits where 24 belong", {"flat", PictureFormat::Dib, good8, 4, 2, 24, 0, 0, true, 0}, "8 bits per pixel"},
        {"short colour table",
         {"pal", PictureFormat::Dib, small8, 4, 2, 8, 0, 0, true, 0},
         "colour table of 16 entries"},
        {"absurd size", {"huge", PictureFormat::Dib, huge, 4, 2, 24, 0, 0, true, 0}, "too large"},
        {"not a bitmap", {"text", PictureFormat::Dib, text, 4, 2, 24, 0, 0, true, 0}, "not a bitmap"},
        {"too short", {"tiny", PictureFormat::Dib, jpegHead, 4, 2, 24, 0, 0, true, 0}, "too short"},
        {"not a JPEG", {"text", PictureFormat::Jpeg, text, 4, 2, 24, 0, 0, false, 0}, "not a JPEG"},
        {"truncated JPEG",
         {"half sky", PictureFormat::Jpeg, skyCut, 800, 600, 24, 0, 0, false, 0},
         "corrupt or truncated"},
        {"JPEG header only",
         {"head", PictureFormat::Jpeg, jpegHead, 800, 600, 24, 0, 0, false, 0},
         "corrupt or truncated"},
        {"sky bytes as a bitmap", {"sky", PictureFormat::Dib, sky, 800, 600, 24, 0, 0, false, 0}, "not a bitmap"},
    };
    for (const BadPicture& c : cases) {
        SCOPED_TRACE(c.What);
        // The second argument is the image number that the error message must repeat, together
        // with the entry's name.
        TPictureCollectionItem item(c.Entry, 7);
        item.Initialize();
        try {
            item.Restore();
            // Reached when Restore does not throw; an exception of an unrelated type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("image 7 (" + std::string(c.Entry.Name) + ")"), std::string::npos) << message;
            EXPECT_NE(message.find(c.Fragment), std::string::npos) << message;
        }
        EXPECT_EQ(item.PatternSurface(0), nullptr) << "a failed preparation leaves no patterns behind";
    }
}

// ---- following the display -------------------------------------------------------------------

TEST(ImageListDisplayTest, PreparesOnRestoredAndReleasesOnFinalizing) {
    // Held by pointer so that it can be destroyed at the end of the test while the list is still
    // alive.
    auto display = std::make_unique<platform::HeadlessDisplay>();
    TDXImageList list(GameCatalogue());
    list.SetDXDraw(display.get());
    // Registering with a display that is not set up yet prepares nothing; the items wait for its
    // Initialize.
    EXPECT_FALSE(list.Items[3].Initialized());
    EXPECT_EQ(list.Items[3].Width(), 56) << "sizes before the display exists";

    display->Initialize();
    // The collection's display is bound while the display is set up, the list's own for as long as
    // it is registered. After Finalize the first is null, and the second becomes null when the
    // display is destroyed.
    EXPECT_EQ(list.Items.DXDraw(), display.get());
    for (std::int32_t i = 0; i < list.Items.Count(); ++i) {
        EXPECT_TRUE(list.Items[i].Initialized()) << i;
        EXPECT_NE(list.Items[i].PatternSurface(0), nullptr) << i;
    }
    list.Items[8].DrawPattern(*display->Surface(), 10, 10, 3);  // and it draws on the back buffer

    // The test makes no call on the list after the loss, so its surfaces can come back through the
    // display's notification alone.
    display->LoseSurfaces(true);
    const TDirectDrawSurface* before = list.Items[8].PatternSurface(0);
    EXPECT_TRUE(display->IsReady());
    EXPECT_NE(list.Items[8].PatternSurface(0), nullptr) << "prepared afresh on Restored";
    (void)before;

    display->Finalize();
    EXPECT_EQ(list.Items.DXDraw(), nullptr);
    for (std::int32_t i = 0; i < list.Items.Count(); ++i) {
        EXPECT_FALSE(list.Items[i].Initialized()) << i;
        EXPECT_EQ(list.Items[i].PatternSurface(0), nullptr) << i;
    }
    EXPECT_EQ(list.Items[8].Patterns(), 12) << "the stored count again";

    display.reset();  // BeingDestroyed
    EXPECT_EQ(list.DXDraw(), nullptr);
}

TEST(ImageListDisplayTest, RegisteringWithADisplayAlreadySetUpPreparesAtOnce) {
    // Declared before the list and therefore destroyed after it.
    platform::HeadlessDisplay display;
    display.Initialize();
    TDXImageList list(GameCatalogue());
    list.SetDXDraw(&display);
    EXPECT_EQ(list.Items[8].Patterns(), 12);
    // This is the real proof of preparation: the count of 12 is also reported by an unprepared
    // item, from its stored row.
    EXPECT_NE(list.Items[8].PatternSurface(11), nullptr);
    list.SetDXDraw(nullptr);  // removed while set up: told Finalizing
    EXPECT_EQ(list.Items[8].PatternSurface(11), nullptr);
    EXPECT_FALSE(list.Items[8].Initialized());
}

TEST(ImageListDisplayTest, BindingToADisplayNotSetUpIsAnError) {
    platform::HeadlessDisplay display;
    TPictureCollection items(GameCatalogue());
    try {
        // The collection is bound directly here, without a list that waits for the display's
        // event, so a display not yet set up must be refused.
        items.Initialize(display);
        ADD_FAILURE() << "no error";
    } catch (const EPictureCollectionError& e) {
        EXPECT_STREQ(e.what(), "TPictureCollection cannot be initialized");
    }
    // The refusal must leave the items untouched, not half bound.
    EXPECT_FALSE(items[0].Initialized());
}

}  // namespace
