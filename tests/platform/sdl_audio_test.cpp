// The SDL2_mixer device on SDL's disk driver (the output goes to a file, at real-time pace): what
// the mixer actually produces is captured after the mix and checked sample by sample.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "media/sounds.hpp"
#include "media/wave_list.hpp"
#include "platform/sdl_audio.hpp"
#include "tests/common/allocation_counter.hpp"
#include "tests/common/wave_builder.hpp"

namespace {

constexpr int kRampFrames = 44100;  // one second of a left-channel ramp 1, 2, 3 ...

// Everything the device mixed, by channel, appended by the mixer thread.
struct Capture {
    std::mutex lock;
    std::vector<std::int16_t> left, right;
    static void SDLCALL PostMix(void* self, Uint8* stream, int len) {
        auto* capture = static_cast<Capture*>(self);
        std::lock_guard<std::mutex> guard(capture->lock);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        for (int i = 0; i + 1 < len / 2; i += 2) {
            capture->left.push_back(s[i]);
            capture->right.push_back(s[i + 1]);
        }
    }
    std::size_t Size() {
        std::lock_guard<std::mutex> guard(lock);
        return left.size();
    }
    // Waits until the mixer has produced `more` frames after `from`; a stalled device fails the test.
    bool WaitFor(std::size_t from, std::size_t more) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Size() < from + more) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// The test waves loaded straight into the device, each decoded once and played on its voices: the
// wave list takes the game's Ogg Vorbis only, and these are plain WAVE ramps whose every sample the
// tests know.
struct LoadedWaves {
    LoadedWaves(platform::Audio& audio, std::span<const std::span<const std::uint8_t>> waves) {
        for (std::size_t i = 0; i < waves.size(); ++i) {
            audio.Load(static_cast<int>(i), waves[i]);
            Items.emplace_back(audio, static_cast<int>(i));
        }
    }
    std::vector<TWaveCollectionItem> Items;
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        outFile = ::testing::TempDir() + "talverines-sound.raw";
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        std::vector<std::int16_t> ramp(2 * kRampFrames);
        for (int i = 0; i < kRampFrames; ++i) {
            ramp[2 * static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 30000 + 1);
            ramp[2 * static_cast<std::size_t>(i) + 1] = 0;
        }
        files.assign(6, MakeWave(2, 44100, ramp));
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        SDL_Quit();
        std::remove(outFile.c_str());
    }
    std::vector<std::span<const std::uint8_t>> Spans() const { return {files.begin(), files.end()}; }
    // True when the device mixes exactly as the test waves are stored, so samples pass unchanged.
    static bool DeviceIsCdStereo() {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        return Mix_QuerySpec(&rate, &format, &channels) && rate == 44100 && format == AUDIO_S16SYS && channels == 2;
    }

    std::string outFile;
    std::vector<std::vector<std::uint8_t>> files;
    Capture capture;
};

// The largest change from one frame to the next in [from, to): a sound cut or started at full
// level shows as one step the size of its level; a ramp spreads it over many small ones.
int LargestStep(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int largest = 0;
    for (std::size_t k = std::max<std::size_t>(from, 1); k < to && k < samples.size(); ++k)
        largest = std::max(largest, std::abs(int{samples[k]} - int{samples[k - 1]}));
    return largest;
}

TEST_F(SdlAudioTest, PlayLoopsFromTheFirstSampleRestartsAndStopFadeWithoutACut) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr) << "the disk driver should open";
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    Mix_SetPostMix(&Capture::PostMix, &capture);

    const std::size_t start = capture.Size();
    list.Items[2].Play(true);
    ASSERT_TRUE(capture.WaitFor(start, 4096));
    list.Items[2].Play(true);  // again, while playing
    const std::size_t restart = capture.Size();
    ASSERT_TRUE(capture.WaitFor(restart, 4096));
    list.Items[2].Stop();
    const std::size_t stop = capture.Size();
    ASSERT_TRUE(capture.WaitFor(stop, 4096));

    std::lock_guard<std::mutex> guard(capture.lock);
    const auto& left = capture.left;
    // The first Play: the ramp from its first sample, faded in over a few frames.
    std::size_t first = start;
    while (first < restart && left[first] == 0) ++first;
    ASSERT_LT(first + 200, restart);
    const long begun = long{left[first + 200]} - static_cast<long>(first + 200);  // the ramp's value - frame
    // the fade-in hides the first few frames' small values (the ramp at some tens of thousands otherwise)
    EXPECT_LE(begun + static_cast<long>(first), 100) << "heard from its first samples, not from further on";
    for (std::size_t k = first; k < first + 200; ++k) ASSERT_LE(left[k], begun + static_cast<long>(k)) << "frame " << k;
    for (std::size_t k = first + 200; k < restart; ++k)
        ASSERT_EQ(left[k], begun + static_cast<long>(k)) << "frame " << k;
    // The second Play: after a short crossfade the ramp plays from 1 again, not where it was.
    const std::size_t again = restart + 1024 + 600;  // the next mixing buffer, then the crossfade
    ASSERT_LT(again, stop);
    const long offset = long{left[again]} - static_cast<long>(again);
    EXPECT_LT(long{left[again]}, static_cast<long>(again - first) / 2) << "never started over";
    for (std::size_t k = again; k < stop; ++k) ASSERT_EQ(long{left[k]} - static_cast<long>(k), offset) << "frame " << k;
    // Stop: faded to nothing within a mixing buffer and a fade, and nothing after.
    for (std::size_t k = stop + 1024 + 600; k < left.size(); ++k) ASSERT_EQ(left[k], 0) << "frame " << k;
    // Throughout, the ramp's own step of 1 and the fades' steps, never a cut (thousands).
    EXPECT_LT(LargestStep(left, start, left.size()), 100);
}

