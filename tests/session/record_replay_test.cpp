// A game recorded by the play session is verified tick by tick by the simulator's replay: with
// changing lags, a pause, the hidden keys, a death run to the ship being gone and a new game;
// and a recording altered anywhere is caught at the first digest after the change.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/virtual_keys.hpp"
#include "tests/common/text_file.hpp"
#include "tests/session/session_rig.hpp"
#include "tools/sim/replay_run.hpp"

namespace {

using testrig::Rig;
using testrig::TempFile;

constexpr std::uint32_t kSeed = 192;
constexpr int kTicksAfterNewGame = 150;
constexpr int kMostTicksToLoseTheShip = 20000;

struct Verdict {
    int Code;
    std::string Out, Err;
};

Verdict Verify(const std::string& path) {
    std::ostringstream out, err;
    const int code = sim::RunReplay(path, out, err);
    return {code, out.str(), err.str()};
}

// Plays a recorded game: a stretch of play with fire and the hidden keys, a pause, then the ship
// left to the enemies until it is gone, then a new game. Returns the ticks played.
std::int64_t RecordGame(const std::string& path) {
    Rig rig(kSeed);
    ReplayWriter writer(path, kSeed);
    PlaySession session(*rig.Form, {&writer, rig.Sounds});
    auto lagOf = [](std::int64_t t) { return t % 3 == 0 ? 17 : t % 97 == 0 ? 140 : 16; };
    for (std::int64_t t = 1; t <= 300; ++t) {
        rig.Input->SetKey(vk::kSpace, t % 120 < 80);
        rig.Input->SetKey(vk::kUp, t > 50 && t < 70);
        rig.Input->SetKey('G', t == 100);  // the hidden invulnerability sequence, then M to end it
        rig.Input->SetKey('O', t == 101);
        rig.Input->SetKey('D', t == 102);
        rig.Input->SetKey('M', t == 200);
        rig.Input->SetKey(0x78, t > 210 && t < 215);  // F9
        if (t == 150) session.KeyPressed('P');
        if (t == 151) session.KeyPressed('P');
        session.Idle(lagOf(t));
    }
    rig.Input->Keys.fill(false);
    while (!rig.Form->ShipGone() && session.Ticks() < kMostTicksToLoseTheShip) session.Idle(lagOf(session.Ticks() + 1));
    EXPECT_TRUE(rig.Form->ShipGone()) << "the ship outlived " << kMostTicksToLoseTheShip << " ticks";
    for (int i = 0; i < 30; ++i) session.Idle(16);
    session.KeyPressed(vk::kReturn);
    EXPECT_FALSE(rig.Form->ShipGone());
    for (int i = 0; i < kTicksAfterNewGame; ++i) {
        rig.Input->SetKey(vk::kSpace, i > 20);
        session.Idle(lagOf(session.Ticks() + 1));
    }
    writer.Close();
    return session.Ticks();
}

class RecordReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_file = new TempFile("record_replay_test.rec");
        s_ticks = RecordGame(s_file->Path);
        s_text = ReadText(s_file->Path);
    }
    static void TearDownTestSuite() { delete s_file; }
    static TempFile* s_file;
    static std::int64_t s_ticks;
    static std::string s_text;
};
TempFile* RecordReplay::s_file = nullptr;
std::int64_t RecordReplay::s_ticks = 0;
std::string RecordReplay::s_text;

TEST_F(RecordReplay, TheSimulatorVerifiesTheRecordedGame) {
    ASSERT_NE(s_text.find("\nnewgame "), std::string::npos) << "the recording holds the new game";
    ASSERT_NE(s_text.find(" InputUp"), std::string::npos) << "and the hidden keys";
    ASSERT_NE(s_text.find(" 140 "), std::string::npos) << "and the long frames";
    const Verdict v = Verify(s_file->Path);
    EXPECT_EQ(v.Err, "");
    EXPECT_EQ(v.Out, "replay verified: " + std::to_string(s_ticks) + " ticks\n");
    EXPECT_EQ(v.Code, 0);
}

