// The hall of fame: its order, a table that is not one moved aside, two games admitting at once,
// and the runs folder pruned without touching a run in the table.
#include "program/hall_of_fame.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "program/kept_file.hpp"
#include "tests/program/kept_folder.hpp"

using keptrig::TempFolder;

namespace {

// Drives the score table and its folder of recorded runs through real files, with a fresh folder
// for each test that needs one. AdmitToHall inserts an entry and returns its place counted from 0,
// -1 for no place, or kHallHeldAlready; ReadHall gives the table back in rank order unless asked
// for the order written. Names folds a table into one string, so an order is one comparison.
// Troubles arrive as texts in messages. PruneRuns depends on the table too, since a run named
// there must outlive its turn.
HallEntry Entry(const char* name, std::int32_t frags, std::int64_t ticks, const char* date = "2026-12-17T10:00:00") {
    // The tick the game ended with is set 100 past the ticks played, as the reader refuses an end
    // before them. The run's length 0 and the empty seal leave the entry unsealed.
    return {name, frags, ticks, date, "1.0.0", ticks + 100, std::string(name) + ".rec", 0, ""};
}

std::string Names(const std::vector<HallEntry>& entries) {
    std::string text;
    for (const HallEntry& e : entries) text += (text.empty() ? "" : " ") + e.Name;
    return text;
}

TEST(HallOfFame, RanksByFragsThenTicksThenTheEarlierDate) {
    TempFolder folder;
    std::vector<std::string> messages;
    // Admitted out of order. The three with 10 frags are told apart by ticks, 5000 before 2000,
    // and the last two by date alone: 'earlier' ranks first though it is admitted last.
    const HallEntry entries[] = {
        Entry("few-frags", 3, 9000),
        Entry("most-frags", 40, 100),
        Entry("longer", 10, 5000),
        Entry("later", 10, 2000, "2026-12-17T11:00:00"),
        Entry("earlier", 10, 2000, "2026-12-16T09:00:00"),
    };
    for (const HallEntry& e : entries) AdmitToHall(folder.Path(), e, messages);
    EXPECT_EQ(Names(ReadHall(folder.Path(), messages)), "most-frags longer earlier later few-frags");
    EXPECT_TRUE(messages.empty());
}

TEST(HallOfFame, KeepsTenAndSaysWhereANewEntryLands) {
    TempFolder folder;
    std::vector<std::string> messages;
    for (int i = 1; i <= 10; ++i)
        AdmitToHall(folder.Path(), Entry(("p" + std::to_string(i)).c_str(), i * 10, 100), messages);
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("too-few", 5, 100), messages), -1);
    // 85 frags go below p10 (100) and p9 (90) and above p8 (80): place 2 counted from 0. p1, with
    // 10, drops out.
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("third", 85, 100), messages), 2);
    const std::vector<HallEntry> table = ReadHall(folder.Path(), messages);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table[2].Name, "third");
    EXPECT_EQ(table.back().Name, "p2") << "the tenth place went to the new entry's";
    EXPECT_EQ(AdmitToHall(folder.Path(), table[2], messages), kHallHeldAlready) << "the same run is not admitted twice";
}