// Whatever interrupts a sound ramps it: played as a steady level, every change of level is spread
// over many frames, where a cut would be one step of the whole level.
TEST_F(SdlAudioTest, EveryInterruptionIsAFadeNotACut) {
    constexpr std::int16_t kLevel = 12000;
    struct Case {
        const char* what;
        void (*act)(platform::Audio&, LoadedWaves&);
        bool silentAfter;
    };
    const Case cases[] = {
        {"a restart", [](platform::Audio&, LoadedWaves& l) { l.Items[4].Play(true); }, false},
        {"a stop", [](platform::Audio&, LoadedWaves& l) { l.Items[4].Stop(); }, true},
        {"the pause", [](platform::Audio& a, LoadedWaves&) { a.SetPaused(true); }, true},
        {"going on after the pause",
         [](platform::Audio& a, LoadedWaves&) {
             a.SetPaused(true);
             a.SetPaused(false);
         },
         false},
        {"the focus lost", [](platform::Audio& a, LoadedWaves&) { a.SetFocus(false); }, true},
        {"the focus back",
         [](platform::Audio& a, LoadedWaves&) {
             a.SetFocus(false);
             a.SetFocus(true);
         },
         false},
    };
    files[4] = MakeWave(2, 44100, std::vector<std::int16_t>(2 * 4410, kLevel));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto audio = platform::OpenSdlAudio();
        ASSERT_NE(audio, nullptr);
        if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
        const auto spans = Spans();
        LoadedWaves list(*audio, spans);
        {
            std::lock_guard<std::mutex> guard(capture.lock);
            capture.left.clear();
            capture.right.clear();
        }
        Mix_SetPostMix(&Capture::PostMix, &capture);
        list.Items[4].Play(true);
        ASSERT_TRUE(capture.WaitFor(0, 4096));
        c.act(*audio, list);
        const std::size_t acted = capture.Size();
        ASSERT_TRUE(capture.WaitFor(acted, 4096));
        Mix_SetPostMix(nullptr, nullptr);
        std::lock_guard<std::mutex> guard(capture.lock);
        const auto& left = capture.left;
        EXPECT_LT(LargestStep(left, 0, left.size()), kLevel / 40) << "a cut";
        const std::int16_t last = left.back();
        EXPECT_EQ(last, c.silentAfter ? 0 : kLevel);
        audio.reset();
    }
}

TEST_F(SdlAudioTest, AWaveLoopsPastItsEndAndDifferentWavesMix) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    files[0] = MakeWave(2, 44100, {100, 0, 200, 0, 300, 0});  // three frames, looped
    files[5] = MakeWave(2, 44100, {1000, 0});                 // one frame, looped
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    Mix_SetPostMix(&Capture::PostMix, &capture);
    list.Items[0].Play(true);
    list.Items[5].Play(true);
    const std::size_t from = capture.Size();
    ASSERT_TRUE(capture.WaitFor(from, 4096));
    list.Items[0].Stop();
    list.Items[5].Stop();
    std::lock_guard<std::mutex> guard(capture.lock);
    int seen = 0;
    std::size_t first = from;
    while (first < capture.left.size() && capture.left[first] == 0) ++first;
    for (std::size_t k = first + 200; k + 3 < capture.left.size() && seen < 1000; ++k) {  // past the fade-in
        const std::int16_t v = capture.left[k];
        ASSERT_TRUE(v == 1100 || v == 1200 || v == 1300) << "frame " << k << " = " << v;
        ++seen;
    }
    EXPECT_EQ(seen, 1000);
}

