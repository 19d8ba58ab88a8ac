// The start-up measuring build: prints the wall clock at the first presented frame, then quits
// (tools/measure-startup compares it with the moment it started the program).
#include <cstdio>
#include <ctime>

#include "program/measuring_probe.hpp"
#include "platform/sdl_app.hpp"

std::unique_ptr<MeasuringProbe> AttachMeasuringProbe(platform::SdlApplication& app, TForm1&, platform::LoopHandlers&) {
    app.AfterFirstPresent = [&app] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("first-present-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        app.Terminate();
    };
    return nullptr;
}
