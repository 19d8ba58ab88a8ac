// Image sprites: the animation, where the pattern is drawn, wrapping, and the pixel test, with
// the opacity masks giving the same answers as reading the pixels.
#include "sprites/image_sprite.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/sprites/grid_image.hpp"

namespace {

// An engine already attached to an 800 x 600 surface. The wrap tests take their expected numbers
// from that size.
struct World {
    TSpriteEngine engine;
    TDirectDrawSurface surface{800, 600};
    World() { engine.SetSurface(&surface); }

    // The sprite belongs to the engine, but the image is only pointed to, so the tests declare
    // their images before the World and the images are destroyed after it. Without an image the
    // size starts at 0 and the test sets its own.
    TImageSprite* Add(const SpriteImage* image, double x, double y, bool pixelHit = false) {
        auto* s = NewSprite<TImageSprite>(&engine);
        s->Image = image;
        s->X = x;
        s->Y = y;
        s->Width = image ? image->Width() : 0;
        s->Height = image ? image->Height() : 0;
        s->PixelHit = pixelHit;
        return s;
    }
};

}  // namespace

// A step adds speed times lag to the position, then brings it into range. Without looping, 11.5 +
// 1 passes the end of 12 frames, so the position becomes 11 and the speed 0. With looping, 1 + 2 *
// 20 = 41 over 8 frames leaves 1, and the speed is kept, even when there are no frames.
TEST(Animation, StepsLoopsAndStops) {
    struct Case {
        const char* what;
        int frameCount;
        bool loop;
        double pos, speed;
        int lag;
        double expectedPos, expectedSpeed;
    };
    const Case cases[] = {
        {"0.06 per ms over 16 ms", 12, false, 0.0, 0.06, 16, 0.96, 0.06},
        {"not looping: stops on the last frame", 12, false, 11.5, 1.0, 1, 11.0, 0.0},
        {"not looping: backwards stops on frame 0", 12, false, 0.02, -0.03, 1, 0.0, 0.0},
        {"not looping, no frames: 0 and stopped", 0, false, 3.0, 1.0, 1, 0.0, 0.0},
        {"looping past the end", 8, true, 7.5, 1.0, 1, 0.5, 1.0},
        {"looping backwards past 0", 8, true, 0.5, -0.75, 1, 7.75, -0.75},
        {"looping many laps", 8, true, 1.0, 2.0, 20, 1.0, 2.0},
        {"looping, no frames: 0", 0, true, 3.0, 1.0, 1, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No parent and no engine: the animation depends on nothing but the sprite's own fields.
        TImageSprite s(nullptr);
        s.FrameCount = c.frameCount;
        s.FrameLoop = c.loop;
        s.FramePos = c.pos;
        s.FrameSpeed = c.speed;
        s.OnStep(c.lag);
        EXPECT_NEAR(s.FramePos, c.expectedPos, 1e-12);
        // Compared exactly, since the speed is either left untouched or set to 0, while the
        // position is the result of rounded arithmetic.
        EXPECT_EQ(s.FrameSpeed, c.expectedSpeed);
    }
}

// The index is FrameStart plus the truncated position: 4 + 2 = 6 for 2.99. For -0.5 rounding down
// would give 3, the frame before the animation's first.
TEST(Animation, FrameIndexTruncatesThePosition) {
    TImageSprite s(nullptr);
    s.FrameStart = 4;
    s.FramePos = 2.99;
    EXPECT_EQ(s.FrameIndex(), 6);
    s.FramePos = -0.5;
    EXPECT_EQ(s.FrameIndex(), 4) << "toward zero";
}

TEST(ImageSprite, DrawRectCentresThePattern) {
    // Wider than the sprite and with an odd difference, so that the rounding of a negative half
    // shows: 20 - 33 = -13, and half of it is -6, not -7.
    GridImage pattern(33, 12, std::vector<std::string>(12, std::string(33, 'x')));
    World w;
    TImageSprite* s = w.Add(&pattern, 100, 50);
    s->Width = 20;
    // A negative height is kept as it is: the shift is (-10 - 12) / 2 = -11, and Bottom ends up
    // above Top.
    s->Height = -10;
    TRect bounds, drawn;
    s->GetBounds(bounds);
    s->DrawRect(drawn);
    EXPECT_EQ(drawn.Left - bounds.Left, -6) << "(20 - 33) div 2 truncates toward zero";
    EXPECT_EQ(drawn.Top - bounds.Top, -11);
    EXPECT_EQ(drawn.Right - drawn.Left, 20) << "the size is the sprite's";
    EXPECT_EQ(drawn.Bottom - drawn.Top, -10);
}

TEST(ImageSprite, DrawRectAtExtremeCoordinatesKeepsTheSpritesSize) {
    // the bounds wrap around past the 32-bit ends; the drawn rectangle must still be the
    // sprite's size, centred the same way, and be worked out without overflowing
    GridImage pattern(33, 12, std::vector<std::string>(12, std::string(33, 'x')));
    struct Case {
        const char* what;
        double x, y;
        int width, height;
    };
    const Case cases[] = {
        {"far right: Right wraps below Left", 1e300, 0, 56, 42},
        {"at the largest integer", 2147483647.0, 2147483647.0, 20, 12},
        {"far left with a negative height", -1e300, -1e300, 20, -10},
        {"the centring shift wraps past the smallest integer", -1e300, 0, 1, 1},
    };
    // Reduces a 64-bit value modulo 2^32 into the signed range, which is how the drawn rectangle
    // is expected to wrap. For example, -2147483648 - 16 becomes 2147483632.
    const auto wrapped = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        TImageSprite* s = w.Add(&pattern, c.x, c.y, /*pixelHit=*/true);
        // A second sprite at the same place, also with PixelHit, gives CheckHits below a partner
        // to compare pixels with.
        TImageSprite* other = w.Add(&pattern, c.x, c.y, /*pixelHit=*/true);
        // Replaces the 33 x 12 that Add took from the image, so the centring shift is not zero in
        // both directions.
        s->Width = other->Width = c.width;
        s->Height = other->Height = c.height;
        TRect bounds, drawn;
        s->GetBounds(bounds);
        s->DrawRect(drawn);
        // Worked out in 64 bits, so the expected values cannot overflow themselves. A 1 x 1 sprite
        // gives shifts of -16 and -5.
        const std::int64_t shiftX = (std::int64_t{c.width} - 33) / 2, shiftY = (std::int64_t{c.height} - 12) / 2;
        EXPECT_EQ(drawn.Left, wrapped(bounds.Left + shiftX));
        EXPECT_EQ(drawn.Top, wrapped(bounds.Top + shiftY));
        EXPECT_EQ(drawn.Right, wrapped(std::int64_t{drawn.Left} + c.width));
        EXPECT_EQ(drawn.Bottom, wrapped(std::int64_t{drawn.Top} + c.height));
        // painting and the pixel test take the same rectangle
        s->OnPaint();
        // Neither call has an expected result. They must just get through these coordinates
        // without an overflow or a bad read.
        s->CheckHits();
    }
}