// The player's volumes: a wave is heard at its own volume on whichever voice a restart gives it,
// and one wave's volume leaves every other wave as it was.
TEST_F(SdlAudioTest, AWavesVolumeHoldsOnEveryRestartAndForThatWaveAlone) {
    constexpr std::int16_t kLevel = 12000;
    struct Case {
        const char* what;
        int mutedWave, heardWave;
    };
    const Case cases[] = {
        {"a muted cue stays silent however often it restarts", 2, 2},
        {"the music muted leaves the shot at full level", 1, 0},
        {"the shot muted leaves the music at full level", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.assign(6, MakeWave(2, 44100, std::vector<std::int16_t>(2 * 4410, kLevel)));
        auto audio = platform::OpenSdlAudio();
        ASSERT_NE(audio, nullptr);
        if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
        const auto spans = Spans();
        LoadedWaves list(*audio, spans);
        audio->SetVolume(c.mutedWave, 0);
        {
            std::lock_guard<std::mutex> guard(capture.lock);
            capture.left.clear();
            capture.right.clear();
        }
        Mix_SetPostMix(&Capture::PostMix, &capture);
        // every restart takes another voice, so each of the wave's voices is heard in turn
        std::vector<std::size_t> starts;
        for (int round = 0; round < 4; ++round) {
            list.Items[static_cast<std::size_t>(c.heardWave)].Play(true);
            starts.push_back(capture.Size());
            ASSERT_TRUE(capture.WaitFor(starts.back(), 4096));
        }
        Mix_SetPostMix(nullptr, nullptr);
        std::lock_guard<std::mutex> guard(capture.lock);
        const std::int16_t expected = c.mutedWave == c.heardWave ? 0 : kLevel;
        for (std::size_t s : starts) {
            // the middle of the buffers after each restart, past the crossfade
            const std::size_t at = s + 2048;
            ASSERT_LT(at, capture.left.size());
            EXPECT_EQ(capture.left[at], expected) << "after the restart at frame " << s;
        }
        audio.reset();
    }
}

// The player's volume is the wave's, on whichever of its voices it sounds: a wave started three
// times in a row (each start on another voice) keeps its level, and the other waves keep theirs.
TEST_F(SdlAudioTest, AWavesVolumeHoldsOnEveryOneOfItsVoices) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    files[kWaveMusic] = MakeWave(2, 44100, {1000, 0});  // steady levels: left the music, right a cue
    files[0] = MakeWave(2, 44100, {0, 1000});
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    audio->SetVolume(kWaveMusic, 50);
    audio->SetVolume(0, 25);
    Mix_SetPostMix(&Capture::PostMix, &capture);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        list.Items[kWaveMusic].Play(true);
        list.Items[0].Play(true);
        const std::size_t from = capture.Size();
        ASSERT_TRUE(capture.WaitFor(from, 4096));
        std::lock_guard<std::mutex> guard(capture.lock);
        // past the next mixing buffer and the crossfade: the new voices alone
        for (std::size_t k = from + 2048; k < from + 4096; ++k) {
            ASSERT_EQ(capture.left[k], 500) << "the music at half its level, frame " << k;
            ASSERT_EQ(capture.right[k], 250) << "the cue at a quarter of its level, frame " << k;
        }
    }
}

