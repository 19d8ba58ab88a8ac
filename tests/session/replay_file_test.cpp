// Recorded games as files: what the writer writes reads back tick for tick, and every malformed,
// cut or foreign file is refused with its name and line.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/replay_file.hpp"
#include "tests/common/text_file.hpp"

namespace {

// Checks recorded games both ways: tests write ticks through ReplayWriter and load them back
// through Replay and ReplayCursor, or hand Replay::Parse a text and compare the exact refusal. The
// helper here turns a parse into a string, the ReplayError's message or "(accepted)", so one
// comparison covers both outcomes. The first fixture owns a single scratch file; the second owns a
// folder with files already in it, so leftovers show up as a changed count. Ticks count from 1, a
// digest is due every 60 ticks, and a recording without its end line counts only up to its last
// digest.
std::string Refusal(const std::string& text) {
    try {
        Replay::Parse(text, "game.rec");
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "(accepted)";
}

// Starts from an empty set and includes each listed state, so a tick's held states can be written
// as one expression.
TDXInputStates States(std::initializer_list<TDXInputState> states) {
    TDXInputStates s;
    for (TDXInputState state : states) s.Include(state);
    return s;
}

// One tick as the writer is fed it and as the cursor must give it back; the same list serves as
// input and as expectation.
struct TickIn {
    std::int32_t lag;
    TDXInputStates states;
    bool newGameBefore;
};

// 200 ticks with lags that change in runs and singly, held states that come and go (hidden keys
// among them), and two new games.
std::vector<TickIn> MixedTicks() {
    // The 200 ticks end 20 past the digest of tick 180, so the tail is covered by the end line
    // alone. Tick 180 carries both a new game, which comes before it, and a digest, which comes
    // after it.
    std::vector<TickIn> ticks;
    for (int t = 1; t <= 200; ++t) {
        // Every third tick lasts 17 ms and the others 16, so the lags run 16, 16, 17, 16, 16, 17:
        // runs of two broken by single values.
        TickIn in{t % 3 == 0 ? 17 : 16, {}, t == 75 || t == 180};
        if (t > 100 && t <= 110) in.lag = 250;  // a stall
        if (t >= 10 && t < 70) in.states.Include(InputButton5);
        if (t >= 20 && t < 25) in.states.Include(InputButton3);
        if (t == 30 || t == 31 || t == 33) in.states.Include(InputUp);  // G, O, D: the hidden ones
        // Assigns instead of including: the InputButton5 held since tick 10 is dropped for this
        // one tick and is back at tick 61, which splits its span around a digest tick.
        if (t == 60) in.states = States({InputDown, InputLeft, InputButton6, InputButton32});
        // Held through tick 200, so this span is still open when the writer is closed.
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

    // Plays the list into a fresh recording in the order a game would: new game mark, tick, then
    // the digest if that tick calls for one.
    void Write(const std::vector<TickIn>& ticks, std::uint32_t seed) {
        ReplayWriter writer(m_path.string(), seed);
        for (const TickIn& t : ticks) {
            // Must precede Tick, since the mark belongs to the tick that follows it; the reader
            // gives it back as NewGameBefore of that tick.
            if (t.newGameBefore) writer.NewGame();
            writer.Tick(t.lag, t.states);
            // Adding the tick number makes each digest differ, so one attached to the wrong tick
            // would be noticed. Tick 60 gets 0x0123456789abcdef + 60 = 0x0123456789abce2b.
            if (writer.DigestDue()) writer.Digest(0x0123456789abcdefULL + static_cast<std::uint64_t>(writer.Ticks()));
        }
        // Closing completes the recording; loaded without it, the file would read as CutShort and
        // stop at tick 180.
        writer.Close();
    }
};

TEST_F(ReplayFileTest, WhatIsWrittenReadsBackTickForTick) {
    const std::vector<TickIn> ticks = MixedTicks();
    // This seed is above 2147483647, so it survives the round trip only if it is handled as an
    // unsigned 32-bit number.
    Write(ticks, 4000000000u);
    const Replay replay = Replay::Load(m_path.string());
    EXPECT_EQ(replay.Seed, 4000000000u);
    // rfind with position 0 can match at the start only, which makes it a prefix test; the version
    // after the name is left open.
    EXPECT_EQ(replay.Program.rfind("talverines ", 0), 0u);
    ASSERT_EQ(replay.Ticks, 200);

    ReplayCursor cursor(replay);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        ASSERT_FALSE(cursor.Done());
        // The cursor starts before tick 1, so it must be advanced before its accessors describe a
        // tick: after the first call Tick() is 1 while i is 0.
        cursor.Advance();
        EXPECT_EQ(cursor.Tick(), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(cursor.Lag(), ticks[i].lag);
        EXPECT_TRUE(cursor.States() == ticks[i].states);
        EXPECT_EQ(cursor.NewGameBefore(), ticks[i].newGameBefore);
        const bool digestTick = (i + 1) % 60 == 0;
        // Fatal on a mismatch, because the next check dereferences the pointer. With i = 59 the
        // tick is 60 and a digest must be there; with i = 60 it must be null.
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
    // Stops at 95, between two flushes: the flush at tick 90 has reached the disk, ticks 91 to 95
    // have not.
    for (int t = 1; t <= 95; ++t) {
        writer.Tick(16, t > 40 ? States({InputButton5}) : TDXInputStates{});
        if (t % 60 == 0) writer.Digest(1);
    }
    const std::string onDisk = ReadText(m_path);
    // The 16 ms lag never changes, yet the line begins at 61 and ends at 90: runs are broken off
    // at the digest and at the flush, so what is on disk consists of whole lines.
    EXPECT_NE(onDisk.find("lag 61 90 16\n"), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("61 90 InputButton5\n"), std::string::npos) << onDisk;
    const Replay unfinished = Replay::Load(m_path.string());
    EXPECT_TRUE(unfinished.CutShort);
    // The lines for ticks 61 to 90 are in the file, but no digest vouches for them, so the reader
    // leaves them out.
    EXPECT_EQ(unfinished.Ticks, 60) << "read up to its last digest";
    writer.Close();
    const Replay whole = Replay::Load(m_path.string());
    EXPECT_FALSE(whole.CutShort);
    // Close adds the ticks still held back and the end line, and with that line the ticks after
    // the last digest count as well.
    EXPECT_EQ(whole.Ticks, 95);
}

// Wherever the file was cut (the program killed between two flushes, a write cut off by a full
// disk), it is either refused in its header or read up to its last whole digest, tick for tick as
// the whole file reads.
TEST_F(ReplayFileTest, EveryCutIsReadUpToItsLastDigestOrRefusedInItsHeader) {
    Write(MixedTicks(), 9);
    const std::string whole = ReadText(m_path);
    ASSERT_EQ(Refusal(whole), "(accepted)");
    const Replay full = Replay::Parse(whole, "game.rec");
    // "seed 9\n" is 7 characters long, so this is the offset just past the header. A cut exactly
    // here is a valid recording of 0 ticks.
    const std::size_t headerEnd = whole.find("seed 9\n") + 7;
    // Stops one short of the full size, so even the longest cut lacks the final newline. Its end
    // line is then not whole, and CutShort must hold for every length past the header.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
        const std::string cut = whole.substr(0, length);
        if (length < headerEnd) {
            ASSERT_EQ(Refusal(cut).rfind("game.rec:", 0), 0u) << Refusal(cut);
            continue;
        }
        const Replay replay = Replay::Parse(cut, "game.rec");
        std::int64_t lastDigest = 0;
        // Works out the expected tick count from the text alone. A digest counts if a newline
        // follows it, and that search starts at at + 1 because at is itself the newline before the
        // word. A cut in the middle of the line for tick 120 therefore gives 60.
        for (std::size_t at = cut.find("\ndigest "); at != std::string::npos; at = cut.find("\ndigest ", at + 1))
            if (cut.find('\n', at + 1) != std::string::npos) lastDigest += kDigestEveryTicks;
        ASSERT_TRUE(replay.CutShort);
        ASSERT_EQ(replay.Ticks, lastDigest);
        // The cut replay is never longer than the full one, so looping until b is done cannot run
        // a past its end.
        ReplayCursor a(full), b(replay);
        while (!b.Done()) {
            a.Advance(), b.Advance();
            ASSERT_EQ(b.Lag(), a.Lag());
            ASSERT_TRUE(b.States() == a.States());
            ASSERT_EQ(b.NewGameBefore(), a.NewGameBefore());
            ASSERT_EQ(b.DigestAfter() != nullptr, a.DigestAfter() != nullptr);
        }
    }
}

// Lines of many short words (a comment, a lag for every tick) are read a word at a time: the
// parts kept are the lags, never the words.
TEST(ReplayFile, LinesOfManyWordsReadAsTheyWouldShort) {
    std::string text = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\n#";
    for (int i = 0; i < 100000; ++i) text += " a";
    text += "\nlag 1 120";
    // Odd ticks get 1 and even ticks 2, so no two neighbours are equal and none can share an
    // entry: 120 ticks must give 120 lags.
    for (int t = 1; t <= 120; ++t) text += t % 2 ? " 1" : " 2";
    text += "\ndigest 60 00000000000000ff\ndigest 120 00000000000000fe\nend 120\n";
    const Replay replay = Replay::Parse(text, "words.rec");
    EXPECT_EQ(replay.Ticks, 120);
    ASSERT_EQ(replay.Lags.size(), 120u);
    EXPECT_EQ(replay.Lags[0].Lag, 1);
    // Index 119 is the 120th entry, and From is a tick number counted from 1, hence 120; that tick
    // is even, so its lag is 2.
    EXPECT_EQ(replay.Lags[119].From, 120);
    EXPECT_EQ(replay.Lags[119].Lag, 2);
}

TEST(ReplayFile, MalformedFilesNameFileLineAndProblem) {
    const std::string head = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\n";
    const std::string digest60 = "digest 60 00000000000000ff\n";
    struct Case {
        const char* what;
        std::string text;
        std::string refusal;
    };
    // Refusals are compared whole, so each case pins line number and wording. Limits are tried one
    // step over: 5184000 is 24 * 60 * 60 * 60, a day at 60 ticks a second, and the case uses
    // 5184001. The NUL case passes its length, 12, because a plain literal would end at the NUL.
    // The C1 case splits its literal so that the hex escape does not swallow the digits 31.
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
        {"cut short with a digest past its lags",
         head + "lag 1 30 16\n" + digest60,
         "game.rec:6: the digest of tick 60 lies after the lags (30 ticks)"},
        {"lags with a gap", head + "lag 1 3 16\nlag 5 6 16\n", "game.rec:5: lags must go on from tick 4, not 5"},
        {"lag of zero", head + "lag 1 3 0\n", "game.rec:4: lag '0' is not a whole number of milliseconds from 1"},
        {"a lag missing", head + "lag 1 3\n", "game.rec:4: expected 'lag FROM TO MS [MS ...]'"},
        {"a lag list of the wrong length", head + "lag 1 3 16 17\n", "game.rec:4: ticks 1..3 need one lag or 3, not 2"},
        {"a lag list too long", head + "lag 1 3 1 2 1 2 1\n", "game.rec:4: ticks 1..3 need one lag or 3, not 5"},
        {"a lag list too long, a bad lag past the end of it", head + "lag 1 2 1 2 x\n",
         "game.rec:4: ticks 1..2 need one lag or 2, not 3"},
        {"more names than there are input states",
         head + "1 2" + [] {
             std::string names;
             // 37 names are one more than the 36 states. Repeating the same name shows that words
             // are counted, not distinct states.
             for (int i = 0; i < 37; ++i) names += " InputUp";
             return names;
         }() + "\n",
         "game.rec:4: more names than there are input states (36)"},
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
        {"header cut", "talverines-replay 1\nprogram talv", "game.rec:2: the last line is cut short (no end of line)"},
        {"terminal controls in a word",
         head + "1 2 Input\x1b]0;owned\x07\n",
         "game.rec:4: unknown input state 'Input\\x1b]0;owned\\x07'"},
        {"C1 CSI in a word",
         head + "1 2 \xc2\x9b"
                "31m\n",
         "game.rec:4: unknown input state '\\xc2\\x9b31m'"},
        {"a NUL byte", head + std::string("lag 1 1 16\0\n", 12) + "end 1\n", "game.rec:4: a NUL byte in the line"},
        {"a runaway word",
         head + std::string(100, '7') + " 1 InputUp\n",
         "game.rec:4: FROM '7777777777777777777777777777777777777777...' is not a tick from 1 to 5184000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.text), c.refusal);
    }
    // A well-formed file through the same helper shows that it does not refuse everything. Two
    // ticks need no digest, since the first is due at tick 60.
    EXPECT_EQ(Refusal(head + "# a note\n\nlag 1 2 16\n1 2 InputButton5\nend 2\n"), "(accepted)")
        << "comments and blank lines, as in an input script";
}

// The target of a recording: an earlier file is never lost to a game that did not run, and is
// replaced only when asked; what is not a plain file is refused before it could block or be taken.
class RecordingTarget : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, not a pointer to a literal: mkdtemp puts the folder's real name over
        // the X characters in place.
        char name[] = "/tmp/replay-target-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_dir = name;
        std::ofstream(m_dir / "old.rec") << "an earlier recording\n";
        // Opening a FIFO for writing normally waits for a reader, so a writer that opened it
        // without looking first would hang the test.
        ASSERT_EQ(mkfifo((m_dir / "fifo.rec").c_str(), 0600), 0);
        std::filesystem::create_symlink("gone.rec", m_dir / "dangling.rec");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Old() const { return ReadText(m_dir / "old.rec"); }
    // Counts directory entries without following links, so the dangling link counts too. SetUp
    // leaves 3; a count above what a test expects means a stray file stayed behind.
    std::size_t Files() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }
    // Hides the parsing helper of the same name inside this fixture. The writer is built and
    // destroyed without a tick, so any refusal reported here comes from the constructor.
    static std::string Refusal(const std::filesystem::path& path, ReplayWriter::Existing existing) {
        try {
            ReplayWriter writer(path.string(), 1, existing);
        } catch (const ReplayError& e) {
            return e.what();
        }
        return "(accepted)";
    }
    std::filesystem::path m_dir;
};

TEST_F(RecordingTarget, WhatCannotBeRecordedOverIsRefusedAndKept) {
    using E = ReplayWriter::Existing;
    struct Case {
        const char* what;
        std::string file;
        E existing;
        std::string refusal;
    };
    // Apart from the first case all ask for Replace, so their refusals cannot come from the rule
    // about existing files. The empty name joined to m_dir names the folder itself.
    const Case cases[] = {
        {"an earlier recording", "old.rec", E::Keep, "old.rec: exists; --force replaces it"},
        {"a FIFO, even with --force", "fifo.rec", E::Replace, "fifo.rec: cannot be written: not a plain file"},
        {"a folder", "", E::Replace, ": cannot be written: not a plain file"},
        {"a missing folder",
         "none/game.rec",
         E::Replace,
         "none/game.rec: cannot be written: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = Refusal(m_dir / c.file, c.existing);
        // Compares the ending only, because the message begins with the random folder's path.
        EXPECT_TRUE(refusal.ends_with(c.refusal)) << refusal;
        EXPECT_EQ(Old(), "an earlier recording\n");
        EXPECT_EQ(Files(), 3u) << "a new file left behind";
    }
}

TEST_F(RecordingTarget, AnEarlierRecordingIsReplacedOnlyOnceTheGameRuns) {
    {
        // Destroyed at the end of the block without a tick or a Close; the old file must outlive
        // that as well.
        ReplayWriter writer((m_dir / "old.rec").string(), 1, ReplayWriter::Existing::Replace);
        EXPECT_EQ(Old(), "an earlier recording\n") << "the game has not run yet";
    }
    EXPECT_EQ(Old(), "an earlier recording\n") << "a game of no tick replaces nothing";
    EXPECT_EQ(Files(), 3u);

    ReplayWriter writer((m_dir / "old.rec").string(), 1, ReplayWriter::Existing::Replace);
    // Makes 29 ticks, one short of the 30 that bring the first flush; the single Tick below is the
    // thirtieth.
    for (int t = 1; t < 30; ++t) writer.Tick(16, {});
    EXPECT_EQ(Old(), "an earlier recording\n") << "before the first flush";
    writer.Tick(16, {});
    EXPECT_TRUE(Old().starts_with("talverines-replay 1\n")) << "the first flush puts the game in place";
    EXPECT_EQ(Files(), 3u);
    writer.Close();
    EXPECT_EQ(Replay::Load((m_dir / "old.rec").string()).Ticks, 30);
}

TEST_F(RecordingTarget, AShortGameClosedIsInPlace) {
    ReplayWriter writer((m_dir / "new.rec").string(), 1);
    // Five ticks never reach a flush, so Close alone has to write them and put the file under its
    // name.
    for (int t = 1; t <= 5; ++t) writer.Tick(16, {});
    writer.Close();
    EXPECT_EQ(Replay::Load((m_dir / "new.rec").string()).Ticks, 5);
    EXPECT_EQ(Files(), 4u);
}

TEST_F(RecordingTarget, ALinkStaysAndTheFileItNamesIsReplaced) {
    // A relative target is resolved from the link's own folder, so this names the old.rec beside
    // it. Renaming a new file onto the link's path would replace the link itself, which the checks
    // below rule out.
    std::filesystem::create_symlink("old.rec", m_dir / "link.rec");
    ReplayWriter writer((m_dir / "link.rec").string(), 1, ReplayWriter::Existing::Replace);
    for (int t = 1; t <= 30; ++t) writer.Tick(16, {});
    writer.Close();
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.rec"));
    EXPECT_EQ(Replay::Load((m_dir / "old.rec").string()).Ticks, 30);
    EXPECT_EQ(Files(), 4u);
}

// A full disk, as a file-size limit makes it: the write fails once with the file named, and the
// file keeps what reached it, read as a recording cut short at its last digest.
TEST_F(RecordingTarget, AFailedWriteKeepsWhatWasWritten) {
    const std::string path = (m_dir / "new.rec").string();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ ends the process by default; ignored, the write past the limit fails with EFBIG,
    // whose text is the "File too large" expected below.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Lowers the soft limit and leaves the hard one, so an unprivileged process may raise it again
    // afterwards.
    limited.rlim_cur = 700;  // the header and a few seconds of ticks
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string failure;
    std::int64_t failedAt = 0;
    {
        ReplayWriter writer(path, 1);
        try {
            for (int t = 1; t <= 6000; ++t) {
                // The lag changes with every tick and the held state drops out on every seventh,
                // so little can be merged into runs and the file soon outgrows the limit.
                writer.Tick(t % 2 ? 16 : 17, t % 7 ? States({InputButton5}) : TDXInputStates{});
                if (t % kDigestEveryTicks == 0) writer.Digest(0x1234);
            }
        } catch (const ReplayError& e) {
            failure = e.what();
            // The writer is declared outside the try, so it can still be asked how far the game
            // had come.
            failedAt = writer.Ticks();
        }
        EXPECT_TRUE(writer.Failed());
        writer.Tick(16, {});  // the game goes on; nothing more is written
        // Tick stays quiet after the failure, but Close throws again, so a caller that only closes
        // still learns the recording is incomplete.
        EXPECT_THROW(writer.Close(), ReplayError);
    }
    // The limit covers every file the process writes, so it is lifted before the checks, whose
    // output may itself go to a file.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    const Replay replay = Replay::Load(path);
    EXPECT_TRUE(replay.CutShort);
    EXPECT_GT(replay.Ticks, 0);
    // Ticks since the last digest on disk are lost, so the file holds fewer than had been played
    // when the write failed.
    EXPECT_LT(replay.Ticks, failedAt);
    // Builds the expected message from the tick count the loader found, tying the writer's claim
    // about what was kept to what can really be read.
    EXPECT_NE(failure.find("new.rec: cannot be written: File too large; the recording is cut short: the file keeps "
                           "the game up to tick " +
                           std::to_string(replay.Ticks)),
              std::string::npos)
        << failure;
    EXPECT_EQ(Files(), 4u) << "the new file is in place, nothing beside it";
}

// A disk full from the first write on: no empty recording is left behind, and the message says so.
TEST_F(RecordingTarget, ADiskFullFromTheStartLeavesNoFile) {
    const std::string path = (m_dir / "new.rec").string();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // With a limit of 0 not a single byte fits, so unlike the test above there is no digest to
    // fall back to.
    limited.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string failure;
    try {
        // Built inside the try, so the writer is already destroyed, its cleanup done, when the
        // handler runs and the folder is examined.
        ReplayWriter writer(path, 1);
        for (int t = 1; t <= 120; ++t) {
            writer.Tick(16, {});
            if (t % kDigestEveryTicks == 0) writer.Digest(0x1234);
        }
    } catch (const ReplayError& e) {
        failure = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_NE(failure.find("new.rec: cannot be written: File too large; nothing of the recording could be kept, and no "
                           "file is left"),
              std::string::npos)
        << failure;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Files(), 3u) << "nothing beside the files that were there";
}

TEST(ReplayFile, UnreadableOrOversizedFilesAreNamed) {
    EXPECT_THROW(
        {
            try {
                Replay::Load("/nonexistent/game.rec");
            } catch (const ReplayError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/game.rec: cannot be read", 0), 0u) << e.what();
                // Passed on after its text is checked, so that EXPECT_THROW can check the type as
                // well.
                throw;
            }
        },
        ReplayError);
    const std::filesystem::path big = std::filesystem::path(::testing::TempDir()) / "replay_file_test_big.rec";
    { std::ofstream(big) << ""; }
    std::filesystem::resize_file(big, kMaxReplayBytes + 1);  // sparse: no disk is spent on it
    try {
        Replay::Load(big.string());
        // Records the failure without leaving the test, so the big file is still removed below.
        ADD_FAILURE() << "an oversized file was read";
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find("is more than a recording can hold"), std::string::npos) << e.what();
    }
    std::filesystem::remove(big);
    // A missing folder is reported when the writer is built, before a game could be played for
    // nothing.
    EXPECT_THROW(ReplayWriter("/nonexistent/dir/game.rec", 1), ReplayError);
}

}  // namespace
