// The SDL2_mixer device on SDL's disk driver (the output goes to a file, at real-time pace): what
// the mixer actually produces is captured after the mix and checked sample by sample.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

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

TEST_F(SdlAudioTest, PlayLoopsFromTheFirstSampleRestartsAndStopSilences) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr) << "the disk driver should open";
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    const auto spans = Spans();
    TDXWaveList list(*audio, spans);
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
    // The first Play: the ramp from its first sample.
    std::size_t first = start;
    while (first < restart && left[first] == 0) ++first;
    ASSERT_LT(first, restart);
    EXPECT_EQ(left[first], 1);
    for (std::size_t k = first + 1; k < restart; ++k) ASSERT_EQ(left[k], left[k - 1] + 1) << "frame " << k;
    // The second Play: the ramp breaks off and starts again at 1, not where it was.
    std::size_t rewind = restart;
    while (rewind < stop && left[rewind] != 1) ++rewind;
    ASSERT_LT(rewind, stop) << "never started over";
    EXPECT_GT(left[rewind - 1], 1);
    for (std::size_t k = rewind + 1; k < stop; ++k) ASSERT_EQ(left[k], left[k - 1] + 1) << "frame " << k;
    // Stop: nothing after it.
    for (std::size_t k = stop; k < left.size(); ++k) ASSERT_EQ(left[k], 0) << "frame " << k;
}

TEST_F(SdlAudioTest, AWaveLoopsPastItsEndAndDifferentWavesMix) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    if (!DeviceIsCdStereo()) GTEST_SKIP() << "the device does not mix at 44100 Hz 16-bit stereo";
    files[0] = MakeWave(2, 44100, {100, 0, 200, 0, 300, 0});  // three frames, looped
    files[5] = MakeWave(2, 44100, {1000, 0});                 // one frame, looped
    const auto spans = Spans();
    TDXWaveList list(*audio, spans);
    Mix_SetPostMix(&Capture::PostMix, &capture);
    list.Items[0].Play(true);
    list.Items[5].Play(true);
    const std::size_t from = capture.Size();
    ASSERT_TRUE(capture.WaitFor(from, 4096));
    list.Items[0].Stop();
    list.Items[5].Stop();
    std::lock_guard<std::mutex> guard(capture.lock);
    int seen = 0;
    for (std::size_t k = from; k + 3 < capture.left.size() && seen < 1000; ++k) {
        const std::int16_t v = capture.left[k];
        if (v == 0) continue;
        ASSERT_TRUE(v == 1100 || v == 1200 || v == 1300) << "frame " << k << " = " << v;
        ++seen;
    }
    EXPECT_EQ(seen, 1000);
}

TEST_F(SdlAudioTest, TheGameWavesLoadAndTheMusicPlays) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    TDXWaveList list(*audio, GameWaves());
    Mix_SetPostMix(&Capture::PostMix, &capture);
    list.Items[1].Play(true);
    const std::size_t from = capture.Size();
    ASSERT_TRUE(capture.WaitFor(from, 8192));
    EXPECT_TRUE(Mix_Playing(1));
    std::lock_guard<std::mutex> guard(capture.lock);
    int loud = 0;
    for (std::size_t k = from; k < capture.left.size(); ++k) loud += std::abs(capture.left[k]) > 1000;
    EXPECT_GT(loud, 100) << "the music is audible";
}

// Checks one channel of the capture from `from` on: wherever it is not silent it is the ramp
// playing on without a break, value - frame staying the same; returns the first audible frame.
std::size_t RampPlaysOnFrom(const std::vector<std::int16_t>& samples, std::size_t from) {
    std::size_t first = from;
    while (first < samples.size() && samples[first] == 0) ++first;
    if (first == samples.size()) {
        ADD_FAILURE() << "never audible";
        return first;
    }
    const long offset = long{samples[first]} - static_cast<long>(first);
    for (std::size_t k = first; k < samples.size(); ++k) {
        if (samples[k] != 0 && long{samples[k]} - static_cast<long>(k) != offset) {
            ADD_FAILURE() << "frame " << k << " is " << samples[k] << ", the ramp playing on would be "
                          << offset + static_cast<long>(k);
            break;
        }
    }
    return first;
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
    TDXWaveList list(*audio, spans);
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
    const std::size_t cueHeard = RampPlaysOnFrom(capture.right, cueStarted);
    ASSERT_LT(cueHeard, end);
    EXPECT_GT(capture.right[cueHeard], 2048) << "the cue waited for the focus instead of playing on unheard";
}

TEST_F(SdlAudioTest, PlayAndStopAllocateNothing) {
    auto audio = platform::OpenSdlAudio();
    ASSERT_NE(audio, nullptr);
    const auto spans = Spans();
    TDXWaveList list(*audio, spans);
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