// The embedded music is SDL_mixer's stream, on no mixer channel: it starts from silence under the
// mix's fade-in (its first sample is at -29 dBFS: started at once, a click), the pause holds it while
// its opening is auditioned, and a stop fades it out before it halts.
TEST_F(SdlAudioTest, TheGameWavesLoadAndTheMusicStreamsFadedInHeldAndFadedOut) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    TDXWaveList list(*audio, GameWaves());
    Mix_SetPostMix(&Capture::PostMix, &capture);
    const std::size_t from = capture.Size();
    list.Items[kWaveMusic].Play(true);
    ASSERT_TRUE(capture.WaitFor(from, 8192));
    EXPECT_EQ(Mix_Playing(-1), 0) << "no mixer channel plays it";
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    {
        std::lock_guard<std::mutex> guard(capture.lock);
        std::size_t first = from;
        while (first < capture.left.size() && capture.left[first] == 0 && capture.right[first] == 0) ++first;
        ASSERT_LT(first, capture.left.size());
        EXPECT_LE(std::abs(capture.left[first]), 100) << "the first frame heard is faded in";
        int early = 0;  // over the 2-ms fade the music rises from there (unfaded: 1148 to 1767)
        for (std::size_t k = first; k < first + 10; ++k) early = std::max(early, std::abs(int{capture.left[k]}));
        EXPECT_LE(early, 400) << "the first frames heard rise";
        int loud = 0;
        for (std::size_t k = first; k < capture.left.size(); ++k) loud += std::abs(capture.left[k]) > 1000;
        EXPECT_GT(loud, 100) << "the music is audible";
    }

    audio->SetPaused(true);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    std::size_t held = capture.Size();
    ASSERT_TRUE(capture.WaitFor(held, 4096));
    {
        std::lock_guard<std::mutex> guard(capture.lock);
        EXPECT_EQ(LargestStep(capture.left, held + 1024, held + 4096), 0) << "silent while held";
    }
    audio->Audition(kWaveMusic);
    held = capture.Size();
    ASSERT_TRUE(capture.WaitFor(held, 8192));
    EXPECT_EQ(Mix_PausedMusic(), 1) << "the stream stays held while its opening is heard";
    {
        std::lock_guard<std::mutex> guard(capture.lock);
        int loud = 0;
        for (std::size_t k = held; k < capture.left.size(); ++k) loud += std::abs(capture.left[k]) > 1000;
        EXPECT_GT(loud, 100) << "the opening is heard";
    }
    audio->SetPaused(false);
    const std::size_t resumed = capture.Size();
    ASSERT_TRUE(capture.WaitFor(resumed, 8192));

    audio->Stop(kWaveMusic);  // returns once the mix has faded out
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    const std::size_t stopped = capture.Size();
    ASSERT_TRUE(capture.WaitFor(stopped, 4096));
    std::lock_guard<std::mutex> guard(capture.lock);
    std::size_t silence = stopped;  // the first frame of the silence after the fade
    while (silence > resumed && capture.left[silence - 1] == 0 && capture.right[silence - 1] == 0) --silence;
    ASSERT_GT(silence, resumed + 4096);
    int before = 0, last = 0;
    for (std::size_t k = silence - 3000; k < silence - 1000; ++k) before = std::max(before, std::abs(capture.left[k]));
    for (std::size_t k = silence - 20; k < silence; ++k) last = std::max(last, std::abs(capture.left[k]));
    EXPECT_LT(last * 10, before) << "the last frames heard are faded out, not cut";
    for (std::size_t k = stopped; k < capture.left.size(); ++k) ASSERT_EQ(capture.left[k], 0) << "frame " << k;
}

// The phrase (the end sting) beside the waves: at the music's volume even when the player set it
// before the phrase was loaded, played once and then silent (not looped), and a stop fades it.
TEST_F(SdlAudioTest, ThePhrasePlaysOnceAtTheMusicsVolumeAndAStopFadesIt) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    audio->SetVolume(kWaveMusic, 50);
    const auto shortPhrase = MakeWave(2, 44100, std::vector<std::int16_t>(2 * 2048, 2000));
    audio->LoadPhrase(shortPhrase, kWaveMusic);
    Mix_SetPostMix(&Capture::PostMix, &capture);
    audio->PlayPhrase();
    const std::size_t from = capture.Size();
    ASSERT_TRUE(capture.WaitFor(from, 4 * 4096));
    {
        std::lock_guard<std::mutex> guard(capture.lock);
        std::size_t first = from;
        while (first < capture.left.size() && capture.left[first] == 0) ++first;
        ASSERT_LT(first + 1024, capture.left.size()) << "never heard";
        EXPECT_EQ(capture.left[first + 1024], 1000) << "at the music's half volume";
        for (std::size_t k = first + 2048 + 1; k < capture.left.size(); ++k)
            ASSERT_EQ(capture.left[k], 0) << "heard again at frame " << k << ": looped";
    }

    const auto longPhrase = MakeWave(2, 44100, std::vector<std::int16_t>(2 * 44100, 2000));
    audio->LoadPhrase(longPhrase, kWaveMusic);
    audio->PlayPhrase();
    const std::size_t playing = capture.Size();
    ASSERT_TRUE(capture.WaitFor(playing, 2 * 4096));
    audio->StopPhrase();
    const std::size_t stopped = capture.Size();
    ASSERT_TRUE(capture.WaitFor(stopped, 3 * 4096));
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(capture.lock);
    EXPECT_EQ(capture.left[stopped - 1], 1000) << "playing when stopped";
    EXPECT_LE(LargestStep(capture.left, stopped, capture.left.size()), 10) << "the stop is a fade, not a cut";
    EXPECT_EQ(capture.left.back(), 0) << "and silent after it";
}

