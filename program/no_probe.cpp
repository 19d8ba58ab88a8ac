// The game as players get it: no measuring probe.
#include "program/measuring_probe.hpp"

std::unique_ptr<MeasuringProbe> AttachMeasuringProbe(platform::SdlApplication&, TForm1&, platform::LoopHandlers&) {
    return nullptr;
}
