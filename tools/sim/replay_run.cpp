/*
 * Turns a --replay or --games command line into one checked run of a recorded game. ReplayCommand
 * settles the option and file name, then RunReplay loads the recording, has it verified and, for
 * --games, lists the games after the verdict. Each step that fails returns its own status, which
 * main passes on as the exit code.
 */
#include "tools/sim/replay_run.hpp"

#include <ostream>
#include <string_view>
#include <vector>

#include "session/replay_file.hpp"
#include "session/verify.hpp"

namespace sim {

int RunReplay(const std::string& path, std::ostream& out, std::ostream& err, bool games) {
    Replay replay;
    try {
        replay = Replay::Load(path);
    } catch (const ReplayError& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kUnreadable;
    }
    std::vector<PlayedGame> played;
    const int status = VerifyAndSay(replay, path, out, err, nullptr, games ? &played : nullptr);
    if (status != kVerified) return status;
    // Without games the verifier got a null pointer, so played is still empty and nothing is
    // printed.
    for (std::size_t i = 0; i < played.size(); ++i) out << PlayedGameLine(i + 1, played[i]) << "\n";
    // Buffered lines may fail only when flushed, so a verified run can still end in failure here.
    if (games && !out.flush()) {
        err << "talverines-sim: standard output: the games could not be written\n";
        return kDiverges;
    }
    return status;
}

int ReplayCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string_view file;
    std::string_view problem;
    std::string_view first = argc > 1 ? argv[1] : "";
    const std::string_view option = first.starts_with("--games") ? "--games" : "--replay";
    const std::string withValue = std::string(option) + "=";
    if (first == option && argc >= 3) {
        file = argv[2];
    } else if (first.starts_with(withValue)) {
        file = first.substr(withValue.size());
    } else if (first == option) {
        problem = "needs a file name";
    } else {
        problem = "FILE takes no other option";
    }
    // Counts the program name too: "--replay a" uses 3 arguments, "--replay=a" uses 2.
    const int used = first == option ? 3 : 2;
    if (problem.empty() && file.empty()) problem = "needs a file name";
    if (problem.empty() && argc > used) problem = "FILE takes no other option";
    if (!problem.empty()) {
        err << "talverines-sim: " << option << " " << problem << "\nusage: talverines-sim " << option << " FILE\n";
        return kBadCommandLine;
    }
    return RunReplay(std::string(file), out, err, option == "--games");
}

}  // namespace sim