TEST(HallOfFame, ATableThatIsNotOneIsMovedAside) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // after "<file>:"
    };
    // A first line with version 1 is still read, its entries having seven fields: frags, ticks,
    // date, version, end tick, run file and name. One bad entry condemns the whole table, and the
    // number in front of the message is the line at fault.
    const Case cases[] = {
        {"another file's first line",
         "[display]\n",
         "1: not a hall of fame (it should begin with 'talverines-scores 2')"},
        {"frags edited to a word",
         "talverines-scores 1\nmany 100 2026-12-17T10:00:00 1.0.0 200 a.rec Ann\n",
         "2: 'many' is not a number of frags"},
        {"a run file outside runs/",
         "talverines-scores 1\n5 100 2026-12-17T10:00:00 1.0.0 200 ../x.rec Ann\n",
         "2: '../x.rec' is not a run file's name"},
        {"an entry cut short", "talverines-scores 1\n5 100 2026-12-17T10:00:00\n", "2: an entry needs seven fields"},
        {"an end before the game's ticks",
         "talverines-scores 1\n5 100 2026-12-17T10:00:00 1.0.0 50 a.rec Ann\n",
         "2: '50' is not the tick the game ended with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto path = folder.Path() / kHallFileName;
        WriteText(path, c.text);
        std::vector<std::string> messages;
        EXPECT_TRUE(ReadHall(folder.Path(), messages).empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(
            messages[0],
            path.string() + ":" + c.message + "; moved aside to " + path.string() + ".bad, the table starts afresh");
        EXPECT_EQ(ReadText(path.string() + ".bad"), c.text);
        // a game admitted afterwards starts a good table
        EXPECT_EQ(AdmitToHall(folder.Path(), Entry("Ann", 1, 10), messages), 0);
        EXPECT_EQ(Names(ReadHall(folder.Path(), messages)), "Ann");
    }
}

TEST(HallOfFame, TwoGamesAdmittingAtOnceBothKeepTheirEntries) {
    TempFolder folder;
    constexpr int kEach = 5;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Separate processes, as two running games would be: each admission has to read, insert
        // and write as one step, or one child could overwrite the other's entry.
        children[c] = ::fork();
        if (children[c] == 0) {
            // The child reports through its exit code, since a failed EXPECT here would stay in
            // its own copy of the test; _exit also skips the destructors and the test runner's
            // clean-up, which belong to the parent.
            std::vector<std::string> messages;
            for (int i = 0; i < kEach; ++i)
                AdmitToHall(folder.Path(),
                            Entry(("g" + std::to_string(c) + "-" + std::to_string(i)).c_str(), c * 100 + i, 10),
                            messages);
            ::_exit(messages.empty() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> messages;
    // Ten entries fill the table exactly, so none is pushed out, and with frags 0 to 4 against 100
    // to 104 the order does not depend on which child wrote first.
    EXPECT_EQ(Names(ReadHall(folder.Path(), messages)), "g1-4 g1-3 g1-2 g1-1 g1-0 g0-4 g0-3 g0-2 g0-1 g0-0");
    EXPECT_EQ(keptrig::Listing(folder.Path()), "scores.lock\nscores.txt\n") << "no temporary file is left";
}

// Two games started in the same second each record to a run file of their own: a shared name
// would leave the second unable to move its recording into place.
TEST(HallOfFame, TwoGamesStartedAtOnceNameTheirRunsApart) {
    TempFolder folder;
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string name = NewRunFileName(folder.Path());
        const bool sent = ::write(pipeEnds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
        ::_exit(sent ? 0 : 1);
    }
    const std::string ours = NewRunFileName(folder.Path());
    ::close(pipeEnds[1]);
    char buffer[256] = {};
    // The parent has closed its own writing end, so a child that ends without writing gives 0 here
    // instead of a wait for ever.
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    EXPECT_NE(ours, std::string(buffer, static_cast<std::size_t>(got)));
}

// An entry is bound to its fields and its run: any field edited, or the run swapped, and the seal
// no longer holds; a copied line repeats an earlier entry's game.
TEST(HallOfFame, TheSealBindsTheEntryToItsRun) {
    TempFolder folder;
    const auto runs = folder.Path() / kRunsFolderName;
    std::filesystem::create_directory(runs);
    const std::string run = "talverines-replay 1\nprogram talverines 1.0.0\nseed 5\nlag 1 30 16\n";
    WriteText(runs / "Ann.rec", run + "lag 31 60 16\n");  // the run went on after the game
    HallEntry sealed = Entry("Ann", 7, 30);
    sealed.EndTick = 30;
    // The seal covers just the first RunBytes bytes, so the line recorded after the game does not
    // break it. It is computed last because it takes in fields set before.
    sealed.RunBytes = run.size();
    sealed.Seal = EntrySeal(sealed, run);
    EXPECT_TRUE(SealHolds(folder.Path(), sealed));
    struct Case {
        const char* what;
        std::function<void(HallEntry&)> edit;
    };
    const Case cases[] = {
        {"the name", [](HallEntry& e) { e.Name = "Eve"; }},
        {"the frags", [](HallEntry& e) { e.Frags = 70; }},
        {"the date", [](HallEntry& e) { e.Date = "2026-12-18T10:00:00Z"; }},
        {"the version", [](HallEntry& e) { e.Version = "1.0.1"; }},
        {"another run file", [](HallEntry& e) { e.RunFile = "Eve.rec"; }},
        {"the run's length", [](HallEntry& e) { e.RunBytes -= 1; }},
        {"no seal at all (a table of an older version)", [](HallEntry& e) { e.Seal.clear(); }},
    };
    // Eve.rec holds the very bytes that were sealed, so that case fails on the file's name and not
    // for want of a file.
    WriteText(runs / "Eve.rec", run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HallEntry edited = sealed;
        c.edit(edited);
        EXPECT_FALSE(SealHolds(folder.Path(), edited));
    }
    // Seed 6 in place of 5 keeps the length the same: the content alone gives the change away.
    WriteText(runs / "Ann.rec", "talverines-replay 1\nprogram talverines 1.0.0\nseed 6\nlag 1 30 16\n");
    EXPECT_FALSE(SealHolds(folder.Path(), sealed)) << "the run itself changed";

    HallEntry copy = sealed;
    copy.Name = "Eve";
    EXPECT_TRUE(SameGame(sealed, copy));
    EXPECT_FALSE(SameGame(sealed, Entry("Bob", 3, 100)));
}

// Entries that do not count (typed in, edited, copied) never take one of the ten places: ten of
// them with more frags than any game keep no real game out, and stay below for --scores to show.
TEST(HallOfFame, OnlyEntriesThatCountTakeTheTenPlaces) {
    TempFolder folder;
    std::string text = "talverines-scores 2\n";
    // Version 2 lines carry the run's length and the seal between the end tick and the run file.
    // Each line names a run file of its own, and twelve of them would more than fill the table.
    for (int i = 0; i < 12; ++i)
        text += "9999 100 2026-12-17T10:00:00Z 1.0.0 100 0 0123456789abcdef forged" + std::to_string(i) +
                ".rec Mallory\n";
    WriteText(folder.Path() / kHallFileName, text);
    std::vector<std::string> messages;
    // Tells whether an entry counts: nullopt for no, otherwise a text that identifies its game.
    // Entries with the same text are one game, which is how the copy under Eve's name is found out
    // below.
    const auto real = [](const HallEntry& e) -> std::optional<std::string> {
        if (e.Name == "Mallory") return std::nullopt;
        return e.RunFile;
    };
    // Place 0 despite twelve entries with 9999 frags: the place is reckoned among entries that
    // count.
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("Ann", 5, 100), messages, real, "Ann.rec"), 0);
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("Ann", 5, 100), messages, real, "Ann.rec"), kHallHeldAlready)
        << "admitted already";
    // a copy of Ann's game under another name and an earlier date: the same game, held already
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("Eve", 5, 100, "2026-12-01T10:00:00"), messages, real, "Ann.rec"),
              kHallHeldAlready);
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("Bob", 9, 100), messages, real, "Bob.rec"), 0);
    const std::vector<HallEntry> table = ReadHall(folder.Path(), messages);
    EXPECT_EQ(table.size(), 14u) << "the others are kept, not dropped";
    std::vector<HallEntry> counted;
    // Rank order puts the 9999 frags first, so those entries are filtered out before the order is
    // compared.
    for (const HallEntry& e : table)
        if (real(e)) counted.push_back(e);
    EXPECT_EQ(Names(counted), "Bob Ann");
    EXPECT_EQ(Names(ReadHall(folder.Path(), messages, HallOrder::AsWritten)).substr(0, 8), "Bob Ann ")
        << "the lines that count are written first";
    EXPECT_TRUE(messages.empty());
}

