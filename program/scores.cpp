#include "program/scores.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "program/hall_of_fame.hpp"
#include "program/run_check.hpp"

namespace {

constexpr std::int64_t kTicksPerSecond = 60;

const char* StatusWords(int status) {
    switch (status) {
        case kVerified: return "verified";
        case kUnreadable: return "NOT VERIFIED: its run file cannot be read";
        case kOtherVersionDiverges: return "NOT VERIFIED: this version plays it differently";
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
    std::printf("Hall of fame, %s\n", (dataFolder / kHallFileName).c_str());
    // a game that has just ended is checked by a process of its own, which may outlive the game
    const char* const stillChecked =
        ChecksRunning(dataFolder) ? "A game just played is still being checked: it enters the table if it ranks.\n"
                                  : "";
    if (entries.empty()) {
        std::printf("(empty)\n%s", stillChecked);
        return 0;
    }
    // all checks run at once; each is a process of its own
    std::vector<RunCheck> checks;
    std::vector<bool> present;
    for (const HallEntry& e : entries) {
        const std::filesystem::path run = dataFolder / kRunsFolderName / e.RunFile;
        std::error_code error;
        present.push_back(std::filesystem::exists(run, error));
        checks.emplace_back(
            present.back() ? run.string() : std::string("/nonexistent"), 0, e.EndTick, e.Frags, e.Ticks);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HallEntry& e = entries[i];
        const int status = checks[i].Wait();
        const std::int64_t seconds = e.Ticks / kTicksPerSecond;
        std::printf("%2zu. %-20s %6d frags %4lld:%02lld  %s  talverines %s  %s  %s\n",
                    i + 1,
                    e.Name.c_str(),
                    e.Frags,
                    static_cast<long long>(seconds / 60),
                    static_cast<long long>(seconds % 60),
                    e.Date.c_str(),
                    e.Version.c_str(),
                    e.RunFile.c_str(),
                    present[i] ? StatusWords(status) : "NOT VERIFIED: its run file is missing");
    }
    std::fputs(stillChecked, stdout);
    return 0;
}
