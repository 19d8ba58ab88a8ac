// The one hall of fame through a fake checker: what a line comes to (a copy below a verified row,
// a renamed run, a cut entry, an unsealed line sealed or not), and its one queue: never more than
// two checks at once, none while no screen shows the table, no line checked twice.
#include "program/hall_service.hpp"

#include <gtest/gtest.h>

#include <map>

#include "program/kept_file.hpp"
#include "session/verify.hpp"
#include "tests/program/kept_folder.hpp"

using keptrig::TempFolder;

namespace {

// What the fake's checks find, by the entry's name; each ends after a few polls.
struct FakeChecks {
    struct Outcome {
        int Status = kVerified;
        std::string Game;  // the game's key when verified
    };
    std::map<std::string, Outcome> Outcomes;
    std::map<std::string, int> Started, Ended, Sealings;
    int Running = 0, MostRunning = 0;
    std::function<void(const HallEntry&)> OnSealed;  // what a sealing writes, once it verified

    class Check final : public HallService::Check {
    public:
        Check(FakeChecks& fake, HallEntry entry, bool sealing)
            : m_fake(fake), m_entry(std::move(entry)), m_sealing(sealing) {
            m_fake.MostRunning = std::max(m_fake.MostRunning, ++m_fake.Running);
        }
        ~Check() override {
            if (!m_over) --m_fake.Running;
        }
        std::optional<int> Poll() override {
            if (m_over) return m_status;
            if (++m_polls < 3) return std::nullopt;
            m_over = true;
            --m_fake.Running;
            const Outcome outcome = m_fake.Outcomes[m_entry.Name];
            m_status = outcome.Status;
            ++m_fake.Ended[m_entry.Name];
            if (m_sealing && m_status == kVerified && m_fake.OnSealed) m_fake.OnSealed(m_entry);
            return m_status;
        }
        std::string Game() const override { return m_fake.Outcomes[m_entry.Name].Game; }
        void Stop() override {
            if (!m_over) --m_fake.Running;
            m_over = true;
            m_status = kDiverges;
        }
        void Detach() override {}

    private:
        FakeChecks& m_fake;
        HallEntry m_entry;
        bool m_sealing;
        int m_polls = 0;
        bool m_over = false;
        int m_status = 0;
    };