// A sprite past an edge moves by multiples of the surface size plus its own size, here 800 + 56 =
// 856 across and 600 + 42 = 642 down. So 810 becomes 810 - 856 = -46, and -100 becomes 756. The
// edge itself does not count as past: 800 stays, while 801 becomes -55.
TEST(ImageSprite, WrapBringsASpriteBackAtTheOppositeEdge) {
    struct Case {
        const char* what;
        double x, y;
        int left, top;
    };
    const Case cases[] = {
        {"past the right edge", 810, 0, -46, 0},
        {"past the left edge", -100, 0, 756, 0},
        {"at the right edge itself", 800, 0, 800, 0},
        {"one more", 801, 0, -55, 0},
        {"past the bottom", 0, 650, 0, 650 - 642},
        {"far above", 0, -700, 0, -700 % 642 + 642},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Wrapping uses the sprite's size and not its image, so none is given and the size is set
        // by hand.
        TImageSprite* s = w.Add(nullptr, c.x, c.y);
        s->Width = 56;
        s->Height = 42;
        s->Wrap = true;
        TRect r;
        s->GetBounds(r);
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        // The rectangle is moved as a whole, so its width must survive the wrap.
        EXPECT_EQ(r.Right - r.Left, 56);
    }
}

// A surface span plus width of 0 would divide by zero; the position is then left unwrapped.
TEST(ImageSprite, WrapWithAZeroSpanLeavesThePositionAlone) {
    // The sprite's size is left at 0 as well, which makes both spans 0 and the expected rectangle
    // empty at the sprite's position.
    TSpriteEngine engine;  // no surface yet: SurfaceBounds is (0, 0, 0, 0)
    auto* s = NewSprite<TImageSprite>(&engine);
    s->Wrap = true;
    s->X = 37;
    s->Y = -12;
    TRect r;
    s->GetBounds(r);
    EXPECT_EQ(r, (TRect{37, -12, 37, -12}));
}

