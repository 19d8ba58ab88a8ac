// The sound device as the wave list uses it: load six waves once, start one looped from its first
// sample, stop it. A wave is a sound file the device's decoder reads (the game's are Ogg Vorbis). A device the game may
// run without: with none, the platform gives the silent one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

constexpr int kWaveSlots = 6;  // one per wave of the catalogue; Load/Play/Stop take 0..5

class Audio {
public:
    virtual ~Audio() = default;
    // Loads a sound file as the given slot, decoded once; throws std::runtime_error("Wave is invalid")
    // when the decoder cannot read it.
    virtual void Load(int wave, std::span<const std::uint8_t> file) = 0;
    // The same, for the one long wave (the music): decoded as it plays, from bytes that must outlive
    // the device. Loaded once, before it first plays.
    virtual void LoadStreamed(int wave, std::span<const std::uint8_t> file) { Load(wave, file); }
    virtual void Play(int wave) = 0;  // restart from the first sample, looped
    virtual void Stop(int wave) = 0;
    virtual void SetFocus(bool focused) { (void)focused; }  // silenced while another application has focus
    virtual void SetPaused(bool paused) { (void)paused; }   // silenced while the player pauses; resumes where it was
    // The player's volume for one wave, 0..100 (100: as recorded); a device without volumes ignores it.
    virtual void SetVolume(int wave, int percent) { (void)wave, (void)percent; }
    // While paused: the wave sounds alone for a moment at its volume now, from its start, so a
    // volume chosen in the pause is heard at once; what the pause holds stays held. Playing, nothing.
    virtual void Audition(int wave) { (void)wave; }

    // A phrase over the game that is none of the catalogue's waves (the end of a game's sting): loaded
    // once, played once from its start (not looped), held by the pause and faded by the focus and by
    // a stop as the waves are, at the player's volume for wave `volumeOf`.
    virtual void LoadPhrase(std::span<const std::uint8_t> file, int volumeOf) { (void)file, (void)volumeOf; }
    virtual void PlayPhrase() {}
    virtual void StopPhrase() {}
};

// Plays nothing: for a machine without a sound device, and for headless runs.
std::unique_ptr<Audio> MakeSilentAudio();

}  // namespace platform
