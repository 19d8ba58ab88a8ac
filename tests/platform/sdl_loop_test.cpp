// The SDL application on SDL's dummy video driver (asked for explicitly, as a user may): the
// display sets up and presents, lost render targets or a lost device come back black with Restored
// told, and the message loop stops ticking once the quit request is queued, carrying on after a
// failed tick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl_app.hpp"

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
};

TEST_F(SdlLoop, NoTickRunsAfterTheQuitRequestAndAFailedTickDoesNotStopTheLoop) {
    app->StartTimer();
    std::vector<std::int32_t> lags;
    int presentsSeen = 0;
    app->AfterFirstPresent = [&] { ++presentsSeen; };
    app->Run({nullptr, [&](std::int32_t lag) {
                  lags.push_back(lag);
                  if (lags.size() == 1) throw std::runtime_error("a tick that fails");  // reported, then on
                  if (display->IsReady()) display->Flip();
                  if (lags.size() == 4) app->Terminate();
              }});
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
    app->Run({nullptr, [&](std::int32_t) {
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
              }});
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

}  // namespace
