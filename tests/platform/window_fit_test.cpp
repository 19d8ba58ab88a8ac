// The window on screens smaller than it: within the usable area less the frame, at 4:3, whole.
#include <gtest/gtest.h>

#include "platform/sdl_window_fit.hpp"

namespace {

using platform::FitWindow;
using platform::FrameEdges;
using platform::ScreenBox;

// Checks where an 800 x 600 window goes on a given screen and which sizes are offered for it, from
// rectangles alone. Expected boxes are the window's inside, so the frame's edges lie outside them.
// Each placement is compared with exact numbers and then, where there is room, against the rule
// that box plus frame stays in the usable area.
TEST(WindowFit, TheWindowStaysWhollyOnTheScreenAtItsShape) {
    struct Case {
        const char* what;
        ScreenBox usable;
        FrameEdges frame;
        ScreenBox window;
    };
    const FrameEdges none{}, titleBar{22, 1, 1, 1};
    // Title bar at 800 x 600: 22 above and 1 below leave 577 of height, 577 * 4 / 3 is 769 of
    // width, and half the spare 798 - 769 rounds down to 14, which with the left edge of 1 gives X
    // 15.
    const Case cases[] = {
        {"a larger screen: as asked, centred", {0, 0, 1024, 768}, none, {112, 84, 800, 600}},
        {"the same size, no window manager", {0, 0, 800, 600}, none, {0, 0, 800, 600}},
        {"the same size with a title bar: the frame fits too", {0, 0, 800, 600}, titleBar, {15, 22, 769, 577}},
        {"640 x 480", {0, 0, 640, 480}, none, {0, 0, 640, 480}},
        {"640 x 480 with a title bar", {0, 0, 640, 480}, titleBar, {15, 22, 609, 457}},
        {"portrait 600 x 800", {0, 0, 600, 800}, none, {0, 175, 600, 450}},
        {"portrait with a title bar", {0, 0, 600, 800}, titleBar, {1, 186, 598, 448}},
        {"a panel above: the usable area starts lower", {0, 30, 800, 570}, none, {20, 30, 760, 570}},
        {"a second screen to the right", {1920, 0, 640, 480}, none, {1920, 0, 640, 480}},
        {"no room at all", {0, 0, 0, 0}, none, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenBox box = FitWindow(c.usable, c.frame, 800, 600);
        EXPECT_EQ(box.X, c.window.X);
        EXPECT_EQ(box.Y, c.window.Y);
        EXPECT_EQ(box.Width, c.window.Width);
        EXPECT_EQ(box.Height, c.window.Height);
        // With no room the answer is still 1 x 1, which cannot lie inside an area of width 0.
        if (c.usable.Width > 0) {
            EXPECT_GE(box.X - c.frame.Left, c.usable.X);
            EXPECT_GE(box.Y - c.frame.Top, c.usable.Y);
            EXPECT_LE(box.X + box.Width + c.frame.Right, c.usable.X + c.usable.Width);
            EXPECT_LE(box.Y + box.Height + c.frame.Bottom, c.usable.Y + c.usable.Height);
        }
    }
}

}  // namespace

namespace {
TEST(WindowFit, SizePresetsAreTheHalfAndTheWholeMultiplesThatFit) {
    using platform::WindowSize;
    using Sizes = std::vector<WindowSize>;
    const FrameEdges none{}, titleBar{22, 1, 1, 1};
    EXPECT_EQ(platform::WindowSizePresets({0, 0, 1024, 768}, none), (Sizes{{400, 300}, {800, 600}}));
    EXPECT_EQ(platform::WindowSizePresets({0, 0, 1600, 1200}, none), (Sizes{{400, 300}, {800, 600}, {1600, 1200}}));
    EXPECT_EQ(platform::WindowSizePresets({0, 0, 1600, 1200}, titleBar), (Sizes{{400, 300}, {800, 600}}))
        << "the title bar takes the room 1600 x 1200 needed";
    // 2400 x 1800 with its frame needs 1823 of height and fits; 3200 x 2400 is taller than 2160.
    EXPECT_EQ(platform::WindowSizePresets({0, 0, 3840, 2160}, titleBar),
              (Sizes{{400, 300}, {800, 600}, {1600, 1200}, {2400, 1800}}));
    EXPECT_EQ(platform::WindowSizePresets({0, 0, 640, 480}, none), (Sizes{{400, 300}, {800, 600}}))
        << "800 x 600 stays on offer: the window shrinks itself to fit";
}
}  // namespace
