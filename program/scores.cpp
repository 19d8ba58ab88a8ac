#include "program/scores.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "program/hall_of_fame.hpp"
#include "program/hall_service.hpp"
#include "program/run_check.hpp"
#include "session/printable.hpp"

namespace {

constexpr std::int64_t kTicksPerSecond = 60;

}  // namespace

int PrintScores(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) {
        std::puts("No home folder: there is no hall of fame.");
        return 0;
    }
    HallService hall(dataFolder, HallService::ProcessChecker(dataFolder, kThisProgram));
    hall.Show(HallService::kList, true);
    hall.Reload();
    std::printf("Hall of fame, %s\n", Printable((dataFolder / kHallFileName).string()).c_str());
    // a game that has just ended is checked by a process of its own, which may outlive the game
    const char* const stillChecked =
        ChecksRunning(dataFolder) ? "A game just played is still being checked: it enters the table if it ranks.\n"
                                  : "";
    // the hall's own queue: two checks at a time, each a process checking a line's seal and its run
    while (hall.Checking()) {
        hall.Poll();
        if (hall.Checking()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (hall.Rows().empty()) {
        std::printf("(empty)\n%s", stillChecked);
        return 0;
    }
    for (std::size_t i = 0; i < hall.Rows().size(); ++i) {
        const HallService::Row& row = hall.Rows()[i];
        const HallEntry& e = row.Entry;
        const std::int64_t seconds = e.Ticks / kTicksPerSecond;
        std::printf("%2zu. %-20s %6d frags %4lld:%02lld  %s  talverines %s  %s  %s\n",
                    i + 1,
                    Printable(e.Name).c_str(),
                    e.Frags,
                    static_cast<long long>(seconds / 60),
                    static_cast<long long>(seconds % 60),
                    Printable(e.Date).c_str(),
                    Printable(e.Version).c_str(),
                    Printable(e.RunFile).c_str(),
                    HallVerdictWords(row.Verdict));
    }
    std::fputs(stillChecked, stdout);
    return 0;
}