// The remainder takes the sign of the dividend, and the divisor is added once if it is negative:
// -100 % 856 is -100, then 756. A remainder of 0 stays 0, so -856 gives 0 and not 856. With a
// negative divisor the same addition moves the result further down, as in the -7 case.
TEST(IntMod, SignOfTheDividendThenShiftedUp) {
    struct Case {
        std::int32_t a, n, expected;
    };
    const Case cases[] = {
        {810, 856, 810},
        {-100, 856, 756},
        {1712, 856, 0},
        {-856, 856, 0},
        {7, -3, 1},
        {-7, -3, -4},      // a negative divisor: -1, then -1 + -3
        {INT_MIN, -1, 0},  // would overflow the division
        {5, 0, 5},         // a zero divisor leaves the value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " mod " + std::to_string(c.n));
        EXPECT_EQ(IntMod(c.a, c.n), c.expected);
    }
}

// The same rule for fractions: -8.25 leaves -0.25, and adding 8 gives 7.75. The upper end is
// excluded, so 16 becomes 0, and a zero divisor returns the value unchanged.
TEST(FloatMod, IntoZeroToN) {
    struct Case {
        double x;
        std::int32_t n;
        double expected;
    };
    const Case cases[] = {{8.5, 8, 0.5}, {-0.25, 8, 7.75}, {-8.25, 8, 7.75}, {3.0, 0, 3.0}, {16.0, 8, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " mod " + std::to_string(c.n));
        EXPECT_NEAR(FloatMod(c.x, c.n), c.expected, 1e-12);
    }
}

