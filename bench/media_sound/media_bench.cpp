// What the controls and the sound cost: start-up with sound (opening the mixer, loading the six
// waves), one Sample per tick, and Play/Stop. Runs on SDL's dummy drivers unless told otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "media/input.hpp"
#include "media/sounds.hpp"
#include "media/wave_list.hpp"
#include "platform/headless_input.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"

namespace {

// Times sound from the dearest step to the cheapest, then input on a faked device and on SDL's
// own. Set-up that should not count stays outside each timing loop, so a benchmark's place for it
// decides what its figure includes. The benchmarks share no objects, only the SDL state that main
// must set up before it runs them.
void BM_OpenSoundAndLoadGameWaves(benchmark::State& state) {
    for (auto _ : state) {
        auto audio = platform::OpenSdlAudio();
        if (!audio) {
            state.SkipWithError("no sound device");
            return;
        }
        // Destroyed before the device it was given, and both go inside the loop, so closing is
        // timed too.
        TDXWaveList list(*audio, GameWaves());
        benchmark::DoNotOptimize(list.Items.data());
    }
}
BENCHMARK(BM_OpenSoundAndLoadGameWaves)->Unit(benchmark::kMillisecond);

void BM_LoadGameWavesIntoAnOpenDevice(benchmark::State& state) {
    // Opened once, outside the loop: the gap to the benchmark above is the price of opening and
    // closing the device.
    auto audio = platform::OpenSdlAudio();
    if (!audio) {
        state.SkipWithError("no sound device");
        return;
    }
    for (auto _ : state) {
        TDXWaveList list(*audio, GameWaves());
        benchmark::DoNotOptimize(list.Items.data());
    }
}
BENCHMARK(BM_LoadGameWavesIntoAnOpenDevice)->Unit(benchmark::kMillisecond);

void BM_CheckGameWaves(benchmark::State& state) {
    for (auto _ : state)
        for (auto wave : GameWaves()) benchmark::DoNotOptimize(ParseOggVorbis(wave));
}
BENCHMARK(BM_CheckGameWaves);

void BM_PlayAndStopACue(benchmark::State& state) {
    auto audio = platform::OpenSdlAudio();
    if (!audio) {
        state.SkipWithError("no sound device");
        return;
    }
    TDXWaveList list(*audio, GameWaves());
    for (auto _ : state) {
        list.Items[0].Play(true);
        list.Items[0].Stop();
    }
}
BENCHMARK(BM_PlayAndStopACue);

void BM_SampleHeadless(benchmark::State& state) {
    platform::HeadlessInput devices;
    devices.JoystickAttached = true;
    devices.Joystick = {1000, -1000, 0x1Fu};
    devices.SetKey(vk::kUp, true);
    devices.SetKey(vk::kSpace, true);
    TDXInput input(devices);
    for (auto _ : state) {
        input.Sample();
        benchmark::DoNotOptimize(input.InputStates);
    }
}
BENCHMARK(BM_SampleHeadless);

void BM_SampleSdlKeyboardAndJoystick(benchmark::State& state) {
    // Two axes, 32 buttons, no hat, attached before the input is opened so it is already there. On
    // failure the index is negative and the run goes on without it.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 0);
    auto devices = platform::OpenSdlInput(nullptr);
    TDXInput input(*devices);
    for (auto _ : state) {
        input.Sample();
        benchmark::DoNotOptimize(input.InputStates);
    }
    // Released before the joystick is detached, so the devices do not outlive it.
    devices.reset();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}
BENCHMARK(BM_SampleSdlKeyboardAndJoystick);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a driver already set in the environment; SDL_Init reads both, so they come
    // first.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
