// Program entry: plan the run (command line, random seed, what the player keeps), start SDL, create
// Form1 with its components, run the message loop until Escape (a kept run watched from the menu
// ends the game, is shown in the window, and a new run follows), finish and exit: 0, or 2 for a bad
// command line or recording (before any window), 1 when the game cannot start, a recording
// could not be written whole or a replay played out differently, 3 when a recording of another
// version parts from this one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/form.hpp"
#include "game/hall_panel.hpp"
#include "media/sounds.hpp"
#include "media/translation.hpp"
#include "platform/sdl_app.hpp"
#include "platform/sdl_input.hpp"
#include "program/command_line.hpp"
#include "program/controls.hpp"
#include "program/hall_service.hpp"
#include "program/kept_file.hpp"
#include "program/measuring_probe.hpp"
#include "program/menu_host.hpp"
#include "program/run_check.hpp"
#include "program/run_keeper.hpp"
#include "program/scores.hpp"
#include "program/settings.hpp"
#include "program/xdg_paths.hpp"
#include "rules/daily_seed.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"
#include "session/verify.hpp"

namespace {

// --help and --version: a full disk or a closed pipe is a failure, not a silent success.
int PrintAndExit(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    const int error = errno;
    if (std::fclose(stdout) == 0 && written) return 0;
    std::fprintf(stderr, "talverines: standard output: %s\n", std::strerror(written ? errno : error));
    return kFailed;
}

// The defaults, moved by the settings file's [keys] and [pad] sections; a line that names what is
// not there costs only its own action.
Controls PlayerControls(const SettingsFile& file) {
    std::vector<std::string> messages;
    Controls controls = ReadControls(file, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    return controls;
}

// What the player switched to, resized to or chose in the menu is kept; what the command line said
// is not. saved is the game's side as last written (the settings as read, at first): a second
// keeping writes only what the game changed since, over what the player edited meanwhile.
void KeepWhatThePlayerChanged(platform::SdlApplication& sdl, const CommandLine& line, Settings& saved,
                              const Settings& chosen, const std::filesystem::path& settingsPath) {
    const bool fullScreen = sdl.CurrentScreenMode() == platform::ScreenMode::FullScreen;
    Settings played = chosen;
    if (fullScreen != (line.Mode == platform::ScreenMode::FullScreen)) played.FullScreen = fullScreen;
    sdl.WindowSize(played.Width, played.Height);
    played.Width = std::clamp(played.Width, kMinWindowSide, kMaxWindowSide);
    played.Height = std::clamp(played.Height, kMinWindowSide, kMaxWindowSide);
    if (played == saved || settingsPath.empty()) return;
    // read again: the player may have edited the file while the game ran, and those edits stay
    const std::optional<Settings> now = SettingsNow(settingsPath);
    if (!now) {
        std::fprintf(stderr,
                     "talverines: %s: no longer an INI file; what was changed in the game is not saved\n",
                     Printable(settingsPath.string()).c_str());
        return;
    }
    const Settings kept = WithChangesKept(*now, saved, played);
    try {
        if (!(kept == *now)) SaveSettings(kept, settingsPath);
        saved = played;
    } catch (const KeepError& e) {
        std::fprintf(stderr, "talverines: %s; the settings are not saved\n", e.what());
    }
}

// What this run is to do, worked out before any window opens.
struct Plan {
    CommandLine Line;
    std::optional<Replay> Played;            // --replay's recording
    std::unique_ptr<ReplayWriter> Recorder;  // --record's, or the run kept for the player
    XdgFolders Folders;
    std::filesystem::path SettingsPath;  // empty: there is nowhere to keep settings
    Settings Kept;                       // as read at the start
    Settings Saved;                      // the game's side as last written: Kept, at first
    Settings Chosen;                     // Kept with what the player chose in the menu since
    Controls Bindings;                   // the keys and pad buttons, as read and as chosen in the menu since
    std::optional<HallService> Hall;     // the hall of fame every screen of every run reads
    std::optional<RunKeeper> Keeper;     // the player's own runs
    std::unique_ptr<OnlineRuns> Online;  // the hall's rows the player sends to [online] server
    bool DailyNext = false;              // the next run plays the day's seed ("Игра дня")
    bool OfferLanguage = false;          // a first start in a locale of another language than the game's
};

std::string PlayerName(const Plan& plan) { return plan.Kept.Name.empty() ? LoginName() : plan.Kept.Name; }

// The command line and the recording it names; --help, --version and --scores end the run here.
std::optional<int> ReadCommandLine(int argc, char** argv, Plan& plan) {
    try {
        plan.Line = ParseCommandLine(argc, argv);
        if (plan.Line.Help) return PrintAndExit(UsageText());
        if (plan.Line.Version) return PrintAndExit(VersionText());
        if (plan.Line.Scores) return PrintScores(FindXdgFolders().Data);
        if (!plan.Line.ReplayFile.empty()) plan.Played = Replay::Load(plan.Line.ReplayFile);
    } catch (const CommandLineError& e) {
        std::fprintf(stderr, "talverines: %s\nTry 'talverines --help' for more information.\n", e.what());
        return kBadCommandLine;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "talverines: %s\n", e.what());
        return kUnreadable;
    }
    return std::nullopt;
}

// The player's own run (not a recording played): the day's seed when "Игра дня" was chosen, the
// command line's seed, or a new one.
void SeedPlayersRun(Plan& plan) {
    if (std::exchange(plan.DailyNext, false))
        RandSeed = DailySeed(UtcToday());
    else if (plan.Line.Seed)
        RandSeed = *plan.Line.Seed;
    else
        Randomize();
}

// The run kept for the player in the data folder, with its hall of fame; recorded unless --no-save.
void KeepPlayersRun(Plan& plan) {
    plan.Keeper.emplace(plan.Folders.Data, PlayerName(plan), kThisProgram, plan.Hall ? &*plan.Hall : nullptr);
    if (!plan.Line.NoSave) plan.Recorder = plan.Keeper->OpenRun(RandSeed);
}

// Seeds the random source and opens the recording to write; then what the player keeps: a setting
// on the command line wins for this run and is not saved. An exit code when the run ends here.
std::optional<int> PlanRun(int argc, char** argv, Plan& plan) {
    if (const std::optional<int> done = ReadCommandLine(argc, argv, plan)) return done;
    if (plan.Played)
        RandSeed = plan.Played->Seed;
    else
        SeedPlayersRun(plan);
    if (!plan.Line.RecordFile.empty()) {
        try {
            plan.Recorder = std::make_unique<ReplayWriter>(
                plan.Line.RecordFile,
                RandSeed,
                plan.Line.Force ? ReplayWriter::Existing::Replace : ReplayWriter::Existing::Keep);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "talverines: %s\n", e.what());
            return kUnreadable;
        }
    }
    plan.Folders = FindXdgFolders();
    if (!plan.Folders.Config.empty()) plan.SettingsPath = plan.Folders.Config / kSettingsFileName;
    const bool firstStart = !plan.SettingsPath.empty() && !std::filesystem::exists(plan.SettingsPath);
    if (!plan.SettingsPath.empty()) {
        std::vector<std::string> messages;
        plan.Kept = LoadSettings(plan.SettingsPath, messages);
        for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    }
    plan.Chosen = plan.Saved = plan.Kept;
    SetLanguage(plan.Kept.Language);
    // offered once: Russian, seen with the offer, is kept as the choice made
    plan.OfferLanguage = firstStart && !plan.Played && LocaleAsksForAnotherLanguage(SystemLocale());
    if (plan.OfferLanguage) plan.Chosen.Language = kNativeLanguage;
    plan.Bindings = PlayerControls(plan.Kept.File);
    if (!plan.Line.ModeGiven)
        plan.Line.Mode = plan.Kept.FullScreen ? platform::ScreenMode::FullScreen : platform::ScreenMode::Window;
    if (!plan.Played && !plan.Folders.Data.empty())
        plan.Hall.emplace(plan.Folders.Data, HallService::ProcessChecker(plan.Folders.Data, kThisProgram));
    if (plan.Hall && !plan.Kept.Server.empty())
        plan.Online = std::make_unique<OnlineRuns>(plan.Kept.Server, plan.Folders.Data / kPlayerKeysFileName);
    // a run of its own is kept unless the player plays a recording, records elsewhere or says not to
    if (!plan.Played && !plan.Recorder) KeepPlayersRun(plan);
    return std::nullopt;
}

