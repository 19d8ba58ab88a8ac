// A sound device that plays nothing and records what it was asked, in order, for tests and the
// headless simulator.
#pragma once

#include <array>
#include <vector>

#include "platform/audio.hpp"

namespace platform {

enum class AudioCallKind { Load, Play, Stop, Focus, Pause };

struct AudioCall {
    AudioCallKind Kind;
    int Wave;  // for Focus: 1 gained, 0 lost
    friend bool operator==(const AudioCall&, const AudioCall&) = default;
};

class RecordingAudio final : public Audio {
public:
    void Load(int wave, std::span<const std::uint8_t> file) override;
    void Play(int wave) override;
    void Stop(int wave) override;
    void SetFocus(bool focused) override;
    void SetPaused(bool paused) override;
    void SetVolume(int wave, int percent) override;
    void Audition(int wave) override { Auditions.push_back(wave); }
    void PlayPhrase() override { Phrase.push_back(true); }
    void StopPhrase() override { Phrase.push_back(false); }

    bool Playing(int wave) const;  // started and not stopped since
    std::vector<AudioCall> Calls;
    std::vector<bool> Phrase;  // the phrase's plays (true) and stops (false), apart from the waves' calls
    std::array<int, kWaveSlots> Volumes{100, 100, 100, 100, 100, 100};  // as last set
    std::vector<int> Auditions;  // the waves heard alone in the pause, apart from the waves' calls

private:
    std::array<bool, kWaveSlots> m_playing{};
};

}  // namespace platform
