// Recorded games as files: what the writer writes reads back tick for tick, and every malformed,
// cut or foreign file is refused with its name and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/replay_file.hpp"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Refusal(const std::string& text) {
    try {
        Replay::Parse(text, "game.rec");
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "(accepted)";
}

TDXInputStates States(std::initializer_list<TDXInputState> states) {
    TDXInputStates s;
    for (TDXInputState state : states) s.Include(state);
    return s;
}

struct TickIn {
    std::int32_t lag;
    TDXInputStates states;
    bool newGameBefore;
};

// 200 ticks with lags that change in runs and singly, held states that come and go (hidden keys
// among them), and two new games.
std::vector<TickIn> MixedTicks() {
    std::vector<TickIn> ticks;
    for (int t = 1; t <= 200; ++t) {
        TickIn in{t % 3 == 0 ? 17 : 16, {}, t == 75 || t == 180};
        if (t > 100 && t <= 110) in.lag = 250;  // a stall
        if (t >= 10 && t < 70) in.states.Include(InputButton5);
        if (t >= 20 && t < 25) in.states.Include(InputButton3);
        if (t == 30 || t == 31 || t == 33) in.states.Include(InputUp);  // G, O, D: the hidden ones
        if (t == 60) in.states = States({InputDown, InputLeft, InputButton6, InputButton32});
        if (t > 150) in.states.Include(InputButton1);
        ticks.push_back(in);
    }
    return ticks;
}

class ReplayFileTest : public ::testing::Test {
protected:
    // one file per process: ctest runs this fixture's tests side by side
    std::filesystem::path m_path =
        std::filesystem::path(::testing::TempDir()) / (std::to_string(getpid()) + "-replay_file_test.rec");
    void TearDown() override { std::filesystem::remove(m_path); }

    void Write(const std::vector<TickIn>& ticks, std::uint32_t seed) {
        ReplayWriter writer(m_path.string(), seed);
        for (const TickIn& t : ticks) {
            if (t.newGameBefore) writer.NewGame();
            writer.Tick(t.lag, t.states);
            if (writer.DigestDue()) writer.Digest(0x0123456789abcdefULL + static_cast<std::uint64_t>(writer.Ticks()));
        }
        writer.Close();
    }
};

TEST_F(ReplayFileTest, WhatIsWrittenReadsBackTickForTick) {
    const std::vector<TickIn> ticks = MixedTicks();
    Write(ticks, 4000000000u);
    const Replay replay = Replay::Load(m_path.string());
    EXPECT_EQ(replay.Seed, 4000000000u);
    EXPECT_EQ(replay.Program.rfind("talverines ", 0), 0u);
    ASSERT_EQ(replay.Ticks, 200);

    ReplayCursor cursor(replay);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        ASSERT_FALSE(cursor.Done());
        cursor.Advance();
        EXPECT_EQ(cursor.Tick(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(cursor.Lag(), ticks[i].lag);
        EXPECT_TRUE(cursor.States() == ticks[i].states);
        EXPECT_EQ(cursor.NewGameBefore(), ticks[i].newGameBefore);
        const bool digestTick = (i + 1) % 60 == 0;
        ASSERT_EQ(cursor.DigestAfter() != nullptr, digestTick);
        if (digestTick) {
            EXPECT_EQ(cursor.DigestAfter()->Value, 0x0123456789abcdefULL + (i + 1));
        }
    }
    EXPECT_TRUE(cursor.Done());
}

TEST_F(ReplayFileTest, TheFileIsReadableWhileTheGameGoesOn) {
    // what a crash would leave: everything up to the last half second is already on disk
    ReplayWriter writer(m_path.string(), 1);
    for (int t = 1; t <= 95; ++t) {
        writer.Tick(16, t > 40 ? States({InputButton5}) : TDXInputStates{});
        if (t % 60 == 0) writer.Digest(1);
    }
    const std::string onDisk = ReadFile(m_path);
    EXPECT_NE(onDisk.find("lag 61 90 16\n"), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("61 90 InputButton5\n"), std::string::npos) << onDisk;
    writer.Close();
    EXPECT_EQ(Replay::Load(m_path.string()).Ticks, 95);
}

TEST_F(ReplayFileTest, EveryCutIsRefused) {
    Write(MixedTicks(), 9);
    const std::string whole = ReadFile(m_path);
    ASSERT_EQ(Refusal(whole), "(accepted)");
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::string refusal = Refusal(whole.substr(0, length));
        ASSERT_EQ(refusal.rfind("game.rec:", 0), 0u) << "cut after " << length << " bytes: " << refusal;
    }
}