// The run after a watch: seeded and kept as the first was. The file --record wrote is whole and
// closed: nothing writes it again, and no run is kept in its place.
void PlanNextRun(Plan& plan) {
    SeedPlayersRun(plan);
    plan.Recorder.reset();
    if (plan.Keeper) KeepPlayersRun(plan);
}

// The form's devices and what the session records and plays back through them.
struct Devices {
    FormPlatform Form;
    PlaySession::Recording Recording;
    PlaySession::Playback Playback;
    std::unique_ptr<platform::InputDevices> Pads;  // a recorded game's: read by the loop only, for its pad's buttons
};

// played: a recorded game to show (--replay's, or a kept run watched), else the player plays.
Devices OpenDevices(Plan& plan, platform::SdlApplication& app, const Replay* played) {
    Devices devices;
    devices.Form.Display = app.MakeDisplay();
    ReplayWriter* const recorder = played ? nullptr : plan.Recorder.get();
    devices.Recording = {recorder, nullptr};
    devices.Playback = {played, nullptr};
    const std::string padMappings =
        plan.Folders.Config.empty() ? std::string() : (plan.Folders.Config / kPadMappingsFileName).string();
    std::string problem;
    if (recorder || played) {
        // the digests hash the tick's sound calls, as the simulator lists them
        auto sounds = std::make_unique<SoundCallLog>(app.OpenAudio());
        devices.Recording.Sounds = sounds.get();
        devices.Form.Audio = std::move(sounds);
    } else {
        devices.Form.Audio = app.OpenAudio();
    }
    if (played) {
        // the recorded states drive the ship; the keys and the pad only work the watch
        auto input = std::make_unique<ReplayInput>(ReadKeyAssigns(StoredKeyAssigns()));
        devices.Playback.Input = input.get();
        devices.Form.Input = std::move(input);
        devices.Pads = app.OpenInput(padMappings, &problem);
    } else {
        devices.Form.Input = app.OpenInput(padMappings, &problem);
    }
    if (!problem.empty()) std::fprintf(stderr, "talverines: %s: %s\n", Printable(padMappings).c_str(), problem.c_str());
    // the player's volumes, through the mixer: the music's channel and every effect's
    if (plan.Chosen.Music != kMaxVolume || plan.Chosen.Effects != kMaxVolume)
        for (int wave = 0; wave < kWaveCount; ++wave)
            devices.Form.Audio->SetVolume(wave, wave == kWaveMusic ? plan.Chosen.Music : plan.Chosen.Effects);
    devices.Form.Terminate = [&app] { app.Terminate(); };
    devices.Form.StartTimer = [&app] { app.StartTimer(); };
    devices.Form.HideCursor = [&app] { app.HideCursor(); };
    devices.Form.Waves = GameWaves();
    devices.Form.EndSting = EndSting();
    return devices;
}

