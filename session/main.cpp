// Program entry: read the command line, seed the random source, start SDL, create Form1 with its
// components, run the message loop until Escape, release everything and exit: 0, or 2 for a bad
// command line or recording (before any window), 1 when the game cannot start or a recording
// could not be written whole, 3 when a recording of another version parts from this one.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "game/form.hpp"
#include "game/hall_panel.hpp"
#include "platform/sdl_app.hpp"
#include "rules/random.hpp"
#include "session/command_line.hpp"
#include "session/kept_file.hpp"
#include "session/measuring_probe.hpp"
#include "session/replay_file.hpp"
#include "session/run_check.hpp"
#include "session/run_keeper.hpp"
#include "session/scores.hpp"
#include "session/session.hpp"
#include "session/settings.hpp"
#include "session/xdg_paths.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kVerifyRunOption) return VerifyRunCommand(argc, argv);
    CommandLine line;
    std::optional<Replay> replay;
    std::unique_ptr<ReplayWriter> recorder;
    try {
        line = ParseCommandLine(argc, argv);
        if (line.Help) {
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (line.Version) {
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        }
        if (line.Scores) return PrintScores(FindXdgFolders().Data);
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
            recorder = std::make_unique<ReplayWriter>(line.RecordFile, RandSeed);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "talverines: %s\n", e.what());
            return kUsageExitCode;
        }
    }

    // what the player keeps: a setting on the command line wins for this run and is not saved
    const XdgFolders folders = FindXdgFolders();
    const std::filesystem::path settingsPath =
        folders.Config.empty() ? std::filesystem::path() : folders.Config / kSettingsFileName;
    Settings settings;
    if (!settingsPath.empty()) {
        std::vector<std::string> messages;
        settings = LoadSettings(settingsPath, messages);
        for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    }
    if (!line.ModeGiven) line.Mode = settings.FullScreen ? WindowMode::FullScreen : WindowMode::Window;
    // a run of its own is kept unless the player plays a recording, records elsewhere or says not to
    std::optional<RunKeeper> keeper;
    if (!replay && !recorder) {
        keeper.emplace(folders.Data, settings.Name.empty() ? LoginName() : settings.Name);
        if (!line.NoSave) recorder = keeper->OpenRun(RandSeed);
    }

    std::unique_ptr<platform::SdlApplication> app;
    try {
        app = std::make_unique<platform::SdlApplication>(
            line.Mode == WindowMode::Window ? platform::ScreenMode::Window : platform::ScreenMode::FullScreen,
            settings.Width,
            settings.Height);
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
        platform.Input = app->OpenInput();
    }
    // the player's volumes, through the mixer: the music's channel and every effect's
    if (platform.Audio && (settings.Music != kMaxVolume || settings.Effects != kMaxVolume))
        for (int wave = 0; wave < kWaveCount; ++wave)
            platform.Audio->SetVolume(wave, wave == kWaveMusic ? settings.Music : settings.Effects);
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
        PlaySession session(*window, recording, playback);
        if (keeper && recorder) {
            session.OnShipGone([&keeper, &recorder](const GameEnd& end) {
                keeper->GameEnded(*recorder, end.Frags, end.Ticks, false);
            });
        }
        if (keeper) {
            window->OverFrame = [window, &session, &keeper] {
                TDirectDrawSurface* surface = window->DXDraw1.Surface();
                if (surface && !session.GameInProgress())
                    DrawHallPanel(*surface, window->DXDraw1.Canvas(), keeper->Panel());
            };
        }
        platform::LoopHandlers handlers{
            [window](std::uint16_t key, std::uint32_t shift) { window->FormKeyDown(key, shift); },
            [&session, &keeper](std::int32_t lagCount) {
                session.Idle(lagCount);
                if (keeper) keeper->Poll();  // a finished check is only collected: no frame waits for one
            },
            [&session](std::uint16_t key) { session.KeyPressed(key); }};
        const std::unique_ptr<MeasuringProbe> probe = AttachMeasuringProbe(*sdl, *window, handlers);
        sdl->Run(window->DXDraw1, window->DXSound1, handlers);
        if (recorder) {
            try {
                recorder->Close();
                // the window closed while playing: that game ends here
                if (keeper && session.GameInProgress())
                    keeper->GameEnded(*recorder, session.GameSoFar().Frags, session.GameSoFar().Ticks, true);
            } catch (const ReplayError& e) {
                std::fprintf(stderr, "talverines: %s\n", e.what());
                exitCode = 1;
            }
        }
        if (keeper) keeper->Finish();
        const bool switched =
            (sdl->CurrentScreenMode() == platform::ScreenMode::FullScreen) != (line.Mode == WindowMode::FullScreen);
        // what the player switched to or resized to is kept; what the command line said is not
        Settings kept = settings;
        if (switched) kept.FullScreen = sdl->CurrentScreenMode() == platform::ScreenMode::FullScreen;
        sdl->WindowSize(kept.Width, kept.Height);
        kept.Width = std::clamp(kept.Width, kMinWindowSide, kMaxWindowSide);
        kept.Height = std::clamp(kept.Height, kMinWindowSide, kMaxWindowSide);
        if (!(kept == settings) && !settingsPath.empty()) {
            settings = kept;
            try {
                SaveSettings(settings, settingsPath);
            } catch (const KeepError& e) {
                std::fprintf(stderr, "talverines: %s; the settings are not saved\n", e.what());
            }
        }
        const std::string ours = VersionText().substr(0, VersionText().size() - 1);
        if (const std::optional<DigestMismatch>& mismatch = session.Mismatch(); mismatch && replay->Program != ours) {
            // a recording of another version that parts from this one: a changed rule, not a damaged file
            std::fprintf(stderr,
                         "talverines: %s: recorded by %s, replayed by %s: the games part at tick %lld\n",
                         line.ReplayFile.c_str(),
                         replay->Program.c_str(),
                         ours.c_str(),
                         static_cast<long long>(mismatch->Tick));
            exitCode = kOtherVersionDiverges;
        } else if (mismatch) {
            std::fprintf(stderr,
                         "talverines: %s: the game went its own way at tick %lld: the state digest differs: "
                         "recorded %016" PRIx64 ", replayed %016" PRIx64 "\n",
                         line.ReplayFile.c_str(),
                         static_cast<long long>(mismatch->Tick),
                         mismatch->Recorded,
                         mismatch->Replayed);
        }
    }  // the form goes first: the display is released before the sprites are freed
    app.reset();
    return exitCode;
}
