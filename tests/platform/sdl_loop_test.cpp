// The SDL application on SDL's dummy video driver (asked for explicitly, as a user may): the
// display sets up and presents, lost render targets or a lost device come back black with Restored
// told, the message loop stops ticking once the quit request is queued, carrying on after a failed
// tick, the tick runs late in its frame after the frame's one wait, and a hidden window ticks on at
// 60 Hz without presenting; Alt+Enter and F11 switch the screen mode without reaching the game's key
// handlers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl_app.hpp"
#include "platform/sdl_display.hpp"
#include "platform/sdl_error_box.hpp"

namespace {

class SdlLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // no screen: the error box of the failing tick must fall back to standard error, not wait
        // for a click on a real display
        if (const char* d = std::getenv("DISPLAY")) savedDisplay = d;
        unsetenv("DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        app = std::make_unique<platform::SdlApplication>();
        display = app->MakeDisplay();
    }
    void TearDown() override {
        display.reset();
        app.reset();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
    }
    std::string savedDisplay;
    std::unique_ptr<platform::SdlApplication> app;
    std::unique_ptr<TDXDraw> display;
    std::unique_ptr<platform::Audio> sound = platform::MakeSilentAudio();
};

TEST_F(SdlLoop, NoTickRunsAfterTheQuitRequestAndAFailedTickDoesNotStopTheLoop) {
    app->StartTimer();
    std::vector<std::int32_t> lags;
    int presentsSeen = 0;
    app->AfterFirstPresent = [&] { ++presentsSeen; };
    app->Run(*display,
             *sound,
             {nullptr,
              [&](std::int32_t lag) {
                  lags.push_back(lag);
                  if (lags.size() == 1) throw std::runtime_error("a tick that fails");  // reported, then on
                  if (display->IsReady()) display->Flip();
                  if (lags.size() == 4) app->Terminate();
              },
              nullptr});
    ASSERT_EQ(lags.size(), 4u) << "the loop reaches the quit request before another idle pass";
    for (std::int32_t lag : lags) EXPECT_GE(lag, 1);
    EXPECT_TRUE(display->Initialized()) << "showing the window set the display up";
    EXPECT_EQ(presentsSeen, 1);
    EXPECT_EQ(display->SurfaceWidth(), 800);
    EXPECT_EQ(display->SurfaceHeight(), 600);
}

// Both ways SDL tells of lost surfaces: the render targets alone, or the whole device (a new
// renderer and texture must be made for the same window).
class SdlLostSurfaces : public SdlLoop, public ::testing::WithParamInterface<Uint32> {};

TEST_P(SdlLostSurfaces, AreRestoredBlackAtTheNextTickHandlersHearRestoredAndFramesShowAgain) {
    std::vector<TDXDrawNotifyType> heard;
    int client = 0;
    display->RegisterNotifyEvent(&client, [&](TDXDraw&, TDXDrawNotifyType n) { heard.push_back(n); });
    int ticks = 0;
    bool readyAfterReset = false, flippedAfterReset = false;
    std::uint32_t pixelAfterReset = 1;
    std::string flipError;
    app->Run(*display,
             *sound,
             {nullptr,
              [&](std::int32_t) {
                  ++ticks;
                  if (ticks == 1) {
                      ASSERT_TRUE(display->IsReady());
                      display->Surface()->Fill(0xFFFF);
                      heard.clear();
                      SDL_Event reset{};
                      reset.type = GetParam();
                      SDL_PushEvent(&reset);
                  } else {
                      readyAfterReset = display->IsReady();
                      if (readyAfterReset) pixelAfterReset = display->Surface()->Pixel(10, 10);
                      try {
                          display->Flip();
                          flippedAfterReset = true;
                      } catch (const std::exception& e) {
                          flipError = e.what();
                      }
                      app->Terminate();
                  }
              },
              nullptr});
    EXPECT_TRUE(readyAfterReset) << "the first restore must succeed, no frame lost";
    EXPECT_EQ(pixelAfterReset, 0u);
    EXPECT_TRUE(flippedAfterReset) << flipError;
    EXPECT_EQ(heard, std::vector<TDXDrawNotifyType>({TDXDrawNotifyType::Restored}));
    display->UnRegisterNotifyEvent(&client);
}

INSTANTIATE_TEST_SUITE_P(ResetKinds, SdlLostSurfaces,
                         ::testing::Values(Uint32{SDL_RENDER_TARGETS_RESET}, Uint32{SDL_RENDER_DEVICE_RESET}),
                         [](const ::testing::TestParamInfo<Uint32>& kind) {
                             return kind.param == SDL_RENDER_DEVICE_RESET ? std::string("DeviceReset")
                                                                          : std::string("TargetsReset");
                         });