// The player's commands, the hall of fame between games, and the run kept as games end.
// A recorded game shown takes the commands alone.
void SetUpSession(Plan& plan, TForm1& window, PlaySession& session, bool playing) {
    const Controls& controls = plan.Bindings;
    session.SetCommands(controls.Commands, controls.Pad);
    session.SetPauseKeyName(platform::VirtualKeyName(static_cast<std::uint8_t>(controls.Commands.Pause[0])));
    session.SetPauseOnFocusLoss(plan.Chosen.PauseOnFocusLoss);
    if (!playing) return;
    if (plan.OfferLanguage) session.OfferLanguage();
    if (plan.Keeper && plan.Recorder) {
        session.OnShipGone(
            [&plan](const GameEnd& end) { plan.Keeper->GameEnded(*plan.Recorder, end.Frags, end.Ticks, false); });
    }
    if (plan.Keeper) {
        window.OverFrame = [&window, &session, &plan] {
            TDirectDrawSurface* surface = window.DXDraw1.Surface();
            if (surface && !session.GameInProgress())
                DrawHallPanel(
                    *surface, window.DXDraw1.Canvas(), plan.Keeper->Panel(), HallHint(session.PauseKeyName()));
        };
    }
}

platform::LoopHandlers HandlersFor(TForm1& window, PlaySession& session, std::optional<RunKeeper>& keeper,
                                   MenuHost* menu) {
    platform::LoopHandlers handlers;
    handlers.KeyDown = [&window](std::uint16_t key, std::uint32_t shift) { window.FormKeyDown(key, shift); };
    handlers.Timer = [&session, &keeper, menu](std::int32_t lagCount) {
        // the ship-gone table shows: its lines are checked while it does
        if (keeper) keeper->Hall().Show(HallService::kPanel, !session.GameInProgress());
        if (menu) menu->Poll(session.Paused());
        session.Idle(lagCount);
        // a recording the disk cannot take: one line and the mark on the table, no box, play goes on
        if (const std::optional<std::string> fault = session.TakeRecordingFault()) {
            if (keeper)
                keeper->RunNotKept(*fault);
            else
                std::fprintf(stderr, "talverines: %s\n", fault->c_str());
        }
        if (keeper) keeper->Poll();  // a finished check is only collected: no frame waits for one
    };
    handlers.KeyPressed = [&session](std::uint16_t key) { session.KeyPressed(key); };
    handlers.PadPressed = [&session](int button) { session.PadPressed(button); };
    handlers.PadLost = [&session] { session.PadLost(); };
    handlers.PadFound = [&session] { session.PadFound(); };
    handlers.FocusLost = [&session] { session.FocusLost(); };
    handlers.PadStickPushed = [&session](int dpadButton) { session.PadStickPushed(dpadButton); };
    return handlers;
}

