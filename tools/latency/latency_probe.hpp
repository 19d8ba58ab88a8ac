// The probe of the latency-measuring build: when each key press reached the program and, for every
// presented frame, its timings and whether its Sample saw the watched key. tools/measure-latency
// reads what it prints at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class SdlApplication;
}

class LatencyProbe {
public:
    // keySeen tells whether the latest Sample holds the watched key's state. Key presses are
    // watched on an X connection of the probe's own (XInput2 raw events reach every client that
    // asks), so their arrival is stamped when the server sends them, not when the game looks.
    LatencyProbe(platform::SdlApplication& app, std::function<bool()> keySeen);
    ~LatencyProbe();  // stops watching and prints every record to standard output
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;

    // The frame tick with the probe around it: marks the frame it presented with its Sample's view.
    std::function<void(std::int32_t)> Wrap(std::function<void(std::int32_t)> tick);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
