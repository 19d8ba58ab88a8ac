// The play session on the headless platform: pause holds everything and shows the frame with
// "ПАУЗА", the tick after it gets a normal frame's lag, a new game only once the ship is gone, and
// a recorded game replayed in the session follows the recording to the last digest.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "actors/player_ship.hpp"
#include "actors/sky.hpp"
#include "game/form.hpp"
#include "game/hall_panel.hpp"
#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "game/pause_menu.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "platform/headless_input.hpp"
#include "platform/virtual_keys.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "session/session.hpp"
#include "session/trace_digest.hpp"
#include "tests/common/allocation_counter.hpp"
#include "tests/session/session_rig.hpp"

namespace {

using testrig::Rig;
using testrig::TempFile;

TEST(Session, PauseHoldsTheGameAndTheFrameUntilResumed) {
    TempFile file;
    Rig rig(7);
    ReplayWriter writer(file.Path, 7);
    PlaySession session(*rig.Form, {&writer, rig.Sounds});
    rig.Input->SetKey(vk::kSpace, true);  // fire held: the fire clock counts the lags
    for (int i = 0; i < 40; ++i) session.Idle(16);
    rig.Audio->Calls.clear();
    const std::uint64_t before = rig.Digest(40);
    const std::vector<std::uint8_t> picture = rig.Picture();
    const std::uint64_t presents = rig.Display->Presents();

    session.KeyPressed('P');
    ASSERT_TRUE(session.Paused());
    for (int i = 0; i < 30; ++i) session.Idle(16 + i * 100);  // the clock runs on meanwhile
    EXPECT_EQ(session.Ticks(), 40) << "no tick while paused";
    EXPECT_EQ(rig.Digest(40), before) << "nothing moved and no timer advanced";
    EXPECT_EQ(rig.Display->Presents(), presents + 30) << "the held frame is shown at the display's pace";
    EXPECT_EQ(rig.Picture(), picture) << "the last frame stays on screen";
    ASSERT_TRUE(rig.Wrote("ПАУЗА"));
    // the colour in force when the word is written (the keys' line has its own before it)
    std::optional<platform::TextColor> colour;
    for (const platform::CanvasCall& call : rig.Display->Recording()->LastFrame()) {
        if (call.What == platform::CanvasCall::Kind::Color) colour = call.Color;
        if (call.What == platform::CanvasCall::Kind::Text && call.Text == "ПАУЗА") break;
    }
    ASSERT_TRUE(colour.has_value()) << "the held frame sets its text's colour";
    EXPECT_EQ(colour->B, kHudBlue.B);
    EXPECT_EQ(colour->R, kHudBlue.R);
    // the dimming takes the HUD down with the world: its lines are written again over it
    const std::vector<platform::CanvasCall>& held = rig.Display->Recording()->LastFrame();
    const auto isText = [](std::string_view text) {
        return [text](const platform::CanvasCall& call) {
            return call.What == platform::CanvasCall::Kind::Text && call.Text == text;
        };
    };
    const auto dim = std::find_if(held.begin(), held.end(), [](const platform::CanvasCall& call) {
        return call.What == platform::CanvasCall::Kind::Dim;
    });
    ASSERT_NE(dim, held.end()) << "the held frame is dimmed";
    EXPECT_NE(std::find_if(dim, held.end(), isText(HudStatusLine(Game))), held.end()) << "the figures over the dimming";
    EXPECT_NE(std::find_if(dim, held.end(), isText(kHudCredit)), held.end());
    ASSERT_EQ(rig.Audio->Calls.size(), 1u);
    EXPECT_EQ(rig.Audio->Calls[0].Kind, platform::AudioCallKind::Pause);
    EXPECT_EQ(rig.Audio->Calls[0].Wave, 1) << "music and cues pause";

    session.KeyPressed(vk::kReturn);  // no new game while paused (and the ship is alive anyway)
    session.KeyPressed(vk::kPause);   // the Pause key resumes as P does
    EXPECT_FALSE(session.Paused());
    EXPECT_EQ(rig.Audio->Calls.back().Kind, platform::AudioCallKind::Pause);
    EXPECT_EQ(rig.Audio->Calls.back().Wave, 0);
    session.Idle(3016);  // the paused time, had it been passed on
    session.Idle(17);
    EXPECT_FALSE(rig.Wrote("ПАУЗА"));
    writer.Close();

    const Replay replay = Replay::Load(file.Path);
    ReplayCursor cursor(replay);
    std::vector<std::int32_t> lags;
    while (!cursor.Done()) {
        cursor.Advance();
        lags.push_back(cursor.Lag());
    }
    ASSERT_EQ(lags.size(), 42u);
    EXPECT_EQ(lags[40], 16) << "the first tick after the pause gets a normal frame's lag";
    EXPECT_EQ(lags[41], 17);
}

TEST(Session, NewGameOnlyOnceTheShipIsGone) {
    Rig rig(11);
    PlaySession session(*rig.Form);
    for (int i = 0; i < 5; ++i) session.Idle(16);
    session.KeyPressed(vk::kReturn);
    EXPECT_EQ(session.Ticks(), 5);
    EXPECT_EQ(rig.Form->DXSpriteEngine1.Engine().ChildAt(0)->Z, 11) << "Enter does nothing while the ship flies";
    EXPECT_FALSE(rig.Wrote(kHudNewGame));

    Game.RespawnsUsed = 5;  // the last respawn taken: the ship's next step kills it
    Game.Frags = 12;
    Game.WeaponKind = 2;
    for (int i = 0; i < 3; ++i) session.Idle(16);
    ASSERT_TRUE(rig.Form->ShipGone());
    for (const auto& sprite : rig.Form->DXSpriteEngine1.Engine().Children())
        ASSERT_EQ(dynamic_cast<const TPlayer1*>(sprite.get()), nullptr);
    EXPECT_TRUE(rig.Wrote(kHudNewGame)) << "the HUD says Enter starts a new game";

    session.KeyPressed('P');
    session.KeyPressed(vk::kReturn);
    EXPECT_EQ(Game.Frags, 12) << "no new game while paused";
    session.KeyPressed('P');

    rig.Audio->Calls.clear();
    const std::uint32_t seed = RandSeed;
    session.KeyPressed(vk::kReturn);
    const TSpriteEngine& engine = rig.Form->DXSpriteEngine1.Engine();
    ASSERT_EQ(engine.ChildCount(), 3);
    EXPECT_EQ(engine.SpriteCount, 3);
    EXPECT_NE(dynamic_cast<const TPlayer1*>(engine.ChildAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<const TNEBO1*>(engine.ChildAt(1)), nullptr);
    EXPECT_NE(dynamic_cast<const TNEBO1*>(engine.ChildAt(2)), nullptr);
    EXPECT_EQ(engine.ChildAt(2)->Y, -600);
    EXPECT_EQ(Game.Frags, 0);
    EXPECT_EQ(Game.RespawnsUsed, 0);
    EXPECT_EQ(Game.WeaponKind, 3);
    EXPECT_EQ(Game.ArrivalTimer, 395) << "as at start-up";
    EXPECT_EQ(RandSeed, seed) << "the random source is not reseeded";
    EXPECT_TRUE(rig.Audio->Playing(1)) << "the music plays on";
    for (const platform::AudioCall& call : rig.Audio->Calls)
        EXPECT_EQ(call.Kind, platform::AudioCallKind::Stop) << "the music is not started again, wave " << call.Wave;
    EXPECT_EQ(rig.Audio->Calls.size(), 5u) << "every cue that may still loop is stopped";

    session.Idle(16);
    EXPECT_FALSE(rig.Wrote(kHudNewGame));
    session.KeyPressed(vk::kReturn);
    EXPECT_EQ(Game.ArrivalTimer, 396) << "a second Enter with the ship back does nothing";
}

// The end sting is the session's: it starts once, in the tick the HUD first says the ship is gone,
// reaches the device beside the game's waves and never among the tick's sound calls (a trace or a
// digest would move), and a new game fades it out.
TEST(Session, TheEndStingPlaysWhenTheShipIsGoneOutsideTheTicksSounds) {
    Rig rig(11);
    PlaySession session(*rig.Form, {nullptr, rig.Sounds});
    std::size_t waveCalls = 0;
    session.AfterEachTick([&](std::int64_t, const std::vector<SoundCall>& calls) { waveCalls += calls.size(); });
    for (int i = 0; i < 5; ++i) session.Idle(16);
    EXPECT_TRUE(rig.Audio->Phrase.empty()) << "no sting while the ship flies";

    rig.Audio->Calls.clear();
    waveCalls = 0;
    Game.RespawnsUsed = 5;  // the ship's next step kills it for good
    while (!rig.Wrote(kHudNewGame) && session.Ticks() < 20) session.Idle(16);
    ASSERT_TRUE(rig.Wrote(kHudNewGame));
    EXPECT_EQ(rig.Audio->Phrase, std::vector<bool>{true}) << "the sting starts with the ship-gone line";
    for (int i = 0; i < 30; ++i) session.Idle(16);
    EXPECT_EQ(rig.Audio->Phrase, std::vector<bool>{true}) << "once a game";
    EXPECT_EQ(waveCalls, rig.Audio->Calls.size())
        << "every call the device heard for a wave, and only those, is the tick's";

    session.KeyPressed(vk::kReturn);
    EXPECT_EQ(rig.Audio->Phrase, (std::vector<bool>{true, false})) << "a new game fades the sting out";
}

TEST(Session, AReplayInTheWindowFollowsTheRecordingAndIgnoresLiveKeys) {
    TempFile file;
    std::uint64_t recordedEnd = 0;
    {
        Rig rig(2024);
        ReplayWriter writer(file.Path, 2024);
        PlaySession session(*rig.Form, {&writer, rig.Sounds});
        for (int t = 1; t <= 400; ++t) {
            rig.Input->SetKey(vk::kSpace, t % 90 < 50);
            rig.Input->SetKey(vk::kLeft, t > 100 && t < 160);
            rig.Input->SetKey('G', t == 200);
            session.Idle(t % 7 == 0 ? 33 : 16);
        }
        writer.Close();
        recordedEnd = rig.Digest(400);
    }
    const Replay replay = Replay::Load(file.Path);
    Rig rig(replay.Seed, true);
    PlaySession session(*rig.Form, {nullptr, rig.Sounds}, {&replay, rig.Replaying});
    while (!session.PlaybackDone()) {
        session.Idle(1000);  // the live clock is ignored too
        session.KeyPressed(vk::kReturn);
    }
    EXPECT_EQ(session.Ticks(), 400);
    EXPECT_FALSE(session.Divergence().has_value()) << "diverged at tick " << session.Divergence().value_or(0);
    EXPECT_EQ(rig.Digest(400), recordedEnd);
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 400) << "after the last tick the frame is held";
    EXPECT_TRUE(rig.Wrote("ЗАПИСЬ ОКОНЧЕНА"));
}

// Records 400 ticks with fire, steering and a pause when the window loses the focus at tick 150
// (the player goes on with P 50 idle passes later); returns the file's replay.
Replay RecordWithAFocusLoss(const std::string& path, bool pauseOnFocusLoss, std::int64_t& pausedIdles) {
    Rig rig(77);
    ReplayWriter writer(path, 77);
    PlaySession session(*rig.Form, {&writer, rig.Sounds});
    session.SetPauseOnFocusLoss(pauseOnFocusLoss);
    session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
    pausedIdles = 0;
    for (int idle = 1; session.Ticks() < 400; ++idle) {
        rig.Input->SetKey(vk::kSpace, idle % 90 < 50);
        rig.Input->SetKey(vk::kLeft, idle > 100 && idle < 160);
        if (session.Ticks() == 150 && idle < 200 && !session.Paused() && pausedIdles == 0) session.FocusLost();
        if (session.Paused() && ++pausedIdles == 50) {
            EXPECT_TRUE(rig.Wrote("ПАУЗА"));
            EXPECT_TRUE(rig.Wrote(kKeysHint)) << "the keys' line shows while paused";
            session.FocusLost();  // losing it again changes nothing
            EXPECT_TRUE(session.Paused());
            session.KeyPressed('P');
        }
        session.Idle(16);
    }
    writer.Close();
    return Replay::Load(path);
}

TEST(Session, LosingTheFocusPausesUnlessTurnedOffAndTheRecordingStillVerifies) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "pause on focus loss" : "the world runs on");
        TempFile file("session_test_focus.rec");
        std::int64_t pausedIdles = 0;
        const Replay replay = RecordWithAFocusLoss(file.Path, on, pausedIdles);
        EXPECT_EQ(pausedIdles, on ? 50 : 0);

        Rig rig(replay.Seed, true);
        PlaySession session(*rig.Form, {nullptr, rig.Sounds}, {&replay, rig.Replaying});
        while (!session.PlaybackDone()) session.Idle(16);
        EXPECT_EQ(session.Ticks(), 400);
        EXPECT_FALSE(session.Divergence().has_value()) << "diverged at tick " << session.Divergence().value_or(0);
    }
}