// After the window closed: the recording closed whole, the games handed to their checks, what the
// player changed kept, and a replay's verdict. The exit code.
int Finish(Plan& plan, platform::SdlApplication& app, const PlaySession& session) {
    int exitCode = kVerified;
    if (plan.Recorder && !plan.Recorder->Failed()) {
        try {
            plan.Recorder->Close();
            // the window closed while playing: that game ends here
            if (plan.Keeper && session.GameInProgress())
                plan.Keeper->GameEnded(*plan.Recorder, session.GameSoFar().Frags, session.GameSoFar().Ticks, true);
        } catch (const ReplayError& e) {
            if (plan.Keeper)
                plan.Keeper->RunNotKept(e.what());
            else
                std::fprintf(stderr, "talverines: %s\n", e.what());
        }
    }
    // the recording asked for on the command line is cut short: no success; a kept run lost costs
    // the player its one line and the table's mark only
    if (plan.Recorder && plan.Recorder->Failed() && !plan.Keeper) exitCode = kFailed;
    if (plan.Keeper) plan.Keeper->Leave();  // quitting waits for no check: each admits its game on its own
    KeepWhatThePlayerChanged(app, plan.Line, plan.Saved, plan.Chosen, plan.SettingsPath);
    if (plan.Played) {
        const int verdict =
            SayVerdict(VerdictOf(session, *plan.Played), Voice::Window, plan.Line.ReplayFile, std::cout, std::cerr);
        if (verdict != kVerified) exitCode = verdict;
    }
    return exitCode;
}

// Form1 on the devices, its game from the state's starting values as at the program's start (a
// watch or a run before it has moved them); a form that cannot load is said in the error box.
std::unique_ptr<TForm1> MakeForm(platform::SdlApplication& app, Devices& devices) {
    Game = {};
    try {
        return std::make_unique<TForm1>(std::move(devices.Form));
    } catch (const std::exception& e) {
        // a stored sound that cannot be loaded ends the program at start-up (the pictures are
        // prepared, and any fault reported, when the display is set up)
        app.ShowError(e.what());
        return nullptr;
    }
}

