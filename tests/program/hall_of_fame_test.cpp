// The hall of fame: its order, a table that is not one moved aside, two games admitting at once,
// and the runs folder pruned without touching a run in the table.
#include "program/hall_of_fame.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program/kept_file.hpp"
#include "tests/program/kept_folder.hpp"

using keptrig::TempFolder;

namespace {

HallEntry Entry(const char* name, std::int32_t frags, std::int64_t ticks, const char* date = "2026-12-17T10:00:00") {
    return {name, frags, ticks, date, "1.0.0", ticks + 100, std::string(name) + ".rec"};
}

std::string Names(const std::vector<HallEntry>& entries) {
    std::string text;
    for (const HallEntry& e : entries) text += (text.empty() ? "" : " ") + e.Name;
    return text;
}

TEST(HallOfFame, RanksByFragsThenTicksThenTheEarlierDate) {
    TempFolder folder;
    std::vector<std::string> messages;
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
    EXPECT_EQ(AdmitToHall(folder.Path(), Entry("third", 85, 100), messages), 2);
    const std::vector<HallEntry> table = ReadHall(folder.Path(), messages);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table[2].Name, "third");
    EXPECT_EQ(table.back().Name, "p2") << "the tenth place went to the new entry's";
    EXPECT_EQ(AdmitToHall(folder.Path(), table[2], messages), -1) << "the same run is not admitted twice";
}

TEST(HallOfFame, ATableThatIsNotOneIsMovedAside) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // after "<file>:"
    };
    const Case cases[] = {
        {"another file's first line",
         "[display]\n",
         "1: not a hall of fame (it should begin with 'talverines-scores 1')"},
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
        children[c] = ::fork();
        if (children[c] == 0) {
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
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    EXPECT_NE(ours, std::string(buffer, static_cast<std::size_t>(got)));
}

TEST(HallOfFame, PruningKeepsTheLastFiftyRunsAndEveryRunInTheTable) {
    TempFolder folder;
    const auto runs = folder.Path() / kRunsFolderName;
    std::filesystem::create_directory(runs);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "2026-12-%02d_10-00-00.rec", i % 28 + 1);
        const std::string n = std::string(name).insert(10, std::to_string(i / 28));  // unique, in date order
        names.push_back(n);
        WriteText(runs / n, "run");
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> messages;
    HallEntry old = Entry("Ann", 5, 100);
    old.RunFile = names[0];
    AdmitToHall(folder.Path(), old, messages);
    PruneRuns(folder.Path(), {names[1]}, messages);
    EXPECT_TRUE(std::filesystem::exists(runs / names[0])) << "in the table";
    EXPECT_TRUE(std::filesystem::exists(runs / names[1])) << "being written now";
    for (std::size_t i = 2; i < 10; ++i) EXPECT_FALSE(std::filesystem::exists(runs / names[i])) << names[i];
    for (std::size_t i = 10; i < 60; ++i) EXPECT_TRUE(std::filesystem::exists(runs / names[i])) << names[i];
}

}  // namespace