TEST(Session, WatchingARecordedGameFastOrStepByStepChecksEveryDigest) {
    TempFile file("session_test_watch.rec");
    std::int64_t pausedIdles = 0;
    const Replay replay = RecordWithAFocusLoss(file.Path, true, pausedIdles);
    Rig rig(replay.Seed, true);
    PlaySession session(*rig.Form, {nullptr, rig.Sounds}, {&replay, rig.Replaying});
    session.ShowWatchLine();
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 1);
    EXPECT_TRUE(rig.Wrote("ЗАПИСЬ  ×1   тик 1 из 400 (0 %)   фраги 0"));
    session.KeyPressed(vk::kRight);
    session.KeyPressed(vk::kRight);
    session.KeyPressed(vk::kRight);
    session.KeyPressed(vk::kRight);  // no faster than x8
    EXPECT_EQ(session.Speed(), 8);
    session.KeyPressed(vk::kLeft);
    EXPECT_EQ(session.Speed(), 4);
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 5) << "four ticks a frame";
    EXPECT_TRUE(rig.Wrote("ЗАПИСЬ  ×4   тик 5 из 400 (1 %)   фраги 0")) << "only the frame's last tick is shown";
    const std::uint64_t presents = rig.Display->Presents();
    session.Idle(16);
    EXPECT_EQ(rig.Display->Presents(), presents + 1) << "one frame shown for the four ticks";

    session.KeyPressed('P');
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 9);
    session.KeyPressed(vk::kSpace);
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 10) << "a step is one tick, whatever the speed";
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 10);
    EXPECT_TRUE(session.Paused());
    EXPECT_TRUE(rig.Wrote("ПАУЗА"));
    session.KeyPressed('P');
    while (!session.PlaybackDone() && !session.Divergence()) session.Idle(16);
    EXPECT_EQ(session.Ticks(), 400) << "x4 does not run past the end";
    EXPECT_FALSE(session.Divergence().has_value()) << "diverged at tick " << session.Divergence().value_or(0);

    session.Idle(16);
    EXPECT_TRUE(rig.Wrote("ЗАПИСЬ ОКОНЧЕНА"));
    EXPECT_TRUE(rig.Wrote("Esc — выход")) << "the end says how to leave";
}