// Checks one channel of the capture from `from` on: wherever it is not silent it is the ramp
// playing on without a break (value - frame staying the same), or the ramp faded down a little where
// the focus went or came back; returns the first audible frame and the ramp's value there.
struct Heard {
    std::size_t first;
    long value;
};
Heard RampPlaysOnFrom(const std::vector<std::int16_t>& samples, std::size_t from) {
    constexpr std::size_t kFadeFrames = 600;  // longer than any fade
    std::size_t first = from;
    while (first < samples.size() && samples[first] == 0) ++first;
    if (first + kFadeFrames >= samples.size()) {
        ADD_FAILURE() << "never audible";
        return {samples.size(), 0};
    }
    const std::size_t settled = first + kFadeFrames;
    const long offset = long{samples[settled]} - static_cast<long>(settled);
    std::size_t exact = 0, audible = 0;
    for (std::size_t k = first; k < samples.size(); ++k) {
        if (samples[k] == 0) continue;
        ++audible;
        const long playingOn = offset + static_cast<long>(k);
        if (samples[k] == playingOn) {
            ++exact;
        } else if (samples[k] < 0 || samples[k] > playingOn) {
            ADD_FAILURE() << "frame " << k << " is " << samples[k] << ", the ramp playing on would be " << playingOn;
            break;
        }
    }
    EXPECT_LE(audible - exact, 3 * kFadeFrames) << "only a start's, a leave's and a return's fades depart from it";
    return {first, offset + static_cast<long>(first)};
}

TEST_F(SdlAudioTest, FocusLossMutesTheSoundsWhichPlayOnUnheard) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    // wave 3 is the ramp on the right channel, so the two can be told apart in the mix
    std::vector<std::int16_t> rightRamp(2 * 20000);
    for (std::size_t i = 0; i < 20000; ++i) rightRamp[2 * i + 1] = static_cast<std::int16_t>(i + 1);
    files[3] = MakeWave(2, 44100, rightRamp);
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    Mix_SetPostMix(&Capture::PostMix, &capture);

    const std::size_t start = capture.Size();
    list.Items[1].Play(true);
    ASSERT_TRUE(capture.WaitFor(start, 2048));
    audio->SetFocus(false);
    const std::size_t away = capture.Size();
    ASSERT_TRUE(capture.WaitFor(away, 2048));
    list.Items[3].Play(true);  // a cue started while another application has the focus
    const std::size_t cueStarted = capture.Size();
    ASSERT_TRUE(capture.WaitFor(cueStarted, 4096));
    audio->SetFocus(true);
    const std::size_t back = capture.Size();
    ASSERT_TRUE(capture.WaitFor(back, 4096));
    list.Items[1].Stop();
    list.Items[3].Stop();

    std::lock_guard<std::mutex> guard(capture.lock);
    const std::size_t end = capture.left.size();
    // while away: silence (the mute takes effect within one mixing buffer)
    std::size_t silent = 0;
    for (std::size_t k = away; k < back && k < end; ++k) silent += capture.left[k] == 0 && capture.right[k] == 0;
    EXPECT_GE(silent, 4096u) << "the sounds were not silenced while away";
    // the music went on meanwhile: after the return it is as far on as if it had been heard
    RampPlaysOnFrom(capture.left, start);
    // the cue too: heard on return from where it had got to, not from its first sample
    const Heard cue = RampPlaysOnFrom(capture.right, cueStarted);
    ASSERT_LT(cue.first, end);
    EXPECT_GT(cue.value, 2048) << "the cue waited for the focus instead of playing on unheard";
}

TEST_F(SdlAudioTest, PlayAndStopAllocateNothing) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    const auto spans = Spans();
    LoadedWaves list(*audio, spans);
    const long before = AllocationCount();
    for (int round = 0; round < 50; ++round)
        for (auto& item : list.Items) {
            item.Play(true);
            item.Stop();
        }
    EXPECT_EQ(AllocationCount() - before, 0);
}

TEST(SdlAudioWithoutDevice, OpensAsNullAndTheGameRunsSilent) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto audio = platform::OpenSdlAudio();
    EXPECT_EQ(audio, nullptr);
    const auto silent = platform::MakeSilentAudio();  // what the application chooses then
    TDXWaveList list(*silent, GameWaves());
    ASSERT_EQ(list.Items.size(), 6u);
    for (auto& item : list.Items) {
        item.Play(true);
        item.Stop();
    }
    SDL_Quit();
}

}  // namespace
