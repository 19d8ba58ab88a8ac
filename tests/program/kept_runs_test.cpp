// A game's check outlives the game: a game closed midway has left the program before its run is
// verified, and its entry reaches the table afterwards, admitted by the check itself. A check
// killed while it writes the table leaves the old table whole, and the next admission clears
// what it left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/virtual_keys.hpp"
#include "program/hall_of_fame.hpp"
#include "program/hall_service.hpp"
#include "program/run_check.hpp"
#include "program/run_keeper.hpp"
#include "session/replay_file.hpp"
#include "session/verify.hpp"
#include "tests/program/kept_folder.hpp"
#include "tests/session/session_rig.hpp"

using keptrig::TempFolder;

namespace {

constexpr std::uint32_t kSeed = 4242;
constexpr int kTicksPlayed = 660;  // past the shortest game entered
// Only against a hang: a check on a busy machine with sanitizers may take a while, never this long.
constexpr auto kGiveUp = std::chrono::seconds(300);

// Waits until done() holds; false when it never did.
template <typename Done>
bool WaitUntil(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The child's exit status once it has ended, or -1 when it was still running at the give-up.
int ExitStatusOf(pid_t child) {
    int status = -1;
    const bool ended = WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<HallEntry> Table(const std::filesystem::path& data) {
    std::vector<std::string> messages;
    return ReadHall(data, messages);
}

// What talverines --verify-run says of the one run in the folder, for a failure's message.
std::string CheckSays(const std::filesystem::path& data, std::int32_t frags, long long ticks) {
    std::string command = std::string(TALV_GAME_PROGRAM) + " " + kVerifyRunOption + " ";
    for (const auto& run : std::filesystem::directory_iterator(data / kRunsFolderName))
        command += "'" + run.path().string() + "'";
    command += " 0 " + std::to_string(ticks) + " " + std::to_string(frags) + " " + std::to_string(ticks) + " 2>&1";
    std::string said;
    if (std::FILE* out = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
        said += "(exit status " + std::to_string(::pclose(out)) + ")";
    }
    return said;
}

// An exclusive hold on the table's lock, as a game writing it would have.
class TableHeld {
public:
    explicit TableHeld(const std::filesystem::path& data)
        : m_fd(::open((data / "scores.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) throw std::runtime_error("the table's lock cannot be taken");
    }
    ~TableHeld() { Release(); }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;
    void Release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST(KeptRuns, QuittingWaitsForNoCheckAndTheGameEntersTheTableAfterwards) {
    TempFolder folder;
    const std::filesystem::path data = folder.Path() / "talverines";
    std::filesystem::create_directory(data);
    // the table is held: the check cannot admit anything until the program has gone
    TableHeld held(data);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t game = ::fork();
    if (game == 0) {
        // the program as main runs it: a game closed with Escape after kTicksPlayed ticks
        ::close(report[0]);
        RunKeeper keeper(data, "Ann Lee", TALV_GAME_PROGRAM);
        const std::unique_ptr<ReplayWriter> writer = keeper.OpenRun(kSeed);
        if (!writer) ::_exit(10);
        testrig::Rig rig(kSeed);
        PlaySession session(*rig.Form, {writer.get(), rig.Sounds});
        for (int t = 1; t <= kTicksPlayed; ++t) {
            rig.Input->SetKey(vk::kSpace, t % 90 < 60);
            rig.Input->SetKey(vk::kLeft, t % 200 < 50);
            session.Idle(16);
        }
        writer->Close();
        const GameEnd end = session.GameSoFar();
        keeper.GameEnded(*writer, end.Frags, end.Ticks, true);
        if (!keeper.Checking()) ::_exit(11);
        keeper.Leave();
        const std::string figures = std::to_string(end.Frags) + " " + std::to_string(end.Ticks);
        ::_exit(::write(report[1], figures.data(), figures.size()) == static_cast<ssize_t>(figures.size()) ? 0 : 12);
    }
    ::close(report[1]);
    ASSERT_EQ(ExitStatusOf(game), 0) << "-1: the program waited for its check; 10: no run; 11: no check; 12: no report";
    char text[64] = {};
    ASSERT_GT(::read(report[0], text, sizeof text - 1), 0);
    ::close(report[0]);
    std::int32_t frags = -1;
    long long ticks = -1;
    ASSERT_EQ(std::sscanf(text, "%d %lld", &frags, &ticks), 2);
    EXPECT_EQ(ticks, kTicksPlayed);

    // the program has gone; its check goes on and waits for the table
    EXPECT_TRUE(WaitUntil([&] { return ChecksRunning(data); })) << "no check runs after the program has gone";
    EXPECT_FALSE(std::filesystem::exists(data / kHallFileName));
    held.Release();
    ASSERT_TRUE(WaitUntil([&] { return Table(data).size() == 1; }))
        << "the game never entered the table; the data folder holds\n"
        << keptrig::Listing(data) << "and the run's own check says: " << CheckSays(data, frags, ticks);
    const HallEntry entry = Table(data)[0];
    EXPECT_EQ(entry.Name, "Ann Lee");
    EXPECT_EQ(entry.Frags, frags);
    EXPECT_EQ(entry.Ticks, ticks);
    EXPECT_EQ(entry.EndTick, ticks);
    EXPECT_EQ(entry.Version, TALV_VERSION);
    EXPECT_TRUE(std::filesystem::exists(data / kRunsFolderName / entry.RunFile));
    EXPECT_TRUE(WaitUntil([&] { return !ChecksRunning(data); })) << "the check did not end";
}

// The corpus game in runs/ and the figures its end reaches, as a game would offer it.
struct KeptCorpusGame {
    std::filesystem::path Data;
    HallEntry Entry;
};

KeptCorpusGame KeepCorpusGame(const std::filesystem::path& folder, const char* name, const char* date) {
    const std::filesystem::path data = folder / "talverines";
    std::filesystem::create_directories(data / kRunsFolderName);
    const std::string runFile = "2026-12-17_10-00-00_1.rec";
    std::filesystem::copy_file(
        TALV_CORPUS_RUN, data / kRunsFolderName / runFile, std::filesystem::copy_options::overwrite_existing);
    const Replay replay = Replay::Load(TALV_CORPUS_RUN);
    std::ostringstream out, err;
    std::int32_t frags = 0;
    EXPECT_EQ(VerifyAndSay(replay, TALV_CORPUS_RUN, out, err, &frags), kVerified) << err.str();
    const std::int64_t played = replay.Ticks - (replay.NewGames.empty() ? 0 : replay.NewGames.back() - 1);
    return {data, {name, frags, played, date, TALV_VERSION, replay.Ticks, runFile, 0, ""}};
}

// talverines --verify-run for the entry, admitting it; limit: the largest file it may write.
pid_t StartAdmittingCheck(const KeptCorpusGame& game, rlim_t limit = RLIM_INFINITY) {
    const HallEntry& e = game.Entry;
    const std::vector<std::string> args{"talverines",
                                        kVerifyRunOption,
                                        (game.Data / kRunsFolderName / e.RunFile).string(),
                                        std::to_string(e.RunBytes),
                                        std::to_string(e.EndTick),
                                        std::to_string(e.Frags),
                                        std::to_string(e.Ticks),
                                        e.Date,
                                        e.Name};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);  // a verdict written to a file would meet the limit first
        if (quiet < 0 || ::dup2(quiet, 1) < 0 || ::dup2(quiet, 2) < 0) ::_exit(89);
        // past the limit the system kills the writer (SIGXFSZ) in the middle of its write
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit}, noCore{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0) ::_exit(90);
        ::execv(TALV_GAME_PROGRAM, argv.data());
        ::_exit(91);
    }
    return child;
}

TEST(KeptRuns, ACheckKilledWhileWritingTheTableLeavesTheOldOneWhole) {
    TempFolder folder;
    const KeptCorpusGame game = KeepCorpusGame(folder.Path(), "Bob", "2026-12-17T11:00:00");
    ASSERT_GT(game.Entry.Frags, 0);
    const std::string old = "talverines-scores 1\n1 50 2026-12-16T09:00:00 1.0.0 50 a.rec Ann\n";
    WriteText(game.Data / kHallFileName, old);

    const int killed = ExitStatusOf(StartAdmittingCheck(game, 16));
    ASSERT_EQ(killed, 128 + SIGXFSZ) << "the check was not killed while writing the table (status " << killed << ")";
    EXPECT_EQ(ReadText(game.Data / kHallFileName), old);
    const std::string listing = keptrig::Listing(game.Data);
    EXPECT_NE(listing.find("scores.txt."), std::string::npos) << "no half-written temporary table:\n" << listing;

    ASSERT_EQ(ExitStatusOf(StartAdmittingCheck(game)), kVerified);
    const std::vector<HallEntry> table = Table(game.Data);
    ASSERT_EQ(table.size(), 2u);
    HallEntry admitted = table[0];
    EXPECT_TRUE(SealHolds(game.Data, admitted)) << "the check sealed the entry over its run";
    EXPECT_EQ(admitted.RunBytes, std::filesystem::file_size(game.Data / kRunsFolderName / admitted.RunFile));
    admitted.RunBytes = 0, admitted.Seal.clear();
    EXPECT_EQ(admitted, game.Entry);
    EXPECT_EQ(table[1].Name, "Ann") << "a line from before the seals stays, below, counting for nothing";
    EXPECT_EQ(keptrig::Listing(game.Data), "checks.lock\nruns\nscores.lock\nscores.txt\n")
        << "the killed check's temporary table is still there";
}

// What a check is told is refused before anything is replayed or written when the table could not
// hold it, and a check of figures that are not the run's admits nothing.
TEST(KeptRuns, ACheckAdmitsOnlyAnEntryTheTableCanHoldAndTheRunBearsOut) {
    struct Case {
        const char* what;
        const char* name;
        const char* date;
        std::int32_t moreFrags;
        int status;
        std::uintmax_t bytes = 0;  // the length the check is told the game takes of the run (0: all)
    };
    const Case cases[] = {
        {"an empty name", "", "2026-12-17T11:00:00", 0, kUnreadable},
        {"a name over two lines",
         "Ann\n9999 1 2026-12-17T11:00:00 1.0.0 1 x.rec Eve",
         "2026-12-17T11:00:00",
         0,
         kUnreadable},
        {"a date that is none", "Ann", "yesterday", 0, kUnreadable},
        {"frags the run does not reach", "Ann", "2026-12-17T11:00:00", 5, kDiverges},
        {"a length no run file has", "Ann", "2026-12-17T11:00:00", 0, kUnreadable, 99'999'999'999'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        KeptCorpusGame game = KeepCorpusGame(folder.Path(), c.name, c.date);
        game.Entry.Frags += c.moreFrags;
        game.Entry.RunBytes = c.bytes;
        EXPECT_EQ(ExitStatusOf(StartAdmittingCheck(game)), c.status);
        EXPECT_FALSE(std::filesystem::exists(game.Data / kHallFileName));
    }
}

// The figures of the game going on at tick of the run, as a check replaying it that far finds them.
std::pair<std::int32_t, std::int64_t> FiguresAt(const Replay& whole, std::int64_t tick) {
    Replay replay = whole;
    replay.Ticks = tick;
    replay.CutShort = false;
    std::erase_if(replay.Lags, [&](const Replay::LagRun& run) { return run.From > tick; });
    replay.LaggedTicks = std::min(replay.LaggedTicks, tick);
    std::erase_if(replay.NewGames, [&](std::int64_t t) { return t > tick; });
    std::erase_if(replay.Digests, [&](const Replay::Digest& d) { return d.Tick > tick; });
    std::erase_if(replay.Inputs, [&](const Replay::InputSpan& span) { return span.From > tick; });
    std::int32_t frags = 0;
    VerifyRecording(replay, &frags);
    return {frags, tick - (replay.NewGames.empty() ? 0 : replay.NewGames.back() - 1)};
}

// talverines --verify-entry DATA LINE's exit status.
int VerifyEntry(const std::filesystem::path& data, const HallEntry& entry) {
    const std::string command = std::string(TALV_GAME_PROGRAM) + " " + kVerifyEntryOption + " '" + data.string() +
                                "' '" + HallLine(entry) + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One game, one place: a copy of its run under another name, back-dated to rank above, is the same
// game and is not admitted again; an entry cut inside the game (its figures there right) is not a
// game's end, and neither the hidden admitting check nor a line sealed by hand makes it count.
TEST(KeptRuns, AGameHoldsOnePlaceWhateverItsRunIsCalledAndOnlyWhereItEnded) {
    TempFolder folder;
    const KeptCorpusGame game = KeepCorpusGame(folder.Path(), "Ann", "2026-12-17T11:00:00Z");
    ASSERT_EQ(ExitStatusOf(StartAdmittingCheck(game)), kVerified);
    ASSERT_EQ(Table(game.Data).size(), 1u);
    const std::string before = ReadText(game.Data / kHallFileName);

    KeptCorpusGame copy = game;
    copy.Entry.Name = "Eve";
    copy.Entry.Date = "2026-12-01T08:00:00Z";
    copy.Entry.RunFile = "2026-12-01_08-00-00Z_1.rec";
    std::filesystem::copy_file(game.Data / kRunsFolderName / game.Entry.RunFile,
                               game.Data / kRunsFolderName / copy.Entry.RunFile);
    EXPECT_EQ(ExitStatusOf(StartAdmittingCheck(copy)), kBroken) << "a renamed, back-dated copy was admitted";
    EXPECT_EQ(ReadText(game.Data / kHallFileName), before);

    const Replay run = Replay::Load(TALV_CORPUS_RUN);
    constexpr std::int64_t kCut = 600;  // a digest's tick, well inside the game
    ASSERT_LT(kCut + 60, run.Ticks);
    KeptCorpusGame cut = game;
    cut.Entry.Name = "Cut";
    cut.Entry.EndTick = kCut;
    std::tie(cut.Entry.Frags, cut.Entry.Ticks) = FiguresAt(run, kCut);
    EXPECT_EQ(ExitStatusOf(StartAdmittingCheck(cut)), kDiverges) << "an entry cut inside its game was admitted";
    EXPECT_EQ(ReadText(game.Data / kHallFileName), before);

    // sealed by hand over the whole run, as the seal is no secret: the check still finds the cut
    HallEntry sealed = cut.Entry;
    const std::string bytes = ReadText(game.Data / kRunsFolderName / sealed.RunFile);
    sealed.RunBytes = bytes.size();
    sealed.Seal = EntrySeal(sealed, bytes);
    ASSERT_TRUE(SealHolds(game.Data, sealed));
    EXPECT_EQ(VerifyEntry(game.Data, sealed), kDiverges);
    EXPECT_EQ(VerifyEntry(game.Data, Table(game.Data)[0]), kVerified) << "the game's own entry";
}

// A ship gone while the run goes on: the program has flushed the run through the game's end, but
// the digest past it and the end line are still to come. The line the admitting check wrote
// verifies as soon as it is there, and still once the run has gone on and closed.
TEST(KeptRuns, AGameAdmittedFromARunStillWrittenVerifiesAtOnce) {
    TempFolder folder;
    const std::filesystem::path data = folder.Path() / "talverines";
    std::filesystem::create_directories(data / kRunsFolderName);
    const std::string source = (std::filesystem::path(TALV_CORPUS_RUN).parent_path() / "switches.rec").string();
    const Replay whole = Replay::Load(source);
    std::ostringstream out, err;
    std::vector<PlayedGame> games;
    ASSERT_EQ(VerifyAndSay(whole, source, out, err, nullptr, &games), kVerified) << err.str();
    ASSERT_FALSE(games.empty());
    const PlayedGame first = games[0];
    ASSERT_TRUE(first.ShipGone);
    ASSERT_NE(first.EndTick % kDigestEveryTicks, 0) << "the game must end between two digests";

    // the run as the program writes it, checkpointed where the ship is gone
    const std::string runFile = "2026-12-17_10-00-00_1.rec";
    ReplayWriter writer((data / kRunsFolderName / runFile).string(), whole.Seed);
    ReplayCursor cursor(whole);
    const auto play = [&](std::int64_t to) {
        while (cursor.Tick() < to) {
            cursor.Advance();
            if (cursor.NewGameBefore()) writer.NewGame();
            writer.Tick(cursor.Lag(), cursor.States());
            if (const Replay::Digest* d = cursor.DigestAfter()) writer.Digest(d->Value);
        }
    };
    play(first.EndTick);
    const std::uintmax_t bytes = writer.Checkpoint();
    ASSERT_GT(bytes, 0u);
    KeptCorpusGame game{
        data,
        {"Ann", first.Frags, first.Ticks, "2026-12-17T11:00:00Z", TALV_VERSION, first.EndTick, runFile, bytes, ""}};
    ASSERT_EQ(ExitStatusOf(StartAdmittingCheck(game)), kVerified);
    ASSERT_EQ(Table(data).size(), 1u);
    const HallEntry admitted = Table(data)[0];
    EXPECT_EQ(VerifyEntry(data, admitted), kVerified) << "the line of a run still written";
    play((first.EndTick / kDigestEveryTicks + 1) * kDigestEveryTicks - 1);  // the run goes on, short of the next digest
    writer.Checkpoint();
    EXPECT_EQ(VerifyEntry(data, admitted), kVerified) << "the line of a run gone on";
    writer.Close();
    EXPECT_EQ(VerifyEntry(data, admitted), kVerified) << "the line of a run closed";
}

// The processes now checking a line of data's table.
int EntryChecksRunning(const std::filesystem::path& data) {
    int count = 0;
    for (const auto& item : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(item.path() / "cmdline", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string wanted = std::string(kVerifyEntryOption) + '\0' + data.string() + '\0';
        if (text.find('\0') == std::string::npos || !text.substr(text.find('\0') + 1).starts_with(wanted)) continue;
        // the checks this process started: under the sanitizers a check's own leak checker runs as a
        // task of its own with the check's command line, its parent the check
        std::ifstream status(item.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("PPid:")) count += std::stoi(line.substr(5)) == getpid();
    }
    return count;
}

// The hall's one queue with the real checks: a table of a game and eleven copies of it sealed under
// other names, shown and left again and again: never more than two processes at once, none once no
// screen shows the table, and in the end one place and eleven copies.
TEST(KeptRuns, TheHallChecksTwoLinesAtATimeInProcessesOfTheirOwn) {
    TempFolder folder;
    const KeptCorpusGame game = KeepCorpusGame(folder.Path(), "Ann", "2026-12-17T11:00:00Z");
    const std::string bytes = ReadText(game.Data / kRunsFolderName / game.Entry.RunFile);
    std::vector<HallEntry> lines;
    for (int i = 0; i < 12; ++i) {
        HallEntry e = game.Entry;
        e.Name = "p" + std::to_string(i);
        e.RunBytes = bytes.size();
        e.Seal = EntrySeal(e, bytes);
        lines.push_back(e);
    }
    WriteText(game.Data / kHallFileName, HallText(lines));
    HallService hall(game.Data, HallService::ProcessChecker(game.Data, TALV_GAME_PROGRAM));
    hall.Reload();
    int most = 0;
    const auto poll = [&](int times) {
        for (int i = 0; i < times; ++i) {
            hall.Poll();
            most = std::max(most, EntryChecksRunning(game.Data));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    for (int round = 0; round < 5; ++round) {
        hall.Reload();
        hall.Show(HallService::kMenu, true);
        poll(5);
        hall.Show(HallService::kMenu, false);
        EXPECT_EQ(EntryChecksRunning(game.Data), 0) << "a check goes on for a screen that was left";
    }
    hall.Show(HallService::kList, true);
    ASSERT_TRUE(WaitUntil([&] {
        poll(1);
        return !hall.Checking();
    }));
    EXPECT_LE(most, 2);
    EXPECT_EQ(hall.Places().size(), 1u);
    int copies = 0;
    for (const HallService::Row& r : hall.Rows()) copies += r.Verdict == HallVerdict::Copy;
    EXPECT_EQ(copies, 11);
}

}  // namespace