// A run watched from the game's own hall of fame: one game of it, up to its end tick; Backspace and
// the pad's east button go back, also once it has ended, and the lines say so.
TEST(Session, ARunWatchedFromTheGameGoesBackWithBackspaceOrThePad) {
    TempFile file("session_test_watch_back.rec");
    std::int64_t pausedIdles = 0;
    const Replay replay = RecordWithAFocusLoss(file.Path, true, pausedIdles);
    Rig oneGame(replay.Seed, true);
    PlaySession watched(*oneGame.Form, {nullptr, oneGame.Sounds}, {&replay, oneGame.Replaying, nullptr, 0, 250});
    int backs = 0;
    watched.WatchFromGame([&backs] { ++backs; });
    watched.SetPauseKeyName("Pause");
    watched.ShowWatchLine();
    watched.Idle(16);
    EXPECT_TRUE(oneGame.Wrote("Pause — пауза,  пробел — шаг,  влево и вправо — скорость,  Backspace — назад,  Esc — выход"));
    watched.PadPressed(platform::kPadDpadRight);
    watched.PadPressed(platform::kPadDpadRight);
    watched.PadPressed(platform::kPadDpadRight);
    EXPECT_EQ(watched.Speed(), 8) << "the D-pad's right as the arrow";
    while (!watched.PlaybackDone()) watched.Idle(16);
    EXPECT_EQ(watched.Ticks(), 250) << "x8 stops at the game's end";
    EXPECT_FALSE(watched.Divergence().has_value());
    watched.Idle(16);
    EXPECT_TRUE(oneGame.Wrote("ЗАПИСЬ ОКОНЧЕНА"));
    EXPECT_TRUE(oneGame.Wrote("Backspace — к залу славы,  Esc — выход"));
    EXPECT_EQ(backs, 0);
    watched.KeyPressed(vk::kBackspace);
    watched.PadPressed(platform::kPadB);
    EXPECT_EQ(backs, 2);
}

