// The hall of fame once the ship is gone: the box it stands on, its rows and their colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/hall_panel.hpp"
#include "game/hud.hpp"
#include "platform/headless_display.hpp"

namespace {

using K = platform::CanvasCall::Kind;
// In RGB565 white has channels 31, 63 and 31. A quarter of each, rounded down, is 7, 15 and 7,
// which packs to 0x39E7, the value the tests below look for.
constexpr std::uint16_t kSky = 0xFFFF;  // white: a quarter of it is still told from black
// Both columns belong to the box: (800 - 460) / 2 = 170 and 170 + 460 - 1 = 629.
constexpr int kLeft = 170, kRight = 629;  // the 460-px box, centred on 800

// Returns the first call whose whole text matches, or null. Matching the whole text keeps the
// frags "3" apart from the place "3.". The pointer leads into the caller's vector and is good only
// while that stays unchanged.
const platform::CanvasCall* FindText(const std::vector<platform::CanvasCall>& calls, const std::string& text) {
    for (const platform::CanvasCall& c : calls)
        if (c.What == K::Text && c.Text == text) return &c;
    return nullptr;
}

// the colour in force at the call that writes `text`
platform::TextColor ColourOf(const std::vector<platform::CanvasCall>& calls, const std::string& text) {
    // Colour is canvas state, so the last Color call before the text is the one that applies to
    // it.
    platform::TextColor colour{};
    for (const platform::CanvasCall& c : calls) {
        if (c.What == K::Color) colour = c.Color;
        if (c.What == K::Text && c.Text == text) return colour;
    }
    // ADD_FAILURE marks the test as failed without leaving the function, so a value must still be
    // returned.
    ADD_FAILURE() << "no text '" << text << "'";
    return colour;
}

bool Same(platform::TextColor a, platform::TextColor b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

TEST(HallPanel, RowsBestFirstTheNewOneInGreenOnADarkenedEdgedBox) {
    TDirectDrawSurface surface(800, 600);
    surface.Fill(kSky);
    platform::RecordingCanvas canvas;
    // The times are in seconds, and the flag that is true marks the row to be written in green.
    // The second member is the note under the rows.
    const HallPanel panel{{{"ace", 12, 3 * 3600 + 5 * 60, false}, {"me", 3, 2640, true}, {"rookie", 0, 59, false}},
                          kHallChecking};
    DrawHallPanel(surface, canvas, panel);

    // title, three rows and the note: five lines of 30 px and 12 px of padding above and below
    const int height = 5 * 30 + 24, top = (600 - height) / 2, bottom = top + height - 1;
    // With five lines the height is 174, so top is 213, bottom 386 and middle 300.
    const int middle = top + height / 2;
    const std::uint16_t fill = ToRgb565(kHallFill.R, kHallFill.G, kHallFill.B);
    int filled = 0, quarter = 0;
    // Starts and stops two pixels inside the box, leaving out the grey outer edge and the blue
    // inner one. The recording canvas only logs the text, so no glyph disturbs the count.
    for (int y = top + 2; y < bottom - 1; ++y)
        for (int x = kLeft + 2; x < kRight - 1; ++x) {
            filled += surface.Pixel(x, y) == fill;
            quarter += surface.Pixel(x, y) == 0x39E7u;
        }
    // The area is 456 by 170 pixels, 77520 in all. The width is even, so a checkerboard gives
    // 38760 of each value.
    EXPECT_EQ(filled, quarter) << "half the box the dark fill, half a quarter of the sky, in a checkerboard";
    EXPECT_EQ(filled + quarter, (kRight - kLeft - 3) * (height - 4)) << "nothing inside left as it was";
    // Equal counts alone would also fit stripes along the rows; two neighbours in one row that
    // differ rule those out.
    EXPECT_NE(surface.Pixel(kLeft + 10, middle), surface.Pixel(kLeft + 11, middle));
    EXPECT_EQ(surface.Pixel(kLeft - 1, middle), kSky) << "the sky outside it as it was";
    EXPECT_EQ(surface.Pixel(kRight + 1, middle), kSky);
    EXPECT_EQ(surface.Pixel(400, top - 1), kSky);
    EXPECT_EQ(surface.Pixel(400, bottom + 1), kSky);
    for (const auto& [x, y] : {std::pair{kLeft, middle}, {kRight, middle}, {400, top}, {400, bottom}})
        EXPECT_EQ(surface.Pixel(x, y), ToRgb565(kHudHalo.R, kHudHalo.G, kHudHalo.B)) << "the halo-grey outer edge at " << x << ", " << y;
    // 0x001F sets the five low bits of RGB565, which is full blue with no red or green.
    EXPECT_EQ(surface.Pixel(kLeft + 1, middle), 0x001Fu) << "the blue inner edge";

    // the way on to the runs, a last line in green inside the box, one row further down
    platform::RecordingCanvas hinted;
    TDirectDrawSurface beside(800, 600);
    DrawHallPanel(beside, hinted, panel, HallHint("P"));
    const auto& hintedCalls = hinted.LastFrame();
    const auto hint = std::find_if(hintedCalls.begin(), hintedCalls.end(), [](const platform::CanvasCall& c) {
        return c.What == platform::CanvasCall::Kind::Text && c.Text == "P — проверить и посмотреть записи";
    });
    ASSERT_NE(hint, hintedCalls.end());
    // Six lines make the box 204 high, so its top moves up to 198 and the hint stands at 198 + 12
    // + 150 = 360.
    EXPECT_EQ(hint->Y, (600 - (6 * 30 + 24)) / 2 + 12 + 5 * 30);
    // Walks back from the hint to the nearest Color call, the one in force when the hint is
    // written.
    for (auto c = hint; c != hintedCalls.begin(); --c)
        if (c->What == platform::CanvasCall::Kind::Color) {
            EXPECT_TRUE(Same(c->Color, kHudGreen));
            break;
        }
    EXPECT_EQ(surface.Pixel(400, bottom - 1), 0x001Fu);

    const std::vector<platform::CanvasCall>& calls = canvas.LastFrame();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().What, K::Release) << "the canvas is given back before the frame is presented";
    const platform::CanvasCall* title = FindText(calls, kHallTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Y, top + 12);
    struct Row {
        const char* place;
        const char* name;
        const char* frags;
        const char* time;
        platform::TextColor colour;
    };
    // Times are shown as hours and minutes with the seconds dropped: 11100 gives 3:05, 2640 gives
    // 0:44 and 59 gives 0:00.
    const Row rows[] = {
        {"1.", "ace", "12", "3:05", kHudBlue},
        {"2.", "me", "3", "0:44", kHudGreen},
        {"3.", "rookie", "0", "0:00", kHudBlue},
    };
    int y = title->Y;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The title stands at 225, so the rows come at 255, 285 and 315 and the note at 345.
        y += 30;
        for (const char* text : {r.place, r.name, r.frags, r.time}) {
            const platform::CanvasCall* call = FindText(calls, text);
            ASSERT_NE(call, nullptr) << text;
            EXPECT_EQ(call->Y, y) << text;
            EXPECT_TRUE(Same(ColourOf(calls, text), r.colour)) << text;
        }
    }
    const platform::CanvasCall* note = FindText(calls, kHallChecking);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Y, y + 30);
    EXPECT_TRUE(Same(ColourOf(calls, kHallChecking), kHudBlue));
}

TEST(HallPanel, AnEmptyTableSaysSoAndAnEdgeNeverLeavesTheSurface) {
    TDirectDrawSurface small(300, 40);  // narrower and lower than the box
    small.Fill(kSky);
    platform::RecordingCanvas canvas;
    DrawHallPanel(small, canvas, HallPanel{});
    EXPECT_NE(FindText(canvas.LastFrame(), kHallEmpty), nullptr);
    const std::uint16_t fill = ToRgb565(kHallFill.R, kHallFill.G, kHallFill.B);
    // Adding the two neighbours makes the check independent of which of them holds the fill and
    // which the quarter. The operands are promoted to int, so the sum does not wrap at sixteen
    // bits.
    EXPECT_EQ(small.Pixel(150, 20) + small.Pixel(151, 20), fill + 0x39E7u) << "the fill and the quarter side by side";
}

}  // namespace