TEST(HallOfFame, ShortIdleGamesAreNotEntered) {
    EXPECT_FALSE(WorthEntering(0, 4 * 60)) << "four idle seconds";
    // The limit itself is long enough, one tick less is not; with a frag even 60 ticks will do.
    EXPECT_FALSE(WorthEntering(0, kShortestEnteredTicks - 1));
    EXPECT_TRUE(WorthEntering(0, kShortestEnteredTicks)) << "ten seconds survived";
    EXPECT_TRUE(WorthEntering(1, 60)) << "a frag in the first second";
}

// Names and dates are in UTC, and runs are pruned by when they were written: a change of time
// zone between two games cannot make the newest run look the oldest.
TEST(HallOfFame, ATimeZoneChangeDeletesNoNewRun) {
    TempFolder folder;
    const auto runs = folder.Path() / kRunsFolderName;
    std::filesystem::create_directory(runs);
    // The value is copied because setenv may invalidate the pointer; the pointer itself still
    // tells an unset TZ from an empty one when it is restored.
    const char* zone = std::getenv("TZ");
    const std::string before = zone ? zone : "";
    ::setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14
    ::tzset();
    const std::string east = NewRunFileName(runs), eastDate = HallDateNow();
    ::setenv("TZ", "Pacific/Niue", 1);  // UTC-11
    ::tzset();
    const std::string west = NewRunFileName(runs), westDate = HallDateNow();
    if (zone) ::setenv("TZ", before.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
    // The two zones lie 25 hours apart, so local dates would differ at any moment; equal days show
    // that UTC was used.
    EXPECT_EQ(east.substr(0, 10), west.substr(0, 10)) << east << " and " << west << ": the same day in UTC";
    EXPECT_EQ(eastDate.back(), 'Z');
    EXPECT_LE(eastDate, westDate);

    // the newest run has the oldest name: 50 runs named later, written earlier
    const auto now = std::filesystem::file_time_type::clock::now();
    // Written 100 down to 51 hours ago. With the newest that makes 51 runs, one above the fifty
    // kept; going by names would delete the 2000 run.
    for (int i = 0; i < 50; ++i) {
        const std::string name = "2099-01-01_00-00-" + std::to_string(10 + i) + "Z_1.rec";
        WriteText(runs / name, "run");
        std::filesystem::last_write_time(runs / name, now - std::chrono::hours(100 - i));
    }
    const std::string newest = "2000-01-01_00-00-00Z_1.rec";
    WriteText(runs / newest, "run");
    std::vector<std::string> messages;
    PruneRuns(folder.Path(), {}, messages);
    EXPECT_TRUE(std::filesystem::exists(runs / newest));
    EXPECT_FALSE(std::filesystem::exists(runs / "2099-01-01_00-00-10Z_1.rec")) << "the one written first goes";
}

TEST(HallOfFame, PruningKeepsTheLastFiftyRunsAndEveryRunInTheTable) {
    TempFolder folder;
    const auto runs = folder.Path() / kRunsFolderName;
    std::filesystem::create_directory(runs);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "2026-12-%02d_10-00-00.rec", i % 28 + 1);
        // The digit goes in right after the day: i = 0 gives 2026-12-010_10-00-00.rec and i = 28
        // gives 2026-12-011_10-00-00.rec, so repeated days stay distinct.
        const std::string n = std::string(name).insert(10, std::to_string(i / 28));  // unique, in date order
        names.push_back(n);
        WriteText(runs / n, "run");
    }
    // Creation order is not name order, since i = 28 sorts second; the times set next rely on the
    // sorted one.
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i < names.size(); ++i)  // written in the order of their dates
        std::filesystem::last_write_time(runs / names[i], std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(100) + std::chrono::minutes(i));
    std::vector<std::string> messages;
    HallEntry old = Entry("Ann", 5, 100);
    old.RunFile = names[0];
    AdmitToHall(folder.Path(), old, messages);
    PruneRuns(folder.Path(), {names[1]}, messages);
    EXPECT_TRUE(std::filesystem::exists(runs / names[0])) << "in the table";
    EXPECT_TRUE(std::filesystem::exists(runs / names[1])) << "being written now";
    // Of 60 runs the newest fifty are 10 to 59. Runs 0 and 1 are spared on top of those, so eight
    // go and 52 remain.
    for (std::size_t i = 2; i < 10; ++i) EXPECT_FALSE(std::filesystem::exists(runs / names[i])) << names[i];
    for (std::size_t i = 10; i < 60; ++i) EXPECT_TRUE(std::filesystem::exists(runs / names[i])) << names[i];
}

}  // namespace