TEST(Session, TheKeysLineShowsForTheFirstSecondsOnly) {
    {
        Rig rig(5);
        PlaySession session(*rig.Form);
        session.Idle(16);
        EXPECT_FALSE(rig.Wrote(kKeysHint)) << "a headless game shows no one";
    }
    Rig rig(5);
    PlaySession session(*rig.Form);
    session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
    session.Idle(16);
    EXPECT_TRUE(rig.Wrote(kKeysHint));
    EXPECT_TRUE(rig.Wrote(HudStatusLine(Game))) << "the HUD is all there beside it";
    while (session.Ticks() < PlaySession::kKeysHintTicks) session.Idle(16);
    EXPECT_TRUE(rig.Wrote(kKeysHint));
    session.Idle(16);
    EXPECT_FALSE(rig.Wrote(kKeysHint));
}

// A pause held within the first seconds holds the play's keys' line in its frame; the menu's own
// line takes its place, so a shorter one (the binding screen's) shows no tail of the play's behind it.
TEST(Session, TheMenusKeysLineLeavesNoTailOfThePlaysBehindIt) {
    Rig rig(5);
    PlaySession session(*rig.Form);
    PauseMenu menu({}, [](std::uint16_t key) { return std::string(1, static_cast<char>(key)); },
                   [](platform::PadInput) { return std::string("pad"); });
    session.SetMenu(&menu, [](MenuEvent) {});
    session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
    session.Idle(16);
    ASSERT_TRUE(rig.Wrote(kKeysHint));
    // the headless canvas sets no pixels: the line's place is lit as the text would light it
    TDirectDrawSurface& surface = *rig.Form->DXDraw1.Surface();
    const platform::TextExtent hint = rig.Display->Recording()->TextSize(kKeysHint);
    constexpr int kLeft = 20, kTop = 24;  // where the keys' line stands
    for (int y = kTop; y < kTop + hint.Height; ++y)
        for (int x = kLeft; x < kLeft + hint.Width; ++x) surface.SetPixel(x, y, 0xFFFF);

    session.KeyPressed('P');
    for (int i = 0; i < 3; ++i) menu.Press(MenuKey::Down);  // the controls
    menu.Press(MenuKey::Choose);
    menu.Press(MenuKey::Choose);  // the first action's binding
    ASSERT_TRUE(menu.Binding());
    session.Idle(16);
    ASSERT_TRUE(rig.Wrote(menu.KeysHint()));
    const std::uint16_t blank = ToRgb565(kHallFill.R, kHallFill.G, kHallFill.B);
    int lit = 0;
    for (int y = kTop; y < kTop + hint.Height; ++y)
        for (int x = kLeft; x < kLeft + hint.Width; ++x) lit += surface.Pixel(x, y) != blank;
    EXPECT_EQ(lit, 0) << "pixels of the play's line left under the binding screen's";
}

