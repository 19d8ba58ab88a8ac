// Program entry: read the command line, seed the random source, start SDL, create Form1 with its
// components, run the message loop until Escape, release everything and exit: 0, or 2 for a bad
// command line or recording (before any window), 1 when the game cannot start, a recording
// could not be written whole or a replay played out differently.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/form.hpp"
#include "platform/sdl_app.hpp"
#include "rules/random.hpp"
#include "session/command_line.hpp"
#include "session/controls.hpp"
#include "session/measuring_probe.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"

namespace {

// --help and --version: a full disk or a closed pipe is a failure, not a silent success.
int PrintAndExit(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    const int error = errno;
    if (std::fclose(stdout) == 0 && written) return 0;
    std::fprintf(stderr, "talverines: standard output: %s\n", std::strerror(written ? errno : error));
    return 1;
}

// The player's pad layouts beside the game's settings: $XDG_CONFIG_HOME/talverines, else ~/.config/talverines.
std::string PadMappingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/talverines/gamecontrollerdb.txt";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/talverines/gamecontrollerdb.txt";
    return {};
}
}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::optional<Replay> replay;
    std::unique_ptr<ReplayWriter> recorder;
    try {
        line = ParseCommandLine(argc, argv);
        if (line.Help) return PrintAndExit(UsageText());
        if (line.Version) return PrintAndExit(VersionText());
        if (!line.ReplayFile.empty()) replay = Replay::Load(line.ReplayFile);
    } catch (const CommandLineError& e) {
        std::fprintf(stderr, "talverines: %s\nTry 'talverines --help' for more information.\n", e.what());
        return kUsageExitCode;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "talverines: %s\n", e.what());
        return kUsageExitCode;
    }

    if (replay)
        RandSeed = replay->Seed;
    else if (line.Seed)
        RandSeed = *line.Seed;
    else
        Randomize();
    if (!line.RecordFile.empty()) {
        try {
            recorder = std::make_unique<ReplayWriter>(
                line.RecordFile, RandSeed, line.Force ? ReplayWriter::Existing::Replace : ReplayWriter::Existing::Keep);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "talverines: %s\n", e.what());
            return kUsageExitCode;
        }
    }

    std::unique_ptr<platform::SdlApplication> app;
    try {
        app = std::make_unique<platform::SdlApplication>(
            line.Mode == WindowMode::Window ? platform::ScreenMode::Window : platform::ScreenMode::FullScreen);
    } catch (const platform::NoDisplayError& e) {
        std::fprintf(stderr, "DirectDraw cannot be initialized. %s\n", e.what());
        return 1;
    }

    FormPlatform platform;
    platform.Display = app->MakeDisplay();
    PlaySession::Recording recording{recorder.get(), nullptr};
    PlaySession::Playback playback{replay ? &*replay : nullptr, nullptr};
    if (recorder || replay) {
        // the digests hash the tick's sound calls, as the simulator lists them
        auto sounds = std::make_unique<SoundCallLog>(app->OpenAudio());
        recording.Sounds = sounds.get();
        platform.Audio = std::move(sounds);
    } else {
        platform.Audio = app->OpenAudio();
    }
    if (replay) {
        // the recorded states drive the ship; the keyboard only pauses and quits
        auto input = std::make_unique<ReplayInput>(ReadKeyAssigns(StoredKeyAssigns()));
        playback.Input = input.get();
        platform.Input = std::move(input);
    } else {
        platform.Input = app->OpenInput(PadMappingsFile());
    }
    platform::SdlApplication* sdl = app.get();
    platform.Terminate = [sdl] { sdl->Terminate(); };
    platform.StartTimer = [sdl] { sdl->StartTimer(); };
    platform.HideCursor = [sdl] { sdl->HideCursor(); };

    int exitCode = 0;
    {
        std::unique_ptr<TForm1> form;
        try {
            form = std::make_unique<TForm1>(std::move(platform));
        } catch (const std::exception& e) {
            // a stored sound that cannot be loaded ends the program at start-up (the pictures are
            // prepared, and any fault reported, when the display is set up)
            app->ShowError(e.what());
            return 1;
        }
        TForm1* window = form.get();
        const Controls controls;  // the defaults until the settings file names others
        if (!replay) window->DXInput1.Rebind(controls.Keys, controls.Pad);
        PlaySession session(*window, recording, playback);
        session.SetCommands(controls.Commands, controls.Pad);
        platform::LoopHandlers handlers;
        handlers.KeyDown = [window](std::uint16_t key, std::uint32_t shift) { window->FormKeyDown(key, shift); };
        handlers.Timer = [&session](std::int32_t lagCount) { session.Idle(lagCount); };
        handlers.KeyPressed = [&session](std::uint16_t key) { session.KeyPressed(key); };
        handlers.PadPressed = [&session](int button) { session.PadPressed(button); };
        handlers.PadLost = [&session] { session.PadLost(); };
        handlers.PadFound = [&session] { session.PadFound(); };
        handlers.FocusLost = [&session] { session.FocusLost(); };
        session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
        const std::unique_ptr<MeasuringProbe> probe = AttachMeasuringProbe(*sdl, *window, handlers);
        sdl->Run(window->DXDraw1, window->DXSound1, handlers);
        if (recorder) {
            try {
                recorder->Close();
            } catch (const ReplayError& e) {
                std::fprintf(stderr, "talverines: %s\n", e.what());
                exitCode = 1;
            }
        }
        if (const std::optional<DigestMismatch>& mismatch = session.Mismatch()) {
            std::fprintf(stderr,
                         "talverines: %s: the game went its own way at tick %lld: the state digest differs: "
                         "recorded %016" PRIx64 ", replayed %016" PRIx64 "\n",
                         Printable(line.ReplayFile).c_str(),
                         static_cast<long long>(mismatch->Tick),
                         mismatch->Recorded,
                         mismatch->Replayed);
            exitCode = 1;  // as the simulator's verdict on the same file
        } else if (replay && replay->CutShort && session.PlaybackDone()) {
            std::printf("verified %lld ticks of a recording cut short\n", static_cast<long long>(replay->Ticks));
        }
    }  // the form goes first: the display is released before the sprites are freed
    app.reset();
    return exitCode;
}