TEST_F(SdlLoop, TheWaitComesBeforeTheTickWhichStartsAsLateAsItsRecentFramesAllow) {
    std::vector<std::uint64_t> tickStarts;
    std::vector<platform::FrameTimes> frames;
    app->AfterPresent = [&](const platform::FrameTimes& t) { frames.push_back(t); };
    app->Run(*display,
             *sound,
             {nullptr,
              [&](std::int32_t) {
                  tickStarts.push_back(SDL_GetPerformanceCounter());  // where the game samples its input
                  if (display->IsReady()) display->Flip();
                  if (tickStarts.size() == 30) app->Terminate();
              },
              nullptr});
    ASSERT_EQ(frames.size(), 30u);
    const std::uint64_t hz = SDL_GetPerformanceFrequency();
    // the lead the display should have used, from the same readings: whatever the machine's load,
    // each frame's cost runs from when its work was due to the end of its present
    platform::FrameSchedule expected(hz);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const platform::FrameTimes& f = frames[i];
        EXPECT_LE(f.WorkStart, tickStarts[i]);
        EXPECT_LE(f.Ready, f.PresentStart);
        EXPECT_LE(f.PresentStart, f.PresentEnd);
        if (i > 0) {
            ASSERT_NE(f.WorkDue, 0u) << "every frame after the first waits before its work";
            EXPECT_GE(f.WorkStart, f.WorkDue) << "and not a moment less";
            EXPECT_EQ(std::optional<std::uint64_t>(f.WorkDue), expected.WorkDue());
            EXPECT_EQ(std::optional<std::uint64_t>(f.Deadline), expected.Pacer.UpcomingDeadline());
            EXPECT_LE(f.Deadline - f.WorkDue, hz / 60) << "never more than a frame ahead";
            EXPECT_GE(f.Deadline - f.WorkDue, hz * platform::WorkLead::kSlackLeastUs / 1'000'000);
        }
        expected.Presented(f.WorkDue, f.WorkStart, f.PresentEnd);
    }
}

TEST_F(SdlLoop, AHiddenWindowTicksOnAtSixtyHertzWithoutPresenting) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    ASSERT_STREQ(SDL_GetWindowTitle(window), platform::kApplicationTitle);
    auto* sdlDisplay = dynamic_cast<platform::SdlDisplay*>(display.get());
    ASSERT_NE(sdlDisplay, nullptr);
    std::vector<std::uint64_t> presents, frames, flipEnds;
    app->Run(*display,
             *sound,
             {nullptr,
              [&](std::int32_t) {
                  if (display->IsReady()) display->Flip();
                  presents.push_back(sdlDisplay->Presents());
                  frames.push_back(sdlDisplay->Frames());
                  flipEnds.push_back(SDL_GetPerformanceCounter());
                  if (presents.size() == 5) SDL_HideWindow(window);
                  if (presents.size() == 35) SDL_ShowWindow(window);
                  if (presents.size() == 40) app->Terminate();
              },
              nullptr});
    ASSERT_EQ(presents.size(), 40u);
    EXPECT_EQ(presents[4], 5u) << "shown: every tick presents";
    EXPECT_EQ(presents[34], 5u) << "hidden: no tick presents";
    EXPECT_EQ(presents[39], 10u) << "shown again: every tick presents";
    EXPECT_EQ(frames[39], 40u) << "every tick was paced, hidden or not";
    const std::uint64_t frame = SDL_GetPerformanceFrequency() / 60;
    // tick 6's and tick 35's deadlines are 29 frames apart (more after a stall); a tick's work begins
    // at most a frame (its lead) before its deadline, and tick 6 may end up to half a frame after its own
    EXPECT_GE(flipEnds[34] - flipEnds[5], 27 * (frame - 1)) << "the hidden ticks kept to 60 Hz";
}

SDL_Event KeyDown(Uint32 windowId, SDL_Scancode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId;
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_F(SdlLoop, ScreenSwitchKeysAreTheWindowsAndRepeatsAreNoPresses) {
    Uint32 windowId = 0;
    for (Uint32 id = 1; id < 16 && windowId == 0; ++id)
        if (SDL_GetWindowFromID(id)) windowId = id;
    ASSERT_NE(windowId, 0u);
    ASSERT_EQ(app->CurrentScreenMode(), platform::ScreenMode::FullScreen);
    std::vector<std::uint16_t> downs, presses;
    std::vector<platform::ScreenMode> modes;
    int ticks = 0;
    const auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    app->Run(*display,
             *sound,
             {[&](std::uint16_t key, std::uint32_t) { downs.push_back(key); },
              [&](std::int32_t) {
                  ++ticks;
                  if (ticks == 1) {
                      push(KeyDown(windowId, SDL_SCANCODE_P));
                      push(KeyDown(windowId, SDL_SCANCODE_P, KMOD_NONE, true));  // held: X's auto-repeat
                      push(KeyDown(windowId, SDL_SCANCODE_RETURN, KMOD_LALT));
                  } else if (ticks == 2) {
                      modes.push_back(app->CurrentScreenMode());
                      push(KeyDown(windowId, SDL_SCANCODE_F11));
                      push(KeyDown(windowId, SDL_SCANCODE_F11, KMOD_NONE, true));
                      push(KeyDown(windowId, SDL_SCANCODE_KP_ENTER));
                  } else {
                      modes.push_back(app->CurrentScreenMode());
                      app->Terminate();
                  }
              },
              [&](std::uint16_t key) { presses.push_back(key); }});
    EXPECT_EQ(downs, std::vector<std::uint16_t>({0x50, 0x50, 0x0D})) << "every key down as before, but no switch key";
    EXPECT_EQ(presses, std::vector<std::uint16_t>({0x50, 0x0D})) << "no auto-repeat counts as a press";
    EXPECT_EQ(modes,
              std::vector<platform::ScreenMode>({platform::ScreenMode::Window, platform::ScreenMode::FullScreen}))
        << "Alt+Enter left full screen, F11 went back; F11's auto-repeat did not switch again";
}

}  // namespace