// A recording the disk cannot take (here a file-size limit, as a full disk fails a write) stops
// being written; the game plays on and the fault is told once.
TEST(Session, ARecordingTheDiskCannotTakeCostsTheRecordingNotTheGame) {
    TempFile file("session_test_full.rec");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        const rlimit small{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(90);
        int faults = 0;
        try {
            Rig rig(11);
            ReplayWriter writer(file.Path, 11);
            PlaySession session(*rig.Form, {&writer, rig.Sounds});
            for (int idle = 0; session.Ticks() < 1200; ++idle) {
                rig.Input->SetKey(vk::kSpace, idle % 7 < 3);  // a lag and input line every few ticks
                session.Idle(16 + idle % 3);
                if (const std::optional<std::string> fault = session.TakeRecordingFault()) {
                    ++faults;
                    if (fault->find("cannot be written") == std::string::npos) ::_exit(91);
                }
            }
        } catch (...) {
            ::_exit(92);
        }
        ::_exit(faults == 1 ? 0 : 93);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90: no limit; 91: another message; 92: the game stopped; 93: not told once";
}

TEST(Session, TheKeysLineNamesThePlayersPauseKey) {
    struct Case {
        const char* what;
        CommandKeys keys;
        const char* keyName;  // as the program names the first pause key
        std::string line;
    };
    const Case cases[] = {
        {"the default: P", CommandKeys{}, nullptr, kKeysHint},
        {"pause on Space", CommandKeys{{vk::kSpace, 0, 0}, {vk::kReturn, 0, 0}}, "Space",
         "Alt+Enter или F11 — окно,  Space — пауза,  Esc — выход"},
        {"pause on the Pause key, then Q", CommandKeys{{vk::kPause, 'Q', 0}, {vk::kReturn, 0, 0}}, "Pause",
         "Alt+Enter или F11 — окно,  Pause — пауза,  Esc — выход"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(5);
        PlaySession session(*rig.Form);
        session.SetCommands(c.keys, DefaultPadBindings());
        if (c.keyName) session.SetPauseKeyName(c.keyName);
        session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
        session.Idle(16);
        EXPECT_TRUE(rig.Wrote(c.line));
        session.KeyPressed(c.keys.Pause[0]);
        ASSERT_TRUE(session.Paused());
        session.Idle(16);
        EXPECT_TRUE(rig.Wrote(c.line)) << "paused too";
    }
}

// A replay whose game goes its own way stops there and says so in the window, and a replay of a
// recording cut short plays up to its last digest.
TEST(Session, AReplayShowsItsDivergenceAndPlaysACutShortRecordingToItsLastDigest) {
    TempFile file("session_test_diverge.rec");
    {
        Rig rig(99);
        ReplayWriter writer(file.Path, 99);
        PlaySession session(*rig.Form, {&writer, rig.Sounds});
        for (int t = 1; t <= 200; ++t) {
            rig.Input->SetKey(vk::kSpace, t % 40 < 20);
            session.Idle(16);
        }
        writer.Close();
    }
    Replay diverging = Replay::Load(file.Path);
    diverging.Digests[1].Value ^= 1;  // the digest of tick 120
    Replay cutShort = Replay::Load(file.Path);
    cutShort.Ticks = 180;  // as a file without its end line after the digest of tick 180 reads
    cutShort.CutShort = true;

    {
        Rig rig(diverging.Seed, true);
        PlaySession session(*rig.Form, {nullptr, rig.Sounds}, {&diverging, rig.Replaying});
        for (int i = 0; i < 300; ++i) session.Idle(16);
        EXPECT_EQ(session.Divergence().value_or(0), 120);
        EXPECT_EQ(session.Ticks(), 120) << "the frame is held where the game went its own way";
        EXPECT_TRUE(rig.Wrote("РАСХОЖДЕНИЕ"));
        EXPECT_TRUE(rig.Wrote("ТИК 120"));
        session.KeyPressed('P');
        EXPECT_FALSE(session.Paused()) << "nothing to go on with";
    }
    {
        Rig rig(cutShort.Seed, true);
        PlaySession session(*rig.Form, {nullptr, rig.Sounds}, {&cutShort, rig.Replaying});
        for (int i = 0; i < 300; ++i) session.Idle(16);
        EXPECT_TRUE(session.PlaybackDone());
        EXPECT_FALSE(session.Divergence().has_value());
        EXPECT_EQ(session.Ticks(), 180);
        EXPECT_TRUE(rig.Wrote("ЗАПИСЬ ОКОНЧЕНА"));
    }
}

TEST(Session, PadStartPausesBackStartsANewGameAndRebindingMovesBoth) {
    Rig rig(11);
    PlaySession session(*rig.Form);
    for (int i = 0; i < 5; ++i) session.Idle(16);
    session.PadPressed(platform::kPadStart);
    EXPECT_TRUE(session.Paused()) << "Start pauses as P does";
    session.PadPressed(platform::kPadA);
    EXPECT_TRUE(session.Paused()) << "fire is no command";
    session.PadPressed(platform::kPadStart);
    EXPECT_FALSE(session.Paused());

    Game.RespawnsUsed = 5;
    for (int i = 0; i < 3; ++i) session.Idle(16);
    ASSERT_TRUE(rig.Form->ShipGone());
    session.PadPressed(platform::kPadBack);
    EXPECT_FALSE(rig.Form->ShipGone()) << "Back starts a new game as Enter does";

    // pause on Y and F1, new game on X and Home: the old ones stop
    CommandKeys keys;
    keys.Pause = {0x70, 0, 0};
    keys.NewGame = {0x24, 0, 0};
    PadBindings pad = DefaultPadBindings();
    pad[static_cast<std::size_t>(ControlAction::Pause)] = {platform::PadInput{platform::PadInput::Kind::Button, 3}};
    pad[static_cast<std::size_t>(ControlAction::NewGame)] = {platform::PadInput{platform::PadInput::Kind::Button, 2}};
    session.SetCommands(keys, pad);
    struct Case {
        const char* what;
        bool pad;
        int code;
        bool pauses;
    };
    const Case cases[] = {
        {"P no longer pauses", false, 'P', false},     {"Pause no longer pauses", false, vk::kPause, false},
        {"F1 pauses", false, 0x70, true},             {"Start no longer pauses", true, platform::kPadStart, false},
        {"Y pauses", true, 3, true},                  {"an empty slot's code is no key", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.pad ? session.PadPressed(c.code) : session.KeyPressed(static_cast<std::uint16_t>(c.code));
        EXPECT_EQ(session.Paused(), c.pauses);
        if (session.Paused()) session.KeyPressed(0x70);
    }
    Game.RespawnsUsed = 5;
    for (int i = 0; i < 3; ++i) session.Idle(16);
    ASSERT_TRUE(rig.Form->ShipGone());
    session.KeyPressed(vk::kReturn);
    session.PadPressed(platform::kPadBack);
    EXPECT_TRUE(rig.Form->ShipGone()) << "neither Enter nor Back starts a game any more";
    session.PadPressed(2);
    EXPECT_FALSE(rig.Form->ShipGone()) << "X does";
    for (int i = 0; i < 3; ++i) session.Idle(16);
    Game.RespawnsUsed = 5;
    for (int i = 0; i < 3; ++i) session.Idle(16);
    session.KeyPressed(0x24);
    EXPECT_FALSE(rig.Form->ShipGone()) << "Home does";
}

TEST(Session, APadPulledOutPausesAndSaysSoAndPluggedInAgainStaysPaused) {
    Rig rig(13);
    PlaySession session(*rig.Form);
    for (int i = 0; i < 5; ++i) session.Idle(16);
    session.PadLost();
    EXPECT_TRUE(session.Paused());
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 5);
    EXPECT_TRUE(rig.Wrote("ПАУЗА"));
    EXPECT_TRUE(rig.Wrote("Геймпад отключён")) << "a line says why the game paused";
    ASSERT_FALSE(rig.Audio->Calls.empty());
    EXPECT_EQ(rig.Audio->Calls.back().Kind, platform::AudioCallKind::Pause) << "the same pause as P: the sound holds";

    session.PadFound();
    session.Idle(16);
    EXPECT_TRUE(session.Paused()) << "plugging it in again goes on only when the player says so";
    EXPECT_TRUE(rig.Wrote("ПАУЗА"));
    EXPECT_FALSE(rig.Wrote("Геймпад отключён"));
    session.PadPressed(platform::kPadStart);
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 6);

    session.KeyPressed('P');  // already paused by the player: pulling the pad keeps the pause and says why
    session.PadLost();
    EXPECT_TRUE(session.Paused());
    session.Idle(16);
    EXPECT_TRUE(rig.Wrote("Геймпад отключён"));
    session.KeyPressed('P');  // the keyboard goes on without a pad
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 7);
    EXPECT_FALSE(rig.Wrote("Геймпад отключён"));
}