TEST(ReplayFile, MalformedFilesNameFileLineAndProblem) {
    const std::string head = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\n";
    const std::string digest60 = "digest 60 00000000000000ff\n";
    struct Case {
        const char* what;
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {"empty file", "", "game.rec:1: ends in its header, before the format line"},
        {"another kind of file", "P3\n2 2\n", "game.rec:1: not a recorded game (it must begin 'talverines-replay 1')"},
        {"a later format",
         "talverines-replay 2\n",
         "game.rec:1: format version 2 is unknown (this program reads version 1)"},
        {"no program line", "talverines-replay 1\nseed 5\n", "game.rec:2: expected 'program NAME VERSION'"},
        {"seed out of range",
         "talverines-replay 1\nprogram talverines 1.0.0\nseed 4294967296\n",
         "game.rec:3: seed '4294967296' is not a number from 0 to 4294967295"},
        {"no end line", head + "lag 1 3 16\n", "game.rec:5: ends without its 'end' line: the recording was cut short"},
        {"lags with a gap", head + "lag 1 3 16\nlag 5 6 16\n", "game.rec:5: lags must go on from tick 4, not 5"},
        {"lag of zero", head + "lag 1 3 0\n", "game.rec:4: lag '0' is not a whole number of milliseconds from 1"},
        {"a lag missing", head + "lag 1 3\n", "game.rec:4: expected 'lag FROM TO MS [MS ...]'"},
        {"a lag list of the wrong length", head + "lag 1 3 16 17\n", "game.rec:4: ticks 1..3 need one lag or 3, not 2"},
        {"lag span backwards", head + "lag 3 1 16\n", "game.rec:4: lags must go on from tick 1, not 3"},
        {"tick beyond a day", head + "lag 1 5184001 16\n", "game.rec:4: TO '5184001' is not a tick from 1 to 5184000"},
        {"unknown input state", head + "1 2 InputFire\n", "game.rec:4: unknown input state 'InputFire'"},
        {"overlapping input spans",
         head + "1 5 InputUp\n5 6 InputDown\n",
         "game.rec:5: input spans must follow one another; this one begins at tick 5, inside or before the previous "
         "one"},
        {"unknown line",
         head + "pause 4\n",
         "game.rec:4: unknown line 'pause' (expected lag, FROM TO NAME..., newgame, digest or end)"},
        {"digest not hexadecimal", head + "digest 60 xyz\n", "game.rec:4: digest 'xyz' is not 16 hexadecimal digits"},
        {"digest off the beat",
         head + "digest 30 00000000000000ff\n",
         "game.rec:4: expected the digest of tick 60, not 30"},
        {"end short of the lags",
         head + "lag 1 3 16\nend 4\n",
         "game.rec:5: the lags cover 3 ticks, the end line says 4"},
        {"a digest missing", head + "lag 1 61 16\nend 61\n", "game.rec:5: the digest of tick 60 is missing"},
        {"a digest after the end",
         head + "lag 1 59 16\n" + digest60 + "end 59\n",
         "game.rec:6: the digest of tick 60 lies after the end"},
        {"input after the end",
         head + "lag 1 3 16\n2 4 InputUp\nend 3\n",
         "game.rec:6: an input span reaches tick 4, after the end"},
        {"new game after the end",
         head + "lag 1 3 16\nnewgame 4\nend 3\n",
         "game.rec:6: a new game before tick 4, after the end"},
        {"new games out of order",
         head + "newgame 9\nnewgame 9\n",
         "game.rec:5: new games must come in tick order; 9 does not follow 9"},
        {"text after the end", head + "end 0\nlag 1 1 16\n", "game.rec:5: text after the 'end' line"},
        {"last line cut", head + "end 0", "game.rec:4: the last line is cut short (no end of line)"},
        {"a NUL byte", head + std::string("lag 1 1 16\0\n", 12) + "end 1\n", "game.rec:4: a NUL byte in the line"},
        {"a runaway word",
         head + std::string(100, '7') + " 1 InputUp\n",
         "game.rec:4: FROM '7777777777777777777777777777777777777777...' is not a tick from 1 to 5184000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.text), c.refusal);
    }
    EXPECT_EQ(Refusal(head + "# a note\n\nlag 1 2 16\n1 2 InputButton5\nend 2\n"), "(accepted)")
        << "comments and blank lines, as in an input script";
}

TEST(ReplayFile, UnreadableOrOversizedFilesAreNamed) {
    EXPECT_THROW(
        {
            try {
                Replay::Load("/nonexistent/game.rec");
            } catch (const ReplayError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/game.rec: cannot be read", 0), 0u) << e.what();
                throw;
            }
        },
        ReplayError);
    const std::filesystem::path big = std::filesystem::path(::testing::TempDir()) / "replay_file_test_big.rec";
    { std::ofstream(big) << ""; }
    std::filesystem::resize_file(big, kMaxReplayBytes + 1);  // sparse: no disk is spent on it
    try {
        Replay::Load(big.string());
        ADD_FAILURE() << "an oversized file was read";
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find("is more than a recording can hold"), std::string::npos) << e.what();
    }
    std::filesystem::remove(big);
    EXPECT_THROW(ReplayWriter("/nonexistent/dir/game.rec", 1), ReplayError);
}

}  // namespace
