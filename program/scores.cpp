#include "program/scores.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <optional>

#include "program/hall_of_fame.hpp"
#include "program/run_check.hpp"
#include "session/printable.hpp"

namespace {

constexpr std::int64_t kTicksPerSecond = 60;

const char* StatusWords(int status) {
    switch (status) {
        case kVerified: return "verified";
        case kUnreadable: return "NOT VERIFIED: its run file cannot be read";
        case kOtherVersionDiverges: return "NOT VERIFIED: this version plays it differently";
        case kBroken: return "NOT VERIFIED: the entry does not match its run (edited, or not sealed)";
        default: return "NOT VERIFIED: its run does not replay to this result";
    }
}

}  // namespace

int PrintScores(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) {
        std::puts("No home folder: there is no hall of fame.");
        return 0;
    }
    std::vector<std::string> messages;
    const std::vector<HallEntry> entries = ReadHall(dataFolder, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    std::printf("Hall of fame, %s\n", Printable((dataFolder / kHallFileName).string()).c_str());
    // a game that has just ended is checked by a process of its own, which may outlive the game
    const char* const stillChecked =
        ChecksRunning(dataFolder) ? "A game just played is still being checked: it enters the table if it ranks.\n"
                                  : "";
    if (entries.empty()) {
        std::printf("(empty)\n%s", stillChecked);
        return 0;
    }
    // all checks run at once; each is a process of its own, checking the entry's seal and its run
    std::vector<std::optional<RunCheck>> checks;
    std::vector<bool> present;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HallEntry& e = entries[i];
        std::error_code error;
        present.push_back(std::filesystem::exists(dataFolder / kRunsFolderName / e.RunFile, error));
        checks.emplace_back();
        if (present.back()) checks.back().emplace(RunCheck::ExistingEntry{}, dataFolder, e);
    }
    std::vector<HallEntry> verified;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HallEntry& e = entries[i];
        const int status = checks[i] ? checks[i]->Wait() : kBroken;
        const bool copy = std::any_of(verified.begin(), verified.end(), [&](const HallEntry& v) { return SameGame(v, e); });
        if (status == kVerified && !copy) verified.push_back(e);
        const char* verdict = !present[i] ? "NOT VERIFIED: its run file is missing"
                              : copy && status == kVerified ? "NOT VERIFIED: a copy of an entry above"
                                                            : StatusWords(status);
        const std::int64_t seconds = e.Ticks / kTicksPerSecond;
        std::printf("%2zu. %-20s %6d frags %4lld:%02lld  %s  talverines %s  %s  %s\n",
                    i + 1,
                    Printable(e.Name).c_str(),
                    e.Frags,
                    static_cast<long long>(seconds / 60),
                    static_cast<long long>(seconds % 60),
                    e.Date.c_str(),
                    Printable(e.Version).c_str(),
                    Printable(e.RunFile).c_str(),
                    verdict);
    }
    std::fputs(stillChecked, stdout);
    return 0;
}
