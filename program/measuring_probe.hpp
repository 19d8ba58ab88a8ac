// Where a measuring build of the game (tools/measure-startup) attaches to the real program. The game
// links session/no_probe.cpp, which attaches nothing, so it carries no probe code.
#pragma once

#include <memory>

namespace platform {
class SdlApplication;
struct LoopHandlers;
}  // namespace platform
class TForm1;

class MeasuringProbe {
public:
    virtual ~MeasuringProbe() = default;
};

// Called once the form exists and before the loop runs; the probe is kept until the loop has ended.
std::unique_ptr<MeasuringProbe> AttachMeasuringProbe(platform::SdlApplication& app, TForm1& form,
                                                     platform::LoopHandlers& handlers);