// The player's game (or --replay's recording) with Form1 and its components, the message loop until
// Escape or a kept run chosen to watch (watch), and what follows. onHall: the game waits paused on
// the hall of fame, as a watch left it. The form goes before the application: the display is
// released before the sprites are freed.
int PlayRun(Plan& plan, platform::SdlApplication& app, bool onHall, std::optional<WatchRequest>& watch) {
    Devices devices = OpenDevices(plan, app, plan.Played ? &*plan.Played : nullptr);
    const std::unique_ptr<TForm1> form = MakeForm(app, devices);
    if (!form) return kFailed;
    if (!plan.Played) form->DXInput1.Rebind(plan.Bindings.Keys, plan.Bindings.Pad);
    devices.Playback.Until = plan.Line.Until;
    PlaySession session(*form, devices.Recording, devices.Playback);
    SetUpSession(plan, *form, session, !plan.Played);
    // a recorded game's keys are its own: its pause holds no menu, and its line says how far it is
    std::optional<MenuHost> menu;
    if (plan.Played) {
        session.ShowWatchLine();
    } else {
        menu.emplace(
            app,
            session,
            plan.Bindings,
            plan.Chosen,
            plan.Folders.Data,
            plan.Hall ? &*plan.Hall : nullptr,
            [&plan, &app] { KeepWhatThePlayerChanged(app, plan.Line, plan.Saved, plan.Chosen, plan.SettingsPath); });
        menu->SendTo(plan.Online.get());
        session.SetMenu(&menu->Menu, [&menu](MenuEvent event) { menu->Changed(event); });
        // a watch would end the game --record writes, and the game after it would go unrecorded
        if (!plan.Line.RecordFile.empty()) menu->Menu.RefuseWatches(kMenuNoWatchWhileRecording);
        if (onHall) session.PauseOnHall();
    }
    platform::LoopHandlers handlers = HandlersFor(*form, session, plan.Keeper, menu ? &*menu : nullptr);
    session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
    const std::unique_ptr<MeasuringProbe> probe = AttachMeasuringProbe(app, *form, handlers);
    app.Run(form->DXDraw1, form->DXSound1, handlers);
    if (menu) watch = menu->TakeWatch();
    if (menu && menu->TakeDailyGame()) plan.DailyNext = true;
    return Finish(plan, app, session);
}

// A kept run shown in the window as --replay shows it, from its seed up to the end of the game
// chosen, every digest checked; a divergence is said as --replay says it. Whether the player went
// back to play (Backspace) rather than quit.
bool WatchRun(Plan& plan, platform::SdlApplication& app, const WatchRequest& watch) {
    RandSeed = watch.Run.Seed;
    Devices devices = OpenDevices(plan, app, &watch.Run);
    const std::unique_ptr<TForm1> form = MakeForm(app, devices);
    if (!form) return false;
    devices.Playback.Until = watch.Until;
    PlaySession session(*form, devices.Recording, devices.Playback);
    SetUpSession(plan, *form, session, false);
    bool back = false;
    session.WatchFromGame([&back, &app] {
        if (!std::exchange(back, true)) app.Terminate();
    });
    session.ShowWatchLine();
    std::optional<RunKeeper> none;
    const platform::LoopHandlers handlers = HandlersFor(*form, session, none, nullptr);
    app.Run(form->DXDraw1, form->DXSound1, handlers);
    SayVerdict(VerdictOf(session, watch.Run), Voice::Window, watch.File, std::cout, std::cerr);
    KeepWhatThePlayerChanged(app, plan.Line, plan.Saved, plan.Chosen, plan.SettingsPath);  // F11 while watching
    return back;
}

// Plays, and watches what the player asks to between runs, until the player quits. The exit code
// is the first run's that failed (a --record file cut short).
int Play(Plan& plan, platform::SdlApplication& app) {
    int exitCode = kVerified;
    for (bool onHall = false;; onHall = true) {
        std::optional<WatchRequest> watch;
        const int played = PlayRun(plan, app, onHall, watch);
        if (exitCode == kVerified) exitCode = played;
        while (plan.DailyNext && !watch) {  // the day's game, as a run of its own
            PlanNextRun(plan);
            const int daily = PlayRun(plan, app, false, watch);
            if (exitCode == kVerified) exitCode = daily;
        }
        if (!watch) return exitCode;
        // the run may be the one just played, whole only now that it is closed
        try {
            watch->Run = Replay::Load(watch->File);
        } catch (const ReplayError&) {  // as read when it was chosen, then
        }
        if (!WatchRun(plan, app, *watch)) return exitCode;
        PlanNextRun(plan);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == kVerifyRunOption) return VerifyRunCommand(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == kVerifyEntryOption) return VerifyEntryCommand(argc, argv);
    Plan plan;
    if (const std::optional<int> done = PlanRun(argc, argv, plan)) return *done;
    std::unique_ptr<platform::SdlApplication> app;
    try {
        app = std::make_unique<platform::SdlApplication>(plan.Line.Mode, plan.Kept.Width, plan.Kept.Height);
    } catch (const platform::NoDisplayError& e) {
        std::fprintf(stderr, "DirectDraw cannot be initialized. %s\n", e.what());
        return kFailed;
    }
    const int exitCode = Play(plan, *app);
    app.reset();
    return exitCode;
}
