#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_file.hpp"
#include "program/hall_of_fame.hpp"
#include "program/kept_file.hpp"
#include "program/run_check.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/verify.hpp"
#include "session/version.hpp"
#include "session/whole_number.hpp"

namespace {

// The first bytes of file (0: all of it, replayed to ticks) hold a game that ended at ticks with
// frags after gameTicks of its own: its digests and those figures checked, and ticks where that
// game ended (its ship gone, or the run's own end), not a tick inside it. An ExitStatus; game:
// what the game is, whatever file holds it (GameKey), once it verifies.
int CheckGame(const std::string& file, std::uintmax_t bytes, std::int64_t ticks, std::int32_t frags,
              std::int64_t gameTicks, std::string* game = nullptr) {
    Replay replay;
    try {
        if (bytes == 0) {
            replay = Replay::Load(file);
        } else {
            // a length past any run file's is refused before a buffer is sized by it
            if (bytes > kMaxReplayBytes)
                throw ReplayError(Printable(file) + ": " + std::to_string(bytes) +
                                  " bytes is longer than a run can be (" + std::to_string(kMaxReplayBytes) + ")");
            std::ifstream in(file, std::ios::binary);
            std::string text(static_cast<std::size_t>(bytes), '\0');
            if (!in || !in.read(text.data(), static_cast<std::streamsize>(bytes)))
                throw ReplayError(Printable(file) + ": cannot be read up to byte " + std::to_string(bytes));
            text += "end " + std::to_string(ticks) + "\n";
            replay = Replay::Parse(text, file);
        }
    } catch (const ReplayError& e) {
        std::cerr << "talverines: " << e.what() << "\n";
        return kUnreadable;
    }
    // a whole file may go on past the game: it is replayed to the game's end and no further
    if (bytes == 0 ? replay.Ticks < ticks : replay.Ticks != ticks) {
        std::cerr << "talverines: " << Printable(file) << ": holds " << replay.Ticks << " ticks, not " << ticks << "\n";
        return kDiverges;
    }
    // the run's own end, where a game still going ends too; the end line a part of it is given is not
    const bool runEnds = bytes == 0 && !replay.CutShort && replay.Ticks == ticks;
    replay.Ticks = ticks;
    // the lags are runs, one for each change of lag, not one a tick: those that start past the end go
    std::erase_if(replay.Lags, [&](const Replay::LagRun& run) { return run.From > ticks; });
    replay.LaggedTicks = std::min(replay.LaggedTicks, ticks);
    std::erase_if(replay.NewGames, [&](std::int64_t t) { return t > ticks; });
    std::erase_if(replay.Digests, [&](const Replay::Digest& d) { return d.Tick > ticks; });
    std::erase_if(replay.Inputs, [&](const Replay::InputSpan& span) { return span.From > ticks; });
    std::int32_t fragsAtEnd = 0;
    std::vector<PlayedGame> games;
    const int status = VerifyAndSay(replay, file, std::cout, std::cerr, &fragsAtEnd, &games);
    if (status != kVerified) return status;
    // the table's figures must be the run's own: an edited table is no more than a damaged run
    const std::int64_t played = ticks - (replay.NewGames.empty() ? 0 : replay.NewGames.back() - 1);
    if (fragsAtEnd != frags || played != gameTicks) {
        std::cerr << "talverines: " << Printable(file) << ": the game ends with " << fragsAtEnd << " frags after "
                  << played << " ticks, not " << frags << " after " << gameTicks << "\n";
        return kDiverges;
    }
    // one game, one entry: cut anywhere but at its end, a game would hold as many places as it has ticks
    const bool shipGoneThen = !games.empty() && games.back().ShipGone && games.back().EndTick == ticks;
    const bool goingOnAtRunEnd = !games.empty() && !games.back().ShipGone && runEnds;
    if (!shipGoneThen && !goingOnAtRunEnd) {
        std::cerr << "talverines: " << Printable(file) << ": its game does not end at tick " << ticks
                  << ": an entry is a whole game\n";
        return kDiverges;
    }
    if (game) *game = GameKey(replay);
    return kVerified;
}

// An entry already in the table: its seal holds and its run replays to its figures.
int CheckEntry(const std::filesystem::path& dataFolder, const HallEntry& entry, std::string* game = nullptr) {
    if (!SealHolds(dataFolder, entry)) {
        std::cerr << "talverines: " << Printable(entry.RunFile) << ": the entry does not match its run\n";
        return kBroken;
    }
    // the part the seal covers, replayed as the admitting check did: a run still being written (or
    // cut by a crash) has its end line, and the digests past a ship gone, only later or never
    const std::string file = (dataFolder / kRunsFolderName / entry.RunFile).string();
    std::uintmax_t bytes = 0;
    try {
        const std::optional<std::string> run = platform::ReadTextFile(file, kMaxReplayBytes);
        if (run &&
            Replay::Parse(std::string_view(*run).substr(0, static_cast<std::size_t>(entry.RunBytes)), file).CutShort)
            bytes = entry.RunBytes;
    } catch (const std::exception&) {
        // what cannot be read or parsed is said by the check itself, over the whole file
    }
    return CheckGame(file, bytes, entry.EndTick, entry.Frags, entry.Ticks, game);
}

// The verified game's key on standard output, for the hall of fame that started the check.
int SayGame(int status, const std::string& game) {
    if (status == kVerified) std::cout << kGameLinePrefix << game << std::endl;
    return status;
}

}  // namespace

