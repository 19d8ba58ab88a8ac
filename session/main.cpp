// Program entry: read the command line, seed the random source, start SDL, create Form1 with its
// components, run the message loop until Escape, release everything and exit: 0, or 2 for a bad
// command line or recording (before any window), 1 when the game cannot start, a recording
// could not be written whole or a replay played out differently, 3 when a recording of another
// version parts from this one.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/form.hpp"
#include "game/hall_panel.hpp"
#include "platform/sdl_app.hpp"
#include "rules/random.hpp"
#include "session/command_line.hpp"
#include "session/controls.hpp"
#include "session/kept_file.hpp"
#include "session/measuring_probe.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/run_check.hpp"
#include "session/run_keeper.hpp"
#include "session/scores.hpp"
#include "session/session.hpp"
#include "session/settings.hpp"
#include "session/xdg_paths.hpp"

namespace {

// --help and --version: a full disk or a closed pipe is a failure, not a silent success.
int PrintAndExit(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    const int error = errno;
    if (std::fclose(stdout) == 0 && written) return 0;
    std::fprintf(stderr, "talverines: standard output: %s\n", std::strerror(written ? errno : error));
    return 1;
}

// The defaults, moved by the settings file's [keys] and [pad] sections; a line that names what is
// not there costs only its own action.
Controls PlayerControls(const SettingsFile& file) {
    Controls controls;
    const auto lines = [&file](std::string_view section) {
        std::vector<BindingLine> out;
        if (const SettingsFile::Section* found = file.FindSection(section))
            for (const auto& [action, entry] : found->Keys) out.push_back({action, entry.Value, entry.Line});
        return out;
    };
    std::vector<std::string> messages;
    BindKeys(controls, lines("keys"), file.Path.string(), messages);
    BindPad(controls, lines("pad"), file.Path.string(), messages);
    for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    return controls;
}

// The player's pad layouts beside the game's settings: $XDG_CONFIG_HOME/talverines, else ~/.config/talverines.
std::string PadMappingsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/talverines/gamecontrollerdb.txt";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/talverines/gamecontrollerdb.txt";
    return {};
}
// What the player switched to or resized to is kept; what the command line said is not.
void KeepWhatThePlayerChanged(platform::SdlApplication& sdl, const CommandLine& line, const Settings& settings,
                              const std::filesystem::path& settingsPath) {
    const bool fullScreen = sdl.CurrentScreenMode() == platform::ScreenMode::FullScreen;
    Settings kept = settings;
    if (fullScreen != (line.Mode == WindowMode::FullScreen)) kept.FullScreen = fullScreen;
    sdl.WindowSize(kept.Width, kept.Height);
    kept.Width = std::clamp(kept.Width, kMinWindowSide, kMaxWindowSide);
    kept.Height = std::clamp(kept.Height, kMinWindowSide, kMaxWindowSide);
    if (kept == settings || settingsPath.empty()) return;
    try {
        SaveSettings(kept, settingsPath);
    } catch (const KeepError& e) {
        std::fprintf(stderr, "talverines: %s; the settings are not saved\n", e.what());
    }
}

// How a replay in the window went, said as the simulator says it of the same file: 0 when it
// followed the recording, 1 when it went its own way, kOtherVersionDiverges when a recording of
// another version parts from this one (a changed rule, not a damaged file).
int ReplayVerdict(const PlaySession& session, const Replay& replay, const std::string& file) {
    const std::string ours = VersionText().substr(0, VersionText().size() - 1);
    const std::optional<DigestMismatch>& mismatch = session.Mismatch();
    if (mismatch && replay.Program != ours) {
        std::fprintf(stderr,
                     "talverines: %s: recorded by %s, replayed by %s: the games part at tick %lld\n",
                     Printable(file).c_str(),
                     Printable(replay.Program).c_str(),
                     ours.c_str(),
                     static_cast<long long>(mismatch->Tick));
        return kOtherVersionDiverges;
    }
    if (mismatch) {
        std::fprintf(stderr,
                     "talverines: %s: the game went its own way at tick %lld: the state digest differs: "
                     "recorded %016" PRIx64 ", replayed %016" PRIx64 "\n",
                     Printable(file).c_str(),
                     static_cast<long long>(mismatch->Tick),
                     mismatch->Recorded,
                     mismatch->Replayed);
        return 1;
    }
    if (replay.CutShort && session.PlaybackDone())
        std::printf("verified %lld ticks of a recording cut short\n", static_cast<long long>(replay.Ticks));
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kVerifyRunOption) return VerifyRunCommand(argc, argv);
    CommandLine line;
    std::optional<Replay> replay;
    std::unique_ptr<ReplayWriter> recorder;
    try {
        line = ParseCommandLine(argc, argv);
        if (line.Help) return PrintAndExit(UsageText());
        if (line.Version) return PrintAndExit(VersionText());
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
            recorder = std::make_unique<ReplayWriter>(
                line.RecordFile, RandSeed, line.Force ? ReplayWriter::Existing::Replace : ReplayWriter::Existing::Keep);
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
        platform.Input = app->OpenInput(PadMappingsFile());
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
        const Controls controls = PlayerControls(settings.File);
        if (!replay) window->DXInput1.Rebind(controls.Keys, controls.Pad);
        PlaySession session(*window, recording, playback);
        session.SetCommands(controls.Commands, controls.Pad);
        session.SetPauseOnFocusLoss(settings.PauseOnFocusLoss);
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
        platform::LoopHandlers handlers;
        handlers.KeyDown = [window](std::uint16_t key, std::uint32_t shift) { window->FormKeyDown(key, shift); };
        handlers.Timer = [&session, &keeper](std::int32_t lagCount) {
            session.Idle(lagCount);
            if (keeper) keeper->Poll();  // a finished check is only collected: no frame waits for one
        };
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
                // the window closed while playing: that game ends here
                if (keeper && session.GameInProgress())
                    keeper->GameEnded(*recorder, session.GameSoFar().Frags, session.GameSoFar().Ticks, true);
            } catch (const ReplayError& e) {
                std::fprintf(stderr, "talverines: %s\n", e.what());
                exitCode = 1;
            }
        }
        if (keeper) keeper->Leave();  // quitting waits for no check: each admits its game on its own
        KeepWhatThePlayerChanged(*sdl, line, settings, settingsPath);
        if (replay) {
            const int verdict = ReplayVerdict(session, *replay, line.ReplayFile);
            if (verdict != 0) exitCode = verdict;
        }
    }  // the form goes first: the display is released before the sprites are freed
    app.reset();
    return exitCode;
}
