// talverines-verify: the page's verifier, run in a Web Worker. The same replay and digest checks as
// talverines-sim --replay, with what the page shows besides: the frags at the run's end, and one
// last line the page reads, "verdict STATUS TICKS FRAGS CUT PROGRAM" (STATUS as the simulator
// exits: 0 verified, 1 diverged, 2 unreadable, 3 another version parts; CUT 1 for a recording
// without its end line).
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/run_check.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "talverines-verify: usage: talverines-verify FILE\n";
        std::cout << "verdict " << kUnreadable << " 0 0 0 -\n";
        return kUnreadable;
    }
    const std::string file = argv[1];
    Replay replay;
    try {
        replay = Replay::Load(file);
    } catch (const ReplayError& e) {
        std::cerr << "talverines-verify: " << e.what() << "\n";
        std::cout << "verdict " << kUnreadable << " 0 0 0 -\n";
        return kUnreadable;
    }
    std::int32_t frags = 0;
    const int status = VerifyRecording(replay, file, std::cout, std::cerr, &frags);
    std::cout << "verdict " << status << ' ' << replay.Ticks << ' ' << frags << ' ' << (replay.CutShort ? 1 : 0) << ' '
              << Printable(replay.Program) << "\n"
              << std::flush;
    return status;
}