// Allocations of 600 steady ticks of a fight (fire held), after 120 to warm up.
long AllocationsOfSteadyTicks(bool recorded) {
    TempFile file("session_test_allocations.rec");
    Rig rig(31);
    std::optional<ReplayWriter> writer;
    if (recorded) writer.emplace(file.Path, 31);
    PlaySession session(*rig.Form, {writer ? &*writer : nullptr, rig.Sounds});
    rig.Input->SetKey(vk::kSpace, true);
    for (int i = 0; i < 120; ++i) session.Idle(16);
    const long before = AllocationCount();
    for (int i = 0; i < 600; ++i) session.Idle(16);
    return AllocationCount() - before;
}

TEST(Session, RecordingAllocatesNothingInTheSteadyState) {
    // the same seeded game twice: whatever the game itself allocates is the same in both runs
    EXPECT_EQ(AllocationsOfSteadyTicks(true), AllocationsOfSteadyTicks(false));
}

}  // namespace

namespace {

// While the ship is gone the table shows: the pause taken there goes on to the menu's hall of fame,
// whose runs are checked and watched; back leads to the top screen on that item. In play the pause
// opens on the top screen as ever.
TEST(Session, APauseWhileTheShipIsGoneOpensOnTheHallOfFame) {
    Rig rig(11);
    PlaySession session(*rig.Form);
    PauseMenu menu({}, [](std::uint16_t key) { return std::string(1, static_cast<char>(key)); },
                   [](platform::PadInput) { return std::string("pad"); });
    std::vector<MenuEvent> told;
    session.SetMenu(&menu, [&told](MenuEvent e) { told.push_back(e); });
    session.Idle(16);
    session.KeyPressed('P');
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Top) << "in play";
    session.KeyPressed('P');
    EXPECT_EQ(told, std::vector<MenuEvent>{MenuEvent::Continue});
    told.clear();

