// Program entry: seed the random source, start SDL, create Form1 with its components, run the
// message loop until Escape, release everything and exit with 0.
#include <cstdio>
#include <memory>

#include "game/form.hpp"
#include "game/random.hpp"
#include "platform/sdl_app.hpp"

#ifdef TALV_MEASURE_STARTUP
#include <ctime>
#endif
#ifdef TALV_MEASURE_LATENCY
#include "tools/latency/latency_probe.hpp"
#endif

int main() {
    Randomize();

    std::unique_ptr<platform::SdlApplication> app;
    try {
        app = std::make_unique<platform::SdlApplication>();
    } catch (const platform::NoDisplayError& e) {
        std::fprintf(stderr, "DirectDraw cannot be initialized. %s\n", e.what());
        return 1;
    }

#ifdef TALV_MEASURE_STARTUP
    // the measuring build: print the wall clock at the first presented frame, then quit
    app->AfterFirstPresent = [&app] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first-present-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        app->Terminate();
    };
#endif

    FormPlatform platform;
    platform.Display = app->MakeDisplay();
    platform.Audio = app->OpenAudio();
    platform.Input = app->OpenInput();
    platform::SdlApplication* sdl = app.get();
    platform.Terminate = [sdl] { sdl->Terminate(); };
    platform.StartTimer = [sdl] { sdl->StartTimer(); };
    platform.HideCursor = [sdl] { sdl->HideCursor(); };

    {
        std::unique_ptr<TForm1> form;
        try {
            form = std::make_unique<TForm1>(std::move(platform));
        } catch (const std::exception& e) {
            // a stored sound that cannot be loaded ends the program at start-up (the pictures are
            // prepared, and any fault reported, when the display is set up)
            app->ShowError(e.what());
            return 1;
        }
        TForm1* window = form.get();
        platform::LoopHandlers handlers{
            [window](std::uint16_t key, std::uint32_t shift) { window->FormKeyDown(key, shift); },
            [window](std::int32_t lagCount) { window->DXTimer1Timer(lagCount); }};
#ifdef TALV_MEASURE_LATENCY
        // the measuring build watches keypad 5, whose state changes nothing in the game
        LatencyProbe probe(*sdl, [window] { return window->DXInput1.InputStates.Contains(InputButton8); });
        handlers.Timer = probe.Wrap(handlers.Timer);
#endif
        sdl->Run(handlers);
    }  // the form goes first: the display is released before the sprites are freed
    app.reset();
    return 0;
}
