// Sound through SDL2_mixer. Wave n always plays on mixer channel n, so starting it again halts and
// rewinds it (a wave never overlaps itself) while different waves mix.
#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

constexpr int kOutputRateHz = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;

struct ChunkFreer {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

class SdlAudio final : public Audio {
public:
    SdlAudio() {
        Mix_AllocateChannels(kWaveSlots);
        Mix_ReserveChannels(kWaveSlots);  // nothing else may take a wave's channel
        Mix_RegisterEffect(MIX_CHANNEL_POST, &SilenceWhileAway, nullptr, &m_away);
    }
    ~SdlAudio() override {
        Mix_UnregisterEffect(MIX_CHANNEL_POST, &SilenceWhileAway);
        Mix_HaltChannel(-1);
        for (auto& chunk : m_chunks) chunk.reset();
        Mix_CloseAudio();
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Load(int wave, std::span<const std::uint8_t> riffWave) override {
        const std::size_t slot = Slot(wave);
        SDL_RWops* stream = SDL_RWFromConstMem(riffWave.data(), static_cast<int>(riffWave.size()));
        Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (!chunk) throw std::runtime_error("Wave is invalid");
        Mix_HaltChannel(wave);
        m_chunks[slot].reset(chunk);
    }

    void Play(int wave) override {
        Mix_Chunk* chunk = m_chunks[Slot(wave)].get();
        if (!chunk) return;                // not loaded: not ready
        Mix_PlayChannel(wave, chunk, -1);  // halts what the channel played, then loops from the first sample
        if (m_paused) Mix_Pause(wave);     // held with the rest until the player goes on
    }

    void Stop(int wave) override {
        Slot(wave);
        Mix_HaltChannel(wave);
    }

    // The message loop calls this on the window's focus events. The sounds are only silenced while
    // another application has the focus: they play on unheard, so on return each is where it would
    // have been, and a cue started meanwhile is not heard late from its start. The finished mix is
    // silenced rather than the channels: SDL_mixer holds a channel at volume 0 where it is.
    void SetFocus(bool focused) override { m_away = !focused; }

    // The player's pause holds every channel where it is, the music and the cues alike.
    void SetPaused(bool paused) override {
        m_paused = paused;
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

    // each wave has its own reserved channel, so the channel's volume is the wave's
    void SetVolume(int wave, int percent) override {
        Mix_Volume(static_cast<int>(Slot(wave)), std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100);
    }

private:
    // On the mixer's thread, once per mixed buffer.
    static void SDLCALL SilenceWhileAway(int /*channel*/, void* stream, int length, void* away) {
        // the device mixes signed 16-bit samples (the format is not allowed to change), silent at 0
        if (static_cast<const std::atomic<bool>*>(away)->load(std::memory_order_relaxed))
            std::memset(stream, 0, static_cast<std::size_t>(length));
    }

    static std::size_t Slot(int wave) {
        if (wave < 0 || wave >= kWaveSlots)
            throw std::out_of_range("wave " + std::to_string(wave) + ": no such sound (0.." +
                                    std::to_string(kWaveSlots - 1) + ")");
        return static_cast<std::size_t>(wave);
    }

    std::array<std::unique_ptr<Mix_Chunk, ChunkFreer>, kWaveSlots> m_chunks;
    std::atomic<bool> m_away{false};  // another application has the focus
    bool m_paused = false;            // by the player
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
    // No device (none present, or no driver works): silent from here on, no message.
    if (Mix_OpenAudio(kOutputRateHz, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) return nullptr;
    return std::make_unique<SdlAudio>();
}

}  // namespace platform