int VerifyEntryCommand(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "talverines: " << kVerifyEntryOption << " DATA-FOLDER ENTRY\n";
        return kUnreadable;
    }
    std::vector<HallEntry> entries;
    try {
        entries = ParseHall(HallText({}) + argv[3] + "\n", "the entry");
    } catch (const KeepError& e) {
        std::cerr << "talverines: " << e.what() << "\n";
    }
    if (entries.size() != 1) return kBroken;
    std::string game;
    const int status = CheckEntry(argv[2], entries[0], &game);
    return SayGame(status, game);
}

int VerifyRunCommand(int argc, char** argv) {
    std::uintmax_t bytes = 0;
    std::int64_t ticks = 0, gameTicks = 0;
    std::int32_t frags = 0;
    const auto number = [](const char* text, auto& out) { return ParseWhole(text, out); };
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
        entry = HallEntry{argv[8], frags, gameTicks, argv[7], VersionNumber(), ticks, run.filename().string(), 0, ""};
        bool readsBack = false;
        try {
            HallEntry unsealed = *entry;  // a line without its seal yet reads back with one of zeros
            unsealed.Seal = std::string(16, '0');
            readsBack = run.parent_path().filename() == kRunsFolderName &&
                        ParseHall(HallText({*entry}), "the entry") == std::vector<HallEntry>{unsealed};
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
    std::string game;
    const int status = CheckGame(file, bytes, ticks, frags, gameTicks, &game);
    if (status != kVerified || !entry) return SayGame(status, game);
    // sealed over the run as it is now: the first bytes that hold the game, which later games only follow
    try {
        const std::optional<std::string> run = platform::ReadTextFile(file, kMaxReplayBytes);
        if (!run || run->size() < bytes) throw platform::TextFileError("it shrank");
        entry->RunBytes = bytes == 0 ? run->size() : bytes;
        entry->Seal = EntrySeal(*entry, std::string_view(*run).substr(0, static_cast<std::size_t>(entry->RunBytes)));
    } catch (const platform::TextFileError& e) {
        std::cerr << "talverines: " << Printable(file) << ": cannot be read again (" << e.what() << ")\n";
        return kUnreadable;
    }
    std::vector<std::string> messages;
    bool heldByAnother = false;
    try {
        // the entries already there take places only as far as they still verify; a game that
        // holds a place already is not admitted again, whatever file or date it comes with
        bool admittedAlready = false;
        const auto counts = [&](const HallEntry& e) -> std::optional<std::string> {
            if (e == *entry) {  // this very entry, admitted by an earlier check of the same game
                admittedAlready = true;
                return game;
            }
            std::string key;
            if (CheckEntry(dataFolder, e, &key) != kVerified) return std::nullopt;
            return key;
        };
        heldByAnother = AdmitToHall(dataFolder, *entry, messages, counts, game) == kHallHeldAlready && !admittedAlready;
    } catch (const KeepError& e) {
        std::cerr << "talverines: " << e.what() << "\n";
        return kNotKept;
    }
    for (const std::string& m : messages) std::cerr << "talverines: " << m << "\n";
    if (heldByAnother) {
        std::cerr << "talverines: " << Printable(file) << ": its game holds a place in the table already\n";
        return kBroken;
    }
    return SayGame(kVerified, game);
}