    HallService::Checker Checker() {
        HallService::Checker checker;
        checker.CheckEntry = [this](const HallEntry& e) -> std::unique_ptr<HallService::Check> {
            ++Started[e.Name];
            return std::make_unique<Check>(*this, e, false);
        };
        checker.SealEntry = [this](const HallEntry& e) -> std::unique_ptr<HallService::Check> {
            ++Sealings[e.Name];
            return std::make_unique<Check>(*this, e, true);
        };
        checker.RunKept = [](const HallEntry& e) { return e.RunFile != "gone.rec"; };
        return checker;
    }
};

HallEntry Line(const char* name, std::int32_t frags, const char* run, bool sealed = true,
               const char* date = "2026-12-17T10:00:00Z") {
    return {name, frags, 1000, date, "1.0.0", 1000, run, sealed ? 4000u : 0u, sealed ? "0123456789abcdef" : ""};
}

void PollUntilDone(HallService& hall, int most = 1000) {
    for (int i = 0; i < most && hall.Checking(); ++i) hall.Poll();
}

std::string Verdicts(const HallService& hall) {
    std::string text;
    for (const HallService::Row& r : hall.Rows()) text += r.Entry.Name + "=" + HallVerdictWords(r.Verdict) + "\n";
    return text;
}

std::string Names(const std::vector<HallEntry>& entries) {
    std::string text;
    for (const HallEntry& e : entries) text += (text.empty() ? "" : " ") + e.Name;
    return text;
}

TEST(HallService, EachLineComesToOneVerdictAndOneGameToOnePlace) {
    TempFolder folder;
    FakeChecks fake;
    // as written: Ann's game admitted first; Eve's line is Ann's run renamed and back-dated, so it
    // ranks above Ann's and is still the same game, written below it
    const std::vector<HallEntry> lines{
        Line("Ann", 7, "a.rec"),
        Line("Bob", 9, "b.rec"),
        Line("Eve", 7, "renamed.rec", true, "2026-12-01T10:00:00Z"),
        Line("Cut", 12, "c.rec"),
        Line("Edited", 50, "e.rec"),
        Line("Lost", 20, "gone.rec"),
        Line("Ann", 7, "a.rec", true, "2026-12-17T10:00:01Z"),  // a copy of Ann's line below it
    };
    WriteText(folder.Path() / kHallFileName, HallText(lines));
    fake.Outcomes = {{"Ann", {kVerified, "game-a"}},
                     {"Bob", {kVerified, "game-b"}},
                     {"Eve", {kVerified, "game-a"}},
                     {"Cut", {kDiverges, ""}},  // an entry cut inside its game does not replay as one
                     {"Edited", {kBroken, ""}}};
    HallService hall(folder.Path(), fake.Checker());
    hall.Show(HallService::kList, true);
    hall.Reload();
    PollUntilDone(hall);
    EXPECT_EQ(Verdicts(hall),
              "Ann=verified\n"
              "Bob=verified\n"
              "Eve=NOT VERIFIED: a copy of a game above\n"
              "Cut=NOT VERIFIED: its run does not replay to this result\n"
              "Edited=NOT VERIFIED: the entry is not sealed to its run (edited, or older)\n"
              "Lost=NOT VERIFIED: its run file is missing\n"
              "Ann=NOT VERIFIED: a copy of a game above\n");
    EXPECT_EQ(Names(hall.Places()), "Bob Ann");
    EXPECT_EQ(fake.Started.count("Lost"), 0u) << "a missing run is not checked";
}

TEST(HallService, NeverMoreThanTwoChecksAndNoneTwiceNorForAScreenLeft) {
    TempFolder folder;
    FakeChecks fake;
    std::vector<HallEntry> lines;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "p" + std::to_string(i);
        lines.push_back(Line("", 100 - i, (name + ".rec").c_str()));
        lines.back().Name = name;
        fake.Outcomes[name] = {kVerified, "game-" + name};
    }
    WriteText(folder.Path() / kHallFileName, HallText(lines));
    HallService hall(folder.Path(), fake.Checker());
    hall.Reload();
    for (int i = 0; i < 10; ++i) hall.Poll();
    EXPECT_EQ(fake.Started.size(), 0u) << "no screen shows the table: nothing is checked";
    // the menu's hall opened and left five times, a few frames each
    for (int round = 0; round < 5; ++round) {
        hall.Reload();
        hall.Show(HallService::kMenu, true);
        for (int i = 0; i < 7; ++i) hall.Poll();
        hall.Show(HallService::kMenu, false);
        EXPECT_EQ(fake.Running, 0) << "a check goes on for a screen that was left";
    }
    hall.Show(HallService::kPanel, true);
    PollUntilDone(hall, 100000);
    EXPECT_LE(fake.MostRunning, 2);
    EXPECT_EQ(fake.MostRunning, 2) << "the queue runs two at a time";
    ASSERT_EQ(fake.Ended.size(), 100u);
    for (const auto& [name, ended] : fake.Ended) EXPECT_EQ(ended, 1) << name << " was checked through more than once";
    EXPECT_EQ(hall.Places().size(), kHallPlaces);
    // opened again: every verdict is known, nothing starts
    const std::size_t started = fake.Started.size();
    int starts = 0;
    for (const auto& [name, n] : fake.Started) starts += n;
    hall.Reload();
    hall.Show(HallService::kMenu, true);
    for (int i = 0; i < 10; ++i) hall.Poll();
    int startsAfter = 0;
    for (const auto& [name, n] : fake.Started) startsAfter += n;
    EXPECT_EQ(fake.Started.size(), started);
    EXPECT_EQ(startsAfter, starts);
    EXPECT_FALSE(hall.Checking());
}

