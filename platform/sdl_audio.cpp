// Sound through SDL2_mixer. Each wave owns a few mixer channels (voices): starting it again fades
// the voice that sounds out over a few milliseconds while the wave starts afresh on another, so a
// restart never cuts a waveform (a click); different waves mix. Every change of level - a start,
// a stop, the pause and the focus - is a short ramp applied sample by sample: SDL_mixer's own fades
// step once per mixing buffer, which is itself a click. The phrase (the end sting) is one more slot
// with voices of its own, played once instead of looped. The music is SDL_mixer's one music stream,
// decoded as it plays: it has no voice of its own to ramp, so the mix starts silent and fades in with
// its first sound (the game starts the music once, before any cue), and a stop or a restart of the
// music fades the whole mix out and back in around it. The cues and the phrase are decoded on a
// thread of their own, so the first frames do not wait for them; a start waits for its own.
#include "platform/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>

namespace platform {
namespace {

constexpr int kOutputRateHz = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
// Three: a cue restarted twice within one mixing buffer still finds a silent voice.
constexpr int kVoicesPerWave = 3;
constexpr int kPhraseSlot = kWaveSlots;  // after the catalogue's waves
constexpr int kSlots = kWaveSlots + 1;
constexpr int kAuditionChannel = kSlots * kVoicesPerWave;  // one voice more: a wave heard in the pause
constexpr int kMixerChannels = kAuditionChannel + 1;
constexpr int kFadeInFrames = kOutputRateHz * 2 / 1000;       // 2 ms: keeps a cue's attack
constexpr int kFadeOutFrames = kOutputRateHz * 8 / 1000;      // 8 ms: too short to hear as a fade
constexpr int kMasterFadeFrames = kOutputRateHz * 12 / 1000;  // pause, resume, focus
constexpr int kExpireAfterFadeMs = 60;                        // a faded voice is halted once it is surely silent
constexpr int kAuditionFrames = kOutputRateHz * 6 / 10;       // 0.6 s of a wave heard in the pause, then faded
// SetPaused waits this long at most for the mix to fade before holding the channels, and closing
// before it lets the device go (a device that stalls must not hang the game). The fade itself takes
// a mixing buffer or two; the margin is for a machine so busy that the mixer's thread runs late,
// where holding the channels before the fade has been written cuts the mix with a click.
constexpr auto kPauseFadeWait = std::chrono::milliseconds(2000);

struct ChunkFreer {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
struct MusicFreer {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};

// Decodes sound files into chunks one after another, on one thread (the game's has the other core).
class ChunkDecoder {
public:
    ChunkDecoder() = default;
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;
    ~ChunkDecoder() {  // what was asked is decoded still: each result is its caller's to free
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_closing = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }

    // The bytes must outlive the decoding. A null chunk: the decoder could not read them.
    std::future<Mix_Chunk*> Decode(std::span<const std::uint8_t> file) {
        std::packaged_task<Mix_Chunk*()> job([file] {
            SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
            return stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        });
        std::future<Mix_Chunk*> chunk = job.get_future();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(std::move(job));
        }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        Work(false);  // a browser build without threads decodes here, before its first frame
#else
        if (!m_thread.joinable()) m_thread = std::thread([this] { Work(true); });
        m_wake.notify_one();
#endif
        return chunk;
    }

private:
    // Runs the jobs in turn; waiting for more until the decoder closes, or returning once none is left.
    void Work(bool wait) {
        for (;;) {
            std::packaged_task<Mix_Chunk*()> job;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                if (wait) m_wake.wait(hold, [this] { return m_closing || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<Mix_Chunk*()>> m_jobs;
    bool m_closing = false;
    std::thread m_thread;
};

// The bytes of an Ogg stream up to the end of the first page that completes `frames` frames: a
// stream of its own that the decoder reads to its end (the whole of it when it is shorter).
std::span<const std::uint8_t> OggOpening(std::span<const std::uint8_t> ogg, std::int64_t frames) {
    constexpr std::size_t kHeader = 27;
    std::size_t at = 0;
    while (at + kHeader <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0) {
        const std::size_t segments = ogg[at + 26];
        if (at + kHeader + segments > ogg.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += ogg[at + kHeader + i];
        const std::size_t end = at + kHeader + segments + body;
        if (end > ogg.size()) break;
        std::int64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | ogg[at + 6 + static_cast<std::size_t>(i)];
        at = end;
        if (granule >= frames) return ogg.first(at);
    }
    return ogg;
}

// A level moving linearly toward its target, one step per frame. The target is set by the game's
// thread; the level is moved by the mixer's.
struct Ramp {
    std::atomic<float> Level{0.0F};
    std::atomic<float> Target{0.0F};
    std::atomic<float> Step{1.0F};   // per frame
    std::atomic<int> FadeAfter{-1};  // frames until the level fades out by itself; -1: never
    int Channels = kOutputChannels;  // samples to a frame, as the device mixes

    void MoveTo(float target, int frames) {
        Step.store(1.0F / static_cast<float>(frames), std::memory_order_relaxed);
        Target.store(target, std::memory_order_relaxed);
    }
    bool Silent() const {
        return Level.load(std::memory_order_relaxed) == 0.0F && Target.load(std::memory_order_relaxed) == 0.0F;
    }

    // On the mixer's thread: scales signed 16-bit interleaved samples in place.
    void Apply(void* stream, int bytes) {
        auto* s = static_cast<std::int16_t*>(stream);
        const int frames = bytes / (2 * Channels);
        if (const int after = FadeAfter.load(std::memory_order_relaxed); after >= 0) {
            FadeAfter.store(after > frames ? after - frames : -1, std::memory_order_relaxed);
            if (after <= frames) {
                Step.store(1.0F / static_cast<float>(kFadeOutFrames), std::memory_order_relaxed);
                Target.store(0.0F, std::memory_order_relaxed);
            }
        }
        float level = Level.load(std::memory_order_relaxed);
        const float target = Target.load(std::memory_order_relaxed);
        const float step = Step.load(std::memory_order_relaxed);
        if (level == target && level == 1.0F) return;
        if (level == target && level == 0.0F) {
            std::fill(s, s + frames * Channels, std::int16_t{0});
            return;
        }
        for (int f = 0; f < frames; ++f) {
            if (level < target)
                level = std::min(target, level + step);
            else if (level > target)
                level = std::max(target, level - step);
            for (int c = 0; c < Channels; ++c) {
                std::int16_t& v = s[f * Channels + c];
                v = static_cast<std::int16_t>(static_cast<float>(v) * level);
            }
        }
        Level.store(level, std::memory_order_relaxed);
    }
};

class SdlAudio final : public Audio {
public:
    SdlAudio() {
        Mix_AllocateChannels(kMixerChannels);
        Mix_ReserveChannels(kMixerChannels);  // nothing else may take a wave's voice
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) && channels > 0) {
            m_master.Channels = channels;
            for (Ramp& voice : m_voices) voice.Channels = channels;
        }
        Mix_RegisterEffect(MIX_CHANNEL_POST, &ApplyRamp, nullptr, &m_master);
    }
    ~SdlAudio() override {
        // quitting fades the mix out as the pause does: closing the device mid-waveform is a click
        m_master.MoveTo(0.0F, kMasterFadeFrames);
        WaitForSilence();
        Mix_UnregisterEffect(MIX_CHANNEL_POST, &ApplyRamp);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        m_music.reset();
        m_musicOpening.reset();
        for (std::size_t slot = 0; slot < m_chunks.size(); ++slot) {
            m_chunks[slot].reset();
            if (m_decoding[slot].valid()) Mix_FreeChunk(m_decoding[slot].get());
        }
        Mix_CloseAudio();
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Load(int wave, std::span<const std::uint8_t> file) override {
        LoadSlot(static_cast<int>(Slot(wave)), file);
        if (wave == m_musicSlot) {
            Mix_HaltMusic();
            m_music.reset();
            m_musicOpening.reset();
            m_musicSlot = -1;
        }
    }

    // The music is read from the bytes as it plays; they are the program's own, embedded.
    void LoadStreamed(int wave, std::span<const std::uint8_t> file) override {
        Slot(wave);
        SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        Mix_Music* music = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
        if (!music) throw std::runtime_error("Wave is invalid");
        for (int v = 0; v < kVoicesPerWave; ++v) Mix_HaltChannel(Channel(wave, v));
        TakeChunk(wave);
        if (wave == m_musicSlot) Mix_HaltMusic();
        m_music.reset(music);
        m_musicSlot = wave;
        m_musicFile = file;
        m_musicOpening.reset();
        Mix_VolumeMusic(m_volumes[static_cast<std::size_t>(wave)]);
    }

    void Play(int wave) override {
        if (static_cast<int>(Slot(wave)) == m_musicSlot)
            StartMusic();
        else
            Start(wave, -1);
    }

    void Stop(int wave) override {
        Slot(wave);
        if (wave == m_musicSlot)
            StopMusic();
        else
            FadeOut(wave);
    }

    void LoadPhrase(std::span<const std::uint8_t> file, int volumeOf) override {
        m_phraseVolumeOf = static_cast<int>(Slot(volumeOf));
        LoadSlot(kPhraseSlot, file);
        for (int v = 0; v < kVoicesPerWave; ++v)
            Mix_Volume(Channel(kPhraseSlot, v), m_volumes[static_cast<std::size_t>(m_phraseVolumeOf)]);
    }
    void PlayPhrase() override { Start(kPhraseSlot, 0); }
    void StopPhrase() override { FadeOut(kPhraseSlot); }

    // The message loop calls this on the window's focus events. The sounds are only faded out while
    // another application has the focus: they play on unheard, so on return each is where it would
    // have been, and a cue started meanwhile is not heard late from its start.
    void SetFocus(bool focused) override {
        m_away = !focused;
        FollowMaster();
    }

    // The player's pause holds every channel where it is, the music and the cues alike, once the
    // mix has faded out; going on fades it back in from where it was held.
    void SetPaused(bool paused) override {
        if (paused == m_paused) return;
        m_paused = paused;
        if (paused) {
            FollowMaster();
            WaitForSilence();
            Mix_Pause(-1);
            Mix_PauseMusic();
        } else {
            if (!m_master.Silent()) {  // a wave was heard in the pause: gone before the held ones go on
                m_master.MoveTo(0.0F, kMasterFadeFrames);
                WaitForSilence();
            }
            Mix_HaltChannel(kAuditionChannel);
            Mix_Resume(-1);
            Mix_ResumeMusic();
            FollowMaster();
        }
    }

    // The wave's own chunk on a voice of its own, looped so a short cue still lasts, faded out by
    // its ramp; the master fades in, while every held voice stays paused and silent.
    // The music's is its opening, decoded the first time it is asked for: the stream itself is held.
    void Audition(int wave) override {
        Mix_Chunk* chunk = static_cast<int>(Slot(wave)) == m_musicSlot ? MusicOpening() : Chunk(wave);
        if (!m_paused || !chunk) return;
        Mix_HaltChannel(kAuditionChannel);  // its ramp goes with it
        m_voices[kAuditionChannel].Level.store(0.0F, std::memory_order_relaxed);
        m_voices[kAuditionChannel].MoveTo(1.0F, kFadeInFrames);
        m_voices[kAuditionChannel].FadeAfter.store(kAuditionFrames, std::memory_order_relaxed);
        Mix_RegisterEffect(kAuditionChannel, &ApplyRamp, nullptr, &m_voices[kAuditionChannel]);
        Mix_Volume(kAuditionChannel, m_volumes[static_cast<std::size_t>(wave)]);
        Mix_PlayChannelTimed(kAuditionChannel, chunk, -1, kAuditionFrames * 1000 / kOutputRateHz + kExpireAfterFadeMs);
        if (!m_away) m_master.MoveTo(1.0F, kMasterFadeFrames);
    }

    // a wave sounds on any of its voices, so the wave's volume is every one of theirs
    void SetVolume(int wave, int percent) override {
        Slot(wave);
        const int volume = std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100;
        m_volumes[static_cast<std::size_t>(wave)] = volume;
        for (int v = 0; v < kVoicesPerWave; ++v) Mix_Volume(Channel(wave, v), volume);
        if (wave == m_musicSlot) Mix_VolumeMusic(volume);
        if (wave == m_phraseVolumeOf)
            for (int v = 0; v < kVoicesPerWave; ++v) Mix_Volume(Channel(kPhraseSlot, v), volume);
    }

private:
    // Opening the file as a stream reads its headers only: whether the decoder takes it is known
    // here, and the decoding itself goes to the decoder's thread.
    void LoadSlot(int slot, std::span<const std::uint8_t> file) {
        SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        Mix_Music* readable = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
        if (!readable) throw std::runtime_error("Wave is invalid");
        Mix_FreeMusic(readable);
        for (int v = 0; v < kVoicesPerWave; ++v) Mix_HaltChannel(Channel(slot, v));
        TakeChunk(slot);
        m_decoding[static_cast<std::size_t>(slot)] = m_decoder.Decode(file);
    }

    // The slot's chunk once decoded (waiting for it the first time), null when none was loaded.
    Mix_Chunk* Chunk(int slot) {
        auto& decoding = m_decoding[static_cast<std::size_t>(slot)];
        if (decoding.valid()) {
            Mix_Chunk* chunk = decoding.get();
            if (!chunk) throw std::runtime_error("Wave is invalid");
            m_chunks[static_cast<std::size_t>(slot)].reset(chunk);
        }
        return m_chunks[static_cast<std::size_t>(slot)].get();
    }

    // Frees the slot's chunk, decoded or still decoding.
    void TakeChunk(int slot) {
        auto& decoding = m_decoding[static_cast<std::size_t>(slot)];
        if (decoding.valid()) Mix_FreeChunk(decoding.get());
        m_chunks[static_cast<std::size_t>(slot)].reset();
    }

    // From its first sample, looped. The first start comes under a fade-in of the mix, a restart
    // after a fade-out of it: the stream has no ramp of its own.
    void StartMusic() {
        if (!m_music) return;
        if (Mix_PlayingMusic()) {
            FadeMixOut();
            Mix_HaltMusic();
        }
        FadeMixOut();  // at once when nothing sounded yet
        Mix_PlayMusic(m_music.get(), -1);
        if (m_paused) Mix_PauseMusic();
        FadeMixIn();
    }

    void StopMusic() {
        if (!Mix_PlayingMusic()) return;
        FadeMixOut();
        Mix_HaltMusic();
        FadeMixIn();
    }

    void FadeMixIn() {
        if (!m_away && !m_paused) m_master.MoveTo(1.0F, kFadeInFrames);
    }

    // Blocks for the fade (a few milliseconds and a mixing buffer), as the pause does.
    void FadeMixOut() {
        if (m_master.Silent()) return;
        m_master.MoveTo(0.0F, kFadeOutFrames);
        WaitForSilence();
    }

    Mix_Chunk* MusicOpening() {
        if (!m_musicOpening && m_music) {
            const auto opening = OggOpening(m_musicFile, kAuditionFrames + kOutputRateHz * kExpireAfterFadeMs / 1000);
            SDL_RWops* stream = SDL_RWFromConstMem(opening.data(), static_cast<int>(opening.size()));
            m_musicOpening.reset(stream ? Mix_LoadWAV_RW(stream, 1) : nullptr);
        }
        return m_musicOpening.get();
    }

    // loops: -1 without end, 0 once
    void Start(int slot, int loops) {
        Mix_Chunk* chunk = Chunk(slot);
        if (!chunk) return;  // not loaded: not ready
        FadeOut(slot);
        const int channel = QuietestVoice(slot);
        // The voice is silent (or the least audible one left): halting it cuts nothing. Its ramp is
        // set up before it plays, so the mixer never sees the new start at full level.
        Mix_HaltChannel(channel);
        Ramp& ramp = m_voices[static_cast<std::size_t>(channel)];
        ramp.Level.store(0.0F, std::memory_order_relaxed);
        ramp.MoveTo(1.0F, kFadeInFrames);
        Mix_RegisterEffect(channel, &ApplyRamp, nullptr, &ramp);
        Mix_PlayChannel(channel, chunk, loops);  // from the first sample
        if (m_paused) Mix_Pause(channel);        // held with the rest until the player goes on
        if (m_master.Silent()) FadeMixIn();      // the first sound
    }

    static int Channel(int wave, int voice) { return wave * kVoicesPerWave + voice; }

    void WaitForSilence() const {
        const auto giveUp = std::chrono::steady_clock::now() + kPauseFadeWait;
        while (!m_master.Silent() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void FadeOut(int wave) {
        for (int v = 0; v < kVoicesPerWave; ++v) {
            const int channel = Channel(wave, v);
            if (!Mix_Playing(channel)) continue;
            m_voices[static_cast<std::size_t>(channel)].MoveTo(0.0F, kFadeOutFrames);
            Mix_ExpireChannel(channel, kExpireAfterFadeMs);
        }
    }

    int QuietestVoice(int wave) const {
        int best = Channel(wave, 0);
        float bestLevel = 2.0F;
        for (int v = 0; v < kVoicesPerWave; ++v) {
            const int channel = Channel(wave, v);
            const Ramp& ramp = m_voices[static_cast<std::size_t>(channel)];
            if (!Mix_Playing(channel) || ramp.Silent()) return channel;
            const float level = ramp.Level.load(std::memory_order_relaxed);
            if (level < bestLevel) {
                bestLevel = level;
                best = channel;
            }
        }
        return best;
    }

    void FollowMaster() { m_master.MoveTo(m_away || m_paused ? 0.0F : 1.0F, kMasterFadeFrames); }

    // On the mixer's thread, for a voice before it is mixed and for the finished mix. The device
    // mixes signed 16-bit stereo (the format is not allowed to change).
    static void SDLCALL ApplyRamp(int /*channel*/, void* stream, int length, void* ramp) {
        static_cast<Ramp*>(ramp)->Apply(stream, length);
    }

    static std::size_t Slot(int wave) {
        if (wave < 0 || wave >= kWaveSlots)
            throw std::out_of_range("wave " + std::to_string(wave) + ": no such sound (0.." +
                                    std::to_string(kWaveSlots - 1) + ")");
        return static_cast<std::size_t>(wave);
    }

    std::array<std::unique_ptr<Mix_Chunk, ChunkFreer>, kSlots> m_chunks;
    std::array<std::future<Mix_Chunk*>, kSlots> m_decoding;  // a chunk on its way into m_chunks
    ChunkDecoder m_decoder;
    std::unique_ptr<Mix_Music, MusicFreer> m_music;
    int m_musicSlot = -1;
    std::span<const std::uint8_t> m_musicFile;
    std::unique_ptr<Mix_Chunk, ChunkFreer> m_musicOpening;  // the music's audition
    std::array<Ramp, kMixerChannels> m_voices;
    Ramp m_master;
    bool m_away = false;    // another application has the focus
    bool m_paused = false;  // by the player
    int m_phraseVolumeOf = -1;
    std::array<int, kWaveSlots> m_volumes = [] {
        std::array<int, kWaveSlots> full{};
        full.fill(MIX_MAX_VOLUME);
        return full;
    }();
};

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
    // No device (none present, or no driver works): silent from here on, no message.
    if (Mix_OpenAudio(kOutputRateHz, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) return nullptr;
    return std::make_unique<SdlAudio>();
}

}  // namespace platform
