#include "tools/sim/replay_run.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <string_view>

#include "rules/state.hpp"
#include "session/command_line.hpp"
#include "session/hall_of_fame.hpp"
#include "session/headless_game.hpp"
#include "session/kept_file.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/run_check.hpp"
#include "session/session.hpp"

namespace sim {
namespace {
constexpr int kUsageExit = 2;
constexpr int kDivergedExit = 1;
constexpr int kOtherVersionExit = kOtherVersionDiverges;

// "talverines 1.0.0\n" as an entry names the version: "1.0.0"
std::string OwnVersion() {
    const std::string text = VersionText();
    const std::size_t space = text.find(' ') + 1;
    return text.substr(space, text.size() - space - 1);
}

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}
}  // namespace

int RunReplay(const std::string& path, std::ostream& out, std::ostream& err) {
    Replay replay;
    try {
        replay = Replay::Load(path);
    } catch (const ReplayError& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kUsageExit;
    }
    return VerifyRecording(replay, path, out, err);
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
        return kUsageExit;
    }
    return RunReplay(std::string(file), out, err);
}

}  // namespace sim

int VerifyRecording(const Replay& replay, const std::string& path, std::ostream& out, std::ostream& err,
                    std::int32_t* fragsAtEnd) {
    using namespace sim;
    try {
        HeadlessGame game(replay.Seed);
        PlaySession session(game.Form(), game.Recording(), game.Playing(replay));
        session.PlayOut(PlaySession::kLagBeforeFirstTick);  // every tick's lag comes from the recording
        if (fragsAtEnd) *fragsAtEnd = Game.Frags;  // before the headless game gives the state its starting values
        if (const std::optional<DigestMismatch>& mismatch = session.Mismatch()) {
            // a recording of another version that parts from this one shows a changed rule, not a damaged file
            const std::string ours = VersionText().substr(0, VersionText().size() - 1);
            if (replay.Program != ours) {
                err << "talverines-sim: " << Printable(path) << ": recorded by " << replay.Program << ", replayed by " << ours
                    << ": the games part at tick " << mismatch->Tick << "\n";
                return kOtherVersionExit;
            }
            err << "talverines-sim: " << Printable(path) << ": tick " << mismatch->Tick << ": the state digest differs: recorded "
                << Hex(mismatch->Recorded) << ", replayed " << Hex(mismatch->Replayed) << "\n";
            return kDivergedExit;
        }
    } catch (const std::exception& e) {
        err << "talverines-sim: " << e.what() << "\n";
        return kDivergedExit;
    }
    if (replay.CutShort)
        out << "verified " << replay.Ticks << " ticks of a recording cut short\n";
    else
        out << "replay verified: " << replay.Ticks << " ticks\n";
    // the verdict is the run's result: one that cannot be written is no success
    if (!out.flush()) {
        err << "talverines-sim: standard output: the verdict could not be written\n";
        return kDivergedExit;
    }
    return 0;
}

int VerifyRunCommand(int argc, char** argv) {
    std::uintmax_t bytes = 0;
    std::int64_t ticks = 0, gameTicks = 0;
    std::int32_t frags = 0;
    const auto number = [](const char* text, auto& out) {
        const std::string_view t = text;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
        return !t.empty() && error == std::errc() && end == t.data() + t.size();
    };
    if ((argc != 7 && argc != 9) || !number(argv[3], bytes) || !number(argv[4], ticks) || !number(argv[5], frags) ||
        !number(argv[6], gameTicks)) {
        std::cerr << "talverines: " << kVerifyRunOption << " FILE BYTES END-TICK FRAGS GAME-TICKS [DATE NAME]\n";
        return kUnreadable;
    }
    const std::string file = argv[2];
    // the entry to admit: refused before anything is replayed when the table could not hold it
    std::optional<HallEntry> entry;
    std::filesystem::path dataFolder;
    if (argc == 9) {
        const std::filesystem::path run(file);
        dataFolder = run.parent_path().parent_path();
        entry = HallEntry{argv[8], frags, gameTicks, argv[7], sim::OwnVersion(), ticks, run.filename().string()};
        bool readsBack = false;
        try {
            readsBack = run.parent_path().filename() == kRunsFolderName &&
                        ParseHall(HallText({*entry}), "the entry") == std::vector<HallEntry>{*entry};
        } catch (const KeepError&) {}
        if (!readsBack) {
            std::cerr << "talverines: " << Printable(file) << ": no entry of a hall of fame can be made of this run\n";
            return kUnreadable;
        }
    }
    // held until this process ends: --scores can say a game is still to come
    const int checking =
        entry ? ::open((dataFolder / kChecksLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (checking >= 0) ::flock(checking, LOCK_SH);
    Replay replay;
    try {
        if (bytes == 0) {
            replay = Replay::Load(file);
        } else {
            std::ifstream in(file, std::ios::binary);
            std::string text(bytes, '\0');
            if (!in || !in.read(text.data(), static_cast<std::streamsize>(bytes)))
                throw ReplayError(file + ": cannot be read up to byte " + std::to_string(bytes));
            text += "end " + std::to_string(ticks) + "\n";
            replay = Replay::Parse(text, file);
        }
    } catch (const ReplayError& e) {
        std::cerr << "talverines: " << e.what() << "\n";
        return kUnreadable;
    }
    // a whole file may go on past the game: it is replayed to the game's end and no further
    if (bytes == 0 ? replay.Ticks < ticks : replay.Ticks != ticks) {
        std::cerr << "talverines: " << file << ": holds " << replay.Ticks << " ticks, not " << ticks << "\n";
        return kDiverges;
    }
    replay.Ticks = ticks;
    // the lags are runs, one for each change of lag, not one a tick: those that start past the end go
    std::erase_if(replay.Lags, [&](const Replay::LagRun& run) { return run.From > ticks; });
    replay.LaggedTicks = std::min(replay.LaggedTicks, ticks);
    std::erase_if(replay.NewGames, [&](std::int64_t t) { return t > ticks; });
    std::erase_if(replay.Digests, [&](const Replay::Digest& d) { return d.Tick > ticks; });
    std::int32_t fragsAtEnd = 0;
    const int status = VerifyRecording(replay, file, std::cout, std::cerr, &fragsAtEnd);
    if (status != kVerified) return status;
    // the table's figures must be the run's own: an edited table is no more than a damaged run
    const std::int64_t played = ticks - (replay.NewGames.empty() ? 0 : replay.NewGames.back() - 1);
    if (fragsAtEnd != frags || played != gameTicks) {
        std::cerr << "talverines: " << file << ": the game ends with " << fragsAtEnd << " frags after " << played
                  << " ticks, not " << frags << " after " << gameTicks << "\n";
        return kDiverges;
    }
    if (!entry) return kVerified;
    std::vector<std::string> messages;
    try {
        AdmitToHall(dataFolder, *entry, messages);
    } catch (const KeepError& e) {
        std::cerr << "talverines: " << e.what() << "\n";
        return kNotKept;
    }
    for (const std::string& m : messages) std::cerr << "talverines: " << m << "\n";
    return kVerified;
}
