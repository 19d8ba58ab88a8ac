// Sound through SDL2_mixer. Wave n always plays on mixer channel n, so starting it again halts and
// rewinds it (a wave never overlaps itself) while different waves mix.
#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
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
    }
    ~SdlAudio() override {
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
        if (!chunk) return;  // not loaded: not ready
        Mix_PlayChannel(wave, chunk, -1);  // halts what the channel played, then loops from the first sample
        if (!m_focused) Mix_Pause(wave);
    }

    void Stop(int wave) override {
        Slot(wave);
        Mix_HaltChannel(wave);
    }

    // The message loop calls this on the window's focus events: the sounds fall silent while another
    // application has the focus, and go on where they were.
    void SetFocus(bool focused) override {
        m_focused = focused;
        if (focused)
            Mix_Resume(-1);
        else
            Mix_Pause(-1);
    }

private:
    static std::size_t Slot(int wave) {
        if (wave < 0 || wave >= kWaveSlots)
            throw std::out_of_range("wave " + std::to_string(wave) + ": no such sound (0.." +
                                    std::to_string(kWaveSlots - 1) + ")");
        return static_cast<std::size_t>(wave);
    }

    std::array<std::unique_ptr<Mix_Chunk, ChunkFreer>, kWaveSlots> m_chunks;
    bool m_focused = true;
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
    // No device (none present, or no driver works): silent from here on, no message.
    if (Mix_OpenAudio(kOutputRateHz, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) return nullptr;
    return std::make_unique<SdlAudio>();
}

}  // namespace platform