    Game.RespawnsUsed = 5;  // the last respawn taken: the ship's next step kills it
    for (int i = 0; i < 3; ++i) session.Idle(16);
    ASSERT_TRUE(rig.Form->ShipGone());
    session.KeyPressed('P');
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall);
    EXPECT_EQ(told, std::vector<MenuEvent>{MenuEvent::HallOpened}) << "its rows are asked for";
    session.KeyPressed(vk::kBackspace);
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Top);
    EXPECT_EQ(menu.Lines()[static_cast<std::size_t>(menu.Selected())].Text, "Зал славы");

    session.KeyPressed('P');  // back from the top: go on
    ASSERT_FALSE(session.Paused());
    told.clear();
    session.FocusLost();  // the player asked for nothing: no checks start
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Top);
    EXPECT_TRUE(told.empty());
}

// After a watch the new game waits before its first tick, paused on the table the player left.
TEST(Session, AGameAfterAWatchWaitsOnTheHallOfFame) {
    Rig rig(12);
    PlaySession session(*rig.Form);
    PauseMenu menu({}, [](std::uint16_t key) { return std::string(1, static_cast<char>(key)); },
                   [](platform::PadInput) { return std::string("pad"); });
    std::vector<MenuEvent> told;
    session.SetMenu(&menu, [&told](MenuEvent e) { told.push_back(e); });
    session.PauseOnHall();
    EXPECT_TRUE(session.Paused());
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall);
    EXPECT_EQ(told, std::vector<MenuEvent>{MenuEvent::HallOpened});
    for (int i = 0; i < 3; ++i) session.Idle(16);
    EXPECT_EQ(session.Ticks(), 0);
    session.KeyPressed(vk::kBackspace);
    session.KeyPressed(vk::kBackspace);
    EXPECT_FALSE(session.Paused()) << "back, and back from the top: play";
    session.Idle(16);
    EXPECT_EQ(session.Ticks(), 1);
}

}  // namespace
