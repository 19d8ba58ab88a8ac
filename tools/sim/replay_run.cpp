#include "tools/sim/replay_run.hpp"

#include <ostream>
#include <string_view>

#include "session/replay_file.hpp"
#include "session/verify.hpp"

namespace sim {

int RunReplay(const std::string& path, std::ostream& out, std::ostream& err) {
    Replay replay;
    try {
        replay = Replay::Load(path);
    } catch (const ReplayError& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kUnreadable;
    }
    return VerifyAndSay(replay, path, out, err);
}

int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string_view file;
    std::string_view problem;
    std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--replay" && argc >= 3) {
        file = argv[2];
    } else if (first.starts_with("--replay=")) {
        file = first.substr(9);
    } else if (first == "--replay") {
        problem = "--replay needs a file name";
    } else {
        problem = "--replay FILE takes no other option";
    }
    const int used = first == "--replay" ? 3 : 2;
    if (problem.empty() && file.empty()) problem = "--replay needs a file name";
    if (problem.empty() && argc > used) problem = "--replay FILE takes no other option";
    if (!problem.empty()) {
        err << "talverines-sim: " << problem << "\nusage: talverines-sim --replay FILE\n";
        return kBadCommandLine;
    }
    return RunReplay(std::string(file), out, err);
}

}  // namespace sim
