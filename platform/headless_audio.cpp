// The recording sound device.
#include "platform/headless_audio.hpp"

#include <stdexcept>
#include <string>

namespace platform {
namespace {

// Appends load, play, stop, focus and pause requests to Calls in order, and keeps a playing flag
// and a volume for each wave. Slot checks the wave number first, so a bad one throws before
// anything is recorded.
std::size_t Slot(int wave) {
    if (wave < 0 || wave >= kWaveSlots)
        throw std::out_of_range("wave " + std::to_string(wave) + ": no such sound (0.." +
                                std::to_string(kWaveSlots - 1) + ")");
    return static_cast<std::size_t>(wave);
}

}  // namespace

void RecordingAudio::Load(int wave, std::span<const std::uint8_t> /*file*/) {
    Slot(wave);
    Calls.push_back({AudioCallKind::Load, wave});
}

void RecordingAudio::Play(int wave) {
    // Stays true until Stop, since no sound runs here that could end by itself.
    m_playing[Slot(wave)] = true;
    Calls.push_back({AudioCallKind::Play, wave});
}

void RecordingAudio::Stop(int wave) {
    m_playing[Slot(wave)] = false;
    Calls.push_back({AudioCallKind::Stop, wave});
}

void RecordingAudio::SetFocus(bool focused) { Calls.push_back({AudioCallKind::Focus, focused ? 1 : 0}); }

void RecordingAudio::SetPaused(bool paused) { Calls.push_back({AudioCallKind::Pause, paused ? 1 : 0}); }

// Overwrites the last value and leaves Calls alone.
void RecordingAudio::SetVolume(int wave, int percent) { Volumes[Slot(wave)] = percent; }

bool RecordingAudio::Playing(int wave) const { return m_playing[Slot(wave)]; }

}  // namespace platform
