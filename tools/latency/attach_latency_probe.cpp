// The latency measuring build's attachment: the probe watches keypad 5, whose state changes nothing
// in the game, and wraps the frame tick to see which frame's Sample first held it.
#include "game/form.hpp"
#include "session/measuring_probe.hpp"
#include "platform/sdl_app.hpp"
#include "tools/latency/latency_probe.hpp"

namespace {
class AttachedLatencyProbe final : public MeasuringProbe {
public:
    AttachedLatencyProbe(platform::SdlApplication& app, TForm1& form)
        : m_probe(app, [&form] { return form.DXInput1.InputStates.Contains(InputButton8); }) {}
    LatencyProbe& Probe() { return m_probe; }

private:
    LatencyProbe m_probe;
};
}  // namespace

std::unique_ptr<MeasuringProbe> AttachMeasuringProbe(platform::SdlApplication& app, TForm1& form,
                                                     platform::LoopHandlers& handlers) {
    auto probe = std::make_unique<AttachedLatencyProbe>(app, form);
    handlers.Timer = probe->Probe().Wrap(handlers.Timer);
    return probe;
}