TEST_F(RecordReplay, AnAlteredRecordingIsCaughtAtTheFirstDigestAfterTheChange) {
    std::smatch newGame;
    ASSERT_TRUE(std::regex_search(s_text, newGame, std::regex("\nnewgame ([0-9]+)\n")));
    const std::int64_t newGameTick = std::stoll(newGame[1]);
    struct Case {
        const char* what;
        std::string find, replace;
        std::int64_t tick;  // where the simulator must say it went wrong
    };
    const Case cases[] = {
        {"a digest changed", "digest 180 ", "digest 180 ", 180},
        {"a lag changed", "\nlag 61 90 16 ", "\nlag 61 90 18 ", 120},
        {"the fire key swapped for F9", "\n1 30 InputButton5\n", "\n1 30 InputButton6\n", 60},
        {"the new game a tick late",
         newGame.str(),
         "\nnewgame " + std::to_string(newGameTick + 1) + "\n",
         (newGameTick + 59) / 60 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t at = s_text.find(c.find);
        ASSERT_NE(at, std::string::npos) << "the recording has no " << c.find;
        std::string altered = s_text;
        altered.replace(at, c.find.size(), c.replace);
        if (c.find == c.replace) {  // one digit of the value changed
            char& digit = altered[at + c.find.size()];
            digit = digit == '0' ? '1' : '0';
        }
        TempFile file("record_replay_test_altered.rec");
        std::ofstream(file.Path, std::ios::binary) << altered;
        const Verdict v = Verify(file.Path);
        EXPECT_EQ(v.Code, 1);
        EXPECT_EQ(v.Out, "");
        EXPECT_TRUE(
            std::regex_search(v.Err,
                              std::regex(": tick " + std::to_string(c.tick) +
                                         ": the state digest differs: recorded [0-9a-f]{16}, replayed [0-9a-f]{16}\n")))
            << v.Err;
    }
}

// What the program killed, the X server gone or a full disk leaves: the file without its end line,
// perhaps cut inside a line. Each verifies up to its last whole digest, and says so.
TEST_F(RecordReplay, ARecordingCutShortVerifiesUpToItsLastDigest) {
    const std::size_t digest180 = s_text.find("\ndigest 180 ");
    ASSERT_NE(digest180, std::string::npos);
    const std::size_t after180 = s_text.find('\n', digest180 + 1) + 1;
    const std::size_t endLine = s_text.rfind("end ");
    struct Case {
        const char* what;
        std::string text;
        std::int64_t verified;
    };
    const Case cases[] = {
        {"killed after the last flush", s_text.substr(0, endLine), s_ticks / 60 * 60},
        {"killed right after the digest of tick 180", s_text.substr(0, after180), 180},
        {"a write cut inside the next line", s_text.substr(0, after180 + 7), 180},
        {"a write cut inside that digest", s_text.substr(0, after180 - 5), 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file("record_replay_test_cut.rec");
        std::ofstream(file.Path, std::ios::binary) << c.text;
        const Verdict v = Verify(file.Path);
        EXPECT_EQ(v.Err, "");
        EXPECT_EQ(v.Out, "verified " + std::to_string(c.verified) + " ticks of a recording cut short\n");
        EXPECT_EQ(v.Code, 0);
    }
}

// The verdict is the result: a standard output that takes nothing makes it a failure.
TEST_F(RecordReplay, AVerdictThatCannotBeWrittenIsNoSuccess) {
    std::ostringstream err;
    std::ostream lost(nullptr);  // no buffer: every write fails
    EXPECT_EQ(sim::RunReplay(s_file->Path, lost, err), 1);
    EXPECT_EQ(err.str(), "talverines-sim: standard output: the verdict could not be written\n");
}

TEST(RecordReplayFile, AFileThatCannotBeReadIsRefusedWithExitCode2) {
    const Verdict v = Verify("/nonexistent/game.rec");
    EXPECT_EQ(v.Code, 2);
    EXPECT_EQ(v.Err.rfind("talverines-sim: /nonexistent/game.rec: cannot be read", 0), 0u) << v.Err;
}

}  // namespace

namespace {

// The menu under the pause, used in the middle of a recorded game: the volumes (each step heard at
// once), fire moved to F and later back to the defaults. It moves no tick, and the recording verifies.
TEST(RecordReplayWithTheMenu, AGameRecordedWhileTheMenuWasUsedVerifies) {
    TempFile file("record_replay_menu.rec");
    Rig rig(kSeed);
    ReplayWriter writer(file.Path, kSeed);
    PlaySession session(*rig.Form, {&writer, rig.Sounds});
    PauseMenu menu({}, [](std::uint16_t key) { return std::string(1, static_cast<char>(key)); },
                   [](platform::PadInput) { return std::string("pad"); });
    std::vector<MenuEvent> told;
    session.SetMenu(&menu, [&told](MenuEvent e) { told.push_back(e); });
    const auto press = [&session](std::uint16_t key, int times = 1) {
        for (int i = 0; i < times; ++i) session.KeyPressed(key);
    };
    std::int64_t shotsOnF = 0, shotsOnSpace = 0;
    for (std::int64_t t = 1; t <= 600; ++t) {
        const bool fireOnF = t >= 200 && t < 400;
        rig.Input->SetKey(vk::kSpace, t % 50 < 30);
        rig.Input->SetKey('F', t % 50 >= 30);
        if (t == 200) {
            press('P');
            const std::int64_t before = session.Ticks();
            press(vk::kDown);  // music
            press(vk::kLeft, 5);
            press(vk::kDown);  // effects
            press(vk::kLeft, 10);
            press(vk::kDown);  // controls
            press(vk::kReturn);
            press(vk::kDown, 4);  // fire
            press(vk::kReturn);
            press('G');  // refused: the menu still waits
            EXPECT_TRUE(menu.Binding());
            press('F');
            EXPECT_FALSE(menu.Binding());
            press(vk::kBackspace);  // the top screen, on "controls"
            press(vk::kUp, 3);
            for (int i = 0; i < 20; ++i) session.Idle(16);
            EXPECT_EQ(session.Ticks(), before) << "the menu moved no tick";
            EXPECT_TRUE(session.Paused());
            press(vk::kReturn);  // go on
            EXPECT_FALSE(session.Paused());
            EXPECT_FALSE(rig.Form->ShipGone());
        }
        if (t == 400) {
            press('P');
            press(vk::kDown, 3);
            press(vk::kReturn);
            press(vk::kUp, 2);  // "defaults"
            press(vk::kReturn);
            press('P');  // back to the top, then P again goes on
            press('P');
            EXPECT_FALSE(session.Paused());
        }
        session.Idle(t % 7 == 0 ? 17 : 16);
        if (rig.Form->DXInput1.InputStates.Contains(InputButton5)) (fireOnF ? shotsOnF : shotsOnSpace) += 1;
        if (fireOnF) {
            EXPECT_EQ(rig.Form->DXInput1.InputStates.Contains(InputButton5), t % 50 >= 30) << t;
        }
    }
    writer.Close();
    EXPECT_EQ(rig.Audio->Volumes[kWaveMusic], 50);
    EXPECT_EQ(rig.Audio->Volumes[kWaveShot], 0);
    // each step heard at once through the pause, outside every tick's sound calls (the recording verifies)
    std::vector<int> heard(5, kWaveMusic);
    heard.insert(heard.end(), 10, kWaveShot);
    EXPECT_EQ(rig.Audio->Auditions, heard);
    EXPECT_EQ(told, (std::vector<MenuEvent>{MenuEvent::Music, MenuEvent::Music, MenuEvent::Music, MenuEvent::Music,
                                            MenuEvent::Music, MenuEvent::Effects, MenuEvent::Effects,
                                            MenuEvent::Effects, MenuEvent::Effects, MenuEvent::Effects,
                                            MenuEvent::Effects, MenuEvent::Effects, MenuEvent::Effects,
                                            MenuEvent::Effects, MenuEvent::Effects, MenuEvent::Controls,
                                            MenuEvent::Continue, MenuEvent::Controls, MenuEvent::Continue}));
    EXPECT_GT(shotsOnF, 0);
    EXPECT_GT(shotsOnSpace, 0);
    EXPECT_EQ(session.Ticks(), 600);

    const Verdict v = Verify(file.Path);
    EXPECT_EQ(v.Err, "");
    EXPECT_EQ(v.Out, "replay verified: 600 ticks\n");
    EXPECT_EQ(v.Code, 0);
}

}  // namespace