// A line of an older table is sealed once, in the background, when its run is kept; sealed, it
// is checked as any line and counts; one that does not replay stays, marked, and counts nothing.
TEST(HallService, UnsealedLinesAreSealedOnceWhenTheirRunsReplay) {
    TempFolder folder;
    FakeChecks fake;
    const std::string old =
        "talverines-scores 1\n"
        "7 1000 2026-12-16T09:00:00 1.0.0 1000 a.rec Ann\n"
        "5 1000 2026-12-16T09:00:00 1.0.0 1000 b.rec Bob\n"
        "3 1000 2026-12-16T09:00:00 1.0.0 1000 gone.rec Cid\n";
    WriteText(folder.Path() / kHallFileName, old);
    fake.Outcomes = {{"Ann", {kVerified, "game-a"}}, {"Bob", {kDiverges, ""}}};
    // as the real sealing does: the line admitted again with its seal, the unsealed one giving way
    fake.OnSealed = [&](const HallEntry& e) {
        std::vector<std::string> messages;
        HallEntry sealed = e;
        sealed.RunBytes = 4000;
        sealed.Seal = "00000000000000aa";
        const auto byRun = [](const HallEntry& x) -> std::optional<std::string> {
            if (Unsealed(x)) return std::nullopt;
            return x.RunFile;
        };
        AdmitToHall(folder.Path(), sealed, messages, byRun, sealed.RunFile);
    };
    HallService hall(folder.Path(), fake.Checker());
    hall.Reload();  // no screen: sealing is for the table itself, and goes on
    PollUntilDone(hall);
    EXPECT_EQ(fake.Sealings, (std::map<std::string, int>{{"Ann", 1}, {"Bob", 1}})) << "a missing run is not replayed";
    EXPECT_TRUE(hall.Checking()) << "Ann's sealed line waits for a screen to be checked";
    hall.Show(HallService::kPanel, true);
    PollUntilDone(hall);
    EXPECT_EQ(Verdicts(hall),
              "Ann=verified\n"
              "Bob=NOT VERIFIED: the entry is not sealed to its run (edited, or older)\n"
              "Cid=NOT VERIFIED: its run file is missing\n");
    EXPECT_EQ(Names(hall.Places()), "Ann");
    hall.Reload();
    for (int i = 0; i < 10; ++i) hall.Poll();
    EXPECT_EQ(fake.Sealings["Bob"], 1) << "sealed once, not at every look";
    const std::string table = ReadText(folder.Path() / kHallFileName);
    EXPECT_NE(table.find(" b.rec Bob\n"), std::string::npos) << "the others stay in the file:\n" << table;
}

// The counting rule alone: the first line of a game that verified keeps it, in the order written;
// places by frags, then ticks, then the earlier date, ten at most.
TEST(HallService, CountPlacesKeepsTheFirstLineOfAGame) {
    struct Case {
        const char* what;
        std::vector<std::string> games;  // each line's game, "" for one that did not verify
        std::vector<std::int32_t> frags;
        std::string places;  // line indices, best first
        std::string copies;
    };
    const Case cases[] = {
        {"a copy below a verified row", {"a", "a"}, {5, 5}, "0", "1"},
        {"a copy ranked above (back-dated) still gives way", {"a", "b", "a"}, {5, 3, 9}, "0 1", "2"},
        {"a line that did not verify holds nothing", {"", "a"}, {9, 5}, "1", ""},
        {"different games, by frags", {"a", "b", "c"}, {1, 3, 2}, "1 2 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HallEntry> lines;
        std::vector<CheckedLine> checked;
        for (std::size_t i = 0; i < c.games.size(); ++i) {
            lines.push_back(Line("x", c.frags[i], "x.rec"));
            checked.push_back({c.games[i].empty() ? HallVerdict::DoesNotReplay : HallVerdict::Verified, c.games[i]});
        }
        std::string places, copies;
        for (const std::size_t p : CountPlaces(lines, checked))
            places += (places.empty() ? "" : " ") + std::to_string(p);
        for (std::size_t i = 0; i < checked.size(); ++i)
            if (checked[i].Verdict == HallVerdict::Copy) copies += (copies.empty() ? "" : " ") + std::to_string(i);
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(copies, c.copies);
    }
    std::vector<HallEntry> many;
    std::vector<CheckedLine> checked;
    for (int i = 0; i < 14; ++i) {
        many.push_back(Line("x", i, "x.rec"));
        checked.push_back({HallVerdict::Verified, "g" + std::to_string(i)});
    }
    EXPECT_EQ(CountPlaces(many, checked).size(), kHallPlaces);
}

}  // namespace