// The result takes the larger Left and Top and the smaller Right and Bottom, and is written even
// when it is empty. Rectangles that lie apart therefore give an inverted one, such as (6, 6, 4,
// 4), and a caller has to go by the return value. Touching edges share no pixel and count as
// empty.
TEST(ClipRect, IntersectionAndWhetherItIsEmpty) {
    struct Case {
        const char* what;
        TRect a, b, expected;
        bool nonEmpty;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, -5, 20, 5}, {5, 0, 10, 5}, true},
        {"touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},
        {"apart", {0, 0, 4, 4}, {6, 6, 9, 9}, {6, 6, 4, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because ClipRect overwrites its first argument and the cases are const.
        TRect a = c.a;
        EXPECT_EQ(ClipRect(a, c.b), c.nonEmpty);
        EXPECT_EQ(a, c.expected);
    }
}

TEST(PixelsTouch, HandMadePatterns) {
    // three 3 x 3 patterns on one surface: a ring, a dot in the middle, a top-left pixel
    GridImage shapes(3, 3, {"###...#..", "#.#.#....", "###......"});
    const TDirectDrawSurface* s = &shapes.Surface();
    const TRect ring = shapes.PatternRect(0), dot = shapes.PatternRect(1), corner = shapes.PatternRect(2);
    struct Case {
        const char* what;
        TRect a;
        int xa, ya;
        TRect b;
        int xb, yb;
        bool expected;
    };
    // A hit needs an opaque pixel of both patterns at the same place. With the dot at (11, 10) its
    // pixel falls on (12, 11), which is the ring's right column. With the corner at (-1, -1) the
    // dot's pixel meets the corner pattern's (2, 2), a key pixel, so there is no hit although the
    // rectangles overlap.
    const Case cases[] = {
        {"the dot in the ring's hole: key meets opaque", ring, 10, 10, dot, 10, 10, false},
        {"the dot on the ring's right side", ring, 10, 10, dot, 11, 10, true},
        {"the corner pixel on the ring's corner", ring, 10, 10, corner, 10, 10, true},
        {"the corner pixel in the ring's hole", ring, 10, 10, corner, 11, 11, false},
        {"patterns sharing only an edge", ring, 10, 10, ring, 13, 10, false},
        {"ring on ring, sharing one corner pixel", ring, 10, 10, ring, 12, 12, true},
        {"the dot against the corner: each read at its own place", dot, 0, 0, corner, -1, -1, false},
        {"the dot against the corner, lined up", dot, 0, 0, corner, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PixelsTouch(s, c.a, c.xa, c.ya, s, c.b, c.xb, c.yb), c.expected);
        // Swapping the two sides must not change the answer, as either sprite of a pair may be the
        // one that asks.
        EXPECT_EQ(PixelsTouch(s, c.b, c.xb, c.yb, s, c.a, c.xa, c.ya), c.expected) << "either way round";
    }
}

// A pattern index outside the image has no surface and the empty rectangle: the answer is the
// rectangle test, true exactly when the empty rectangle's corner is strictly inside the other.
TEST(PixelsTouch, APatternOutsideTheImageFallsBackToRectangles) {
    // All pixels are key, so a pixel comparison could never answer true. The true case below can
    // come only from the rectangle test.
    GridImage shapes(3, 3, {"...", "...", "..."});
    const TDirectDrawSurface* s = &shapes.Surface();
    EXPECT_EQ(shapes.PatternSurface(1), nullptr);
    struct Case {
        const char* what;
        int xb, yb;
        bool expected;
    };
    const Case cases[] = {
        {"corner strictly inside", 1, 1, true},
        {"corner on the left edge", 0, 1, false},
        {"corner on the far edge", 3, 1, false},
        {"corner outside", 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PixelsTouch(s, shapes.PatternRect(0), 0, 0, nullptr, shapes.PatternRect(1), c.xb, c.yb), c.expected);
    }
}

TEST(PixelsTouch, DepthsLocksAndKeys) {
    // One surface for each pixel depth, as the key is compared differently in each.
    TDirectDrawSurface deep(4, 4, 24), shallow(4, 4, 16), bytes(4, 4, 8), wide(4, 4, 32);
    const TRect all{0, 0, 4, 4};
    // Pixels of different depths are not compared: the answer is yes although nothing was drawn on
    // either surface.
    EXPECT_TRUE(PixelsTouch(&deep, all, 0, 0, &shallow, all, 1, 1)) << "different depths count as a hit";
    EXPECT_FALSE(PixelsTouch(&shallow, {2, 2, 6, 6}, 0, 0, &shallow, all, 0, 0))
        << "a region off its surface cannot be locked: no hit, and no read out of bounds";
    EXPECT_FALSE(PixelsTouch(&shallow, all, 0, 0, &shallow, all, 1, 1)) << "all key on both";

    struct Case {
        const char* what;
        TDirectDrawSurface* s;
        std::uint32_t key, pixel;
        bool hit;
    };
    // At 24 bits all three bytes count, so 0x123457 differs from the key 0x123456. At 32 bits the
    // top byte is ignored, so 0xFF123456 still matches the key 0x00123456 and is transparent.
    const Case cases[] = {
        {"8 bits: a byte other than the key", &bytes, 7, 8, true},
        {"8 bits: the key", &bytes, 7, 7, false},
        {"24 bits: the key read as three bytes", &deep, 0x123456, 0x123456, false},
        {"24 bits: one byte differs", &deep, 0x123456, 0x123457, true},
        {"32 bits: only the top byte differs", &wide, 0x00123456, 0xFF123456, false},
        {"32 bits: opaque", &wide, 0x00123456, 0x00123450, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDirectDrawSurface& s = *c.s;
        s.SetColorKey(c.key);
        // Everything is key except the one pixel set next. The surface is compared with itself at
        // the same place, so that pixel meets itself and alone decides the answer.
        s.Fill(c.key);
        s.SetPixel(2, 2, c.pixel);
        EXPECT_EQ(PixelsTouch(&s, all, 0, 0, &s, all, 0, 0), c.hit);
    }
}

// The masks are only a faster way to the same answer: compare them with the plain reading on
// random patterns (widths across the 64-pixel words) at random offsets.
TEST(PixelsTouch, MasksAnswerLikeThePlainReading) {
    // A fixed seed, so a failing round comes back in the next run of the same build.
    std::mt19937 rng(12345);
    int hits = 0, missesWithOverlap = 0;
    for (int round = 0; round < 80; ++round) {
        const int wa = 1 + static_cast<int>(rng() % 150), ha = 1 + static_cast<int>(rng() % 20);
        const int wb = 1 + static_cast<int>(rng() % 150), hb = 1 + static_cast<int>(rng() % 20);
        // Half the rounds on average are sparse (1 to 20 opaque pixels in a thousand), which gives
        // overlaps without a hit. The others are dense (50 to 449), which gives plenty of hits.
        const auto perMille = rng() % 2 ? 1 + rng() % 20 : 50 + rng() % 400;  // opaque pixels
        auto make = [&](int w, int h) {
            // Larger than the pattern by 5 and 3, so the pattern's rectangle can start at up to
            // (4, 2) and still lie on the surface. The masks are then read from places other than
            // the start of a row.
            auto s = std::make_unique<TDirectDrawSurface>(w + 5, h + 3);
            s->SetColorKey(0xF81F);
            // Opaque values are made odd, so they are never 0. One may still equal the key, which
            // does no harm, as both surfaces of a pair hold the same value.
            for (int y = 0; y < h + 3; ++y)
                for (int x = 0; x < w + 5; ++x)
                    s->SetPixel(
                        x, y, rng() % 1000 < perMille ? static_cast<std::uint32_t>(rng() % 0x10000) | 1 : 0xF81Fu);
            return s;
        };
        auto plainA = make(wa, ha), plainB = make(wb, hb);
        TDirectDrawSurface maskedA(plainA->Width(), plainA->Height()), maskedB(plainB->Width(), plainB->Height());
        for (auto [from, to] : {std::pair{plainA.get(), &maskedA}, std::pair{plainB.get(), &maskedB}}) {
            // Drawn without transparency so that key pixels are copied too, which makes the two
            // surfaces identical apart from the mask.
            to->Draw(0, 0, *from, {0, 0, from->Width(), from->Height()}, false);
            to->SetColorKey(from->ColorKey());
            // Comes last, since the mask depends on both the pixels and the colour key.
            to->PrepareOpacityMask();
        }
        const TRect ra = Bounds(static_cast<int>(rng() % 5), static_cast<int>(rng() % 3), wa, ha);
        const TRect rb = Bounds(static_cast<int>(rng() % 5), static_cast<int>(rng() % 3), wb, hb);
        for (int k = 0; k < 40; ++k) {
            // Offsets run from -160 to 159 and from -22 to 21, a little beyond the largest pattern
            // (150 x 20), so b can fall clear of a on any side as well as across it.
            const int xb = static_cast<int>(rng() % 320) - 160, yb = static_cast<int>(rng() % 44) - 22;
            const bool plain = PixelsTouch(plainA.get(), ra, 0, 0, plainB.get(), rb, xb, yb);
            const bool masked = PixelsTouch(&maskedA, ra, 0, 0, &maskedB, rb, xb, yb);
            ASSERT_EQ(masked, plain) << "round " << round << " at " << xb << "," << yb;
            // Rectangles that overlap without a hit are the cases where the pixels decide, so they
            // are counted apart from plain misses.
            const bool overlap = RectsOverlap(Bounds(0, 0, wa, ha), Bounds(xb, yb, wb, hb));
            if (plain) ++hits;
            if (!plain && overlap) ++missesWithOverlap;
        }
    }
    // Guards the test itself: if nearly all rounds gave the same answer, the agreement above would
    // prove little.
    EXPECT_GT(hits, 100) << "the cases must include both answers";
    EXPECT_GT(missesWithOverlap, 100);
}

TEST(AcceptsHit, PixelHitAsksForThePixelTest) {
    GridImage ring(3, 3, {"###", "#.#", "###"});
    GridImage dot(3, 3, {"...", ".#.", "..."});
    World w;
    TImageSprite* a = w.Add(&ring, 10, 10, true);
    TImageSprite* b = w.Add(&dot, 10, 10, false);
    // Not an image sprite, so there is no pattern to compare. At 100 x 100 it covers both of the
    // others and adds one hit to their counts.
    TSprite* plain = NewSprite<TSprite>(&w.engine);
    plain->Width = plain->Height = 100;
    EXPECT_FALSE(a->AcceptsHit(*b)) << "the dot sits in the ring's hole";
    EXPECT_TRUE(b->AcceptsHit(*a)) << "without PixelHit the answer is yes";
    EXPECT_TRUE(a->AcceptsHit(*plain)) << "a sprite that is not an image sprite";
    EXPECT_EQ(a->CheckHits(), 1) << "the plain sprite only";
    // A hit needs the consent of both sprites: b accepts a, but a has PixelHit and finds the dot
    // in its hole.
    EXPECT_EQ(b->CheckHits(), 1) << "asked both ways, the ring refuses";
    // One pixel to the right puts the dot at (12, 11), on the ring's right column, so the ring now
    // agrees.
    b->X = 11;
    EXPECT_EQ(b->CheckHits(), 2) << "the dot on the ring's side, and the plain sprite";
    b->Image = nullptr;
    EXPECT_TRUE(a->AcceptsHit(*b)) << "no image: the rectangle test of an empty pattern";
}

// Every frame of a multi-pattern image is compared at its own place on the shared surface.
TEST(AcceptsHit, EachFrameAtItsOwnPlace) {
    // The frames lie side by side, so the frame number selects a pair of columns: 0 and 1, 2 and
    // 3, or 4 and 5.
    GridImage frames(2, 2, {"#.....", "....##"});  // frame 0: top-left, frame 1: nothing, frame 2: bottom row
    GridImage pellet(1, 1, {"#"});
    World w;
    TImageSprite* ship = w.Add(&frames, 0, 0, true);
    TImageSprite* shot = w.Add(&pellet, 0, 0);
    struct Case {
        int frame, x, y;
        bool hit;
    };
    // The single pixel of the pellet probes one place of the frame. Frames 0 and 2 answer in
    // opposite ways at (0, 0) and (1, 1), so reading the wrong frame's columns would show.
    const Case cases[] = {
        {0, 0, 0, true}, {0, 1, 1, false}, {1, 0, 0, false}, {1, 1, 1, false}, {2, 1, 1, true}, {2, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        ship->FramePos = c.frame;
        shot->X = c.x;
        shot->Y = c.y;
        EXPECT_EQ(ship->AcceptsHit(*shot), c.hit);
    }
}

TEST(OnPaint, DrawsTheFrameCentredAndSkipsWhatIsMissing) {
    GridImage frames(2, 2, {"12.4", "3..5"}, true);
    World w;
    TDirectDrawSurface small(6, 4);
    w.engine.SetSurface(&small);
    TImageSprite* s = w.Add(&frames, 1, 1);
    // The shift is (4 - 2) / 2 = 1, so the pattern starts at column 2. Frame 1 is ".4" over ".5",
    // and its opaque pixels land in column 3.
    s->Width = 4;  // the 2-wide pattern is centred: one column in
    s->FramePos = 1;
    auto row = [&](int y) {
        std::string r;
        // The background is the number 9, while GridImage stores character codes, so 9 is turned
        // into a digit and other values are shown as the character they hold.
        for (int x = 0; x < 6; ++x) r += small.Pixel(x, y) == 9 ? '9' : static_cast<char>(small.Pixel(x, y));
        return r;
    };
    small.Fill(9);
    w.engine.DrawAll();
    EXPECT_EQ(row(1), "999499") << "frame 1's key pixel leaves the background";
    EXPECT_EQ(row(2), "999599");
    EXPECT_EQ(w.engine.PaintCount, 1);

    // Only patterns 0 and 1 exist, so the sprite has nothing to draw and the background must stay
    // whole.
    s->FramePos = 5;  // outside the patterns
    small.Fill(9);
    w.engine.DrawAll();
    EXPECT_EQ(row(1), "999999");
    // Detached before the image is removed, so a missing surface and a missing image are tried
    // separately.
    w.engine.SetSurface(nullptr);
    w.engine.DrawAll();  // no surface: nothing is drawn, and nothing breaks
    s->Image = nullptr;
    w.engine.SetSurface(&small);
    w.engine.DrawAll();
    EXPECT_EQ(row(1), "999999");
}

// Rectangles and places from anywhere in the 32-bit range give an answer, never a read outside
// a surface or an arithmetic overflow (the sanitizer build runs this).
TEST(PixelsTouch, ExtremeInputsAreAnsweredSafely) {
    TDirectDrawSurface s(8, 8);
    // Filled with an opaque value, so a false below comes from the rectangles and places and not
    // from key pixels.
    s.Fill(1);
    s.PrepareOpacityMask();
    // The same picture without a mask, so the cases go through the plain reading as well as the
    // mask reading.
    TDirectDrawSurface plain(8, 8);
    plain.Fill(1);
    // Differences between these two do not fit in 32 bits: the distance between the places in the
    // first case and the width of the rect in the second are both 2^32 - 1.
    const std::int32_t big = INT_MAX, small = INT_MIN;
    struct Case {
        const char* what;
        TRect a;
        int xa, ya;
        TRect b;
        int xb, yb;
        bool expected;
    };
    // The last case shows that the false answers are not given for everything: at (7, 7) the two
    // squares share exactly one pixel, and it is opaque in both.
    const Case cases[] = {
        {"places at the two ends of the range", {0, 0, 8, 8}, small, small, {0, 0, 8, 8}, big, big, false},
        {"a rect wider than the range", {small, 0, big, 8}, 0, 0, {0, 0, 8, 8}, 0, 0, false},
        {"an inverted rect", {8, 8, 0, 0}, 0, 0, {0, 0, 8, 8}, 0, 0, false},
        {"a rect past the surface", {4, 4, 12, 12}, 0, 0, {0, 0, 8, 8}, 0, 0, false},
        {"a rect before the surface", {-4, 0, 4, 8}, 0, 0, {0, 0, 8, 8}, 0, 0, false},
        {"the same rects, on the surface", {0, 0, 8, 8}, 0, 0, {0, 0, 8, 8}, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PixelsTouch(&s, c.a, c.xa, c.ya, &s, c.b, c.xb, c.yb), c.expected);
        EXPECT_EQ(PixelsTouch(&plain, c.a, c.xa, c.ya, &plain, c.b, c.xb, c.yb), c.expected);
    }
}
