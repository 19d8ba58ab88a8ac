/*
 * Keeps the table of best games and the folder of recorded runs it refers to. AdmitToHall does its
 * work under a file lock: it reads the table, asks the caller's check which lines count, settles
 * copies and ranks through CountPlaces, inserts the new entry and replaces the file in one step.
 * ParseHall and HallText are the two directions of the text format and must agree on it. A seal
 * ties an entry's fields to the opening bytes of its run file, while GameKey identifies a game by
 * what was played, so that a copy under another name is found.
 */
#include "program/hall_of_fame.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sstream>
#include <tuple>

#include "media/input_states.hpp"
#include "platform/text_file.hpp"
#include "program/kept_file.hpp"
#include "session/printable.hpp"
#include "session/replay_file.hpp"
#include "session/whole_number.hpp"

namespace {

constexpr std::string_view kMagic = "talverines-scores 2";
constexpr std::string_view kUnsealedMagic = "talverines-scores 1";  // read, never written
// 64 * 1024 = 65536 bytes, the limit given to ReadTextFile for the table.
constexpr std::uintmax_t kMaxHallBytes = 64u << 10;

template <typename T>
bool Number(std::string_view text, T& out) {
    return ParseWhole(text, out) && out >= 0;
}

// A date as the game writes it: "YYYY-MM-DDTHH:MM:SSZ", or in local time without the Z.
bool IsDate(std::string_view text) {
    // Only the shape is checked: 19 characters, or 20 with the Z, with digits and separators in
    // their places. The fixed width lets RanksAbove compare dates as text.
    if (text.size() == 20 && text.back() == 'Z') text.remove_suffix(1);
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // '0' here stands for any digit; the other characters must match exactly.
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
    }
    return true;
}

// A run file's name as the game makes it: no folder, no spaces, ending in .rec.
bool IsRunFileName(std::string_view text) {
    // SealHolds joins this name to the runs folder, so a slash is refused to keep the path inside
    // it. The length test asks for something before ".rec".
    return text.size() > 4 && text.ends_with(".rec") && text.find('/') == std::string_view::npos && text[0] != '.';
}

// A missing file and an empty one both give "", and present tells them apart: ReadHall takes the
// first for a new table, while ParseHall refuses the second.
std::string ReadFile(const std::filesystem::path& path, bool& present) {
    std::optional<std::string> text;
    try {
        text = platform::ReadTextFile(path.string(), kMaxHallBytes);
    } catch (const platform::TextFileError& e) {
        throw KeepError(Printable(path.string()) + ": cannot be read (" + e.what() + ")");
    }
    present = text.has_value();
    return text.value_or("");
}

// An advisory lock on scores.lock for as long as it lives; other games wait for it.
class HallLock {
public:
    explicit HallLock(const std::filesystem::path& dataFolder) {
        // The lock has a file of its own because the table is replaced by a rename; a lock held on
        // the old table would not stop a game that opens the new one.
        const std::filesystem::path path = dataFolder / "scores.lock";
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile; an inherited copy
        // would hold the lock after this one is closed.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throw KeepError(path.string() + ": cannot be created");
        ::flock(m_fd, LOCK_EX);
    }
    ~HallLock() { ::close(m_fd); }  // closing lets the lock go
    // A copy would close the same descriptor a second time and let the lock go early.
    HallLock(const HallLock&) = delete;
    HallLock& operator=(const HallLock&) = delete;

private:
    int m_fd = -1;
};

// A temporary table ("scores.txt.Ab12Cd", as WriteFileAtomically names it) left by a writer killed
// before its rename. Called under the lock, when no writer is midway: any still there is litter.
void RemoveLeftTables(const std::filesystem::path& dataFolder) {
    const std::string prefix = std::string(kHallFileName) + ".";
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(dataFolder, error)) {
        const std::string name = item.path().filename().string();
        // The exact length and the letters-and-digits test spare other files beside the table:
        // "scores.txt.old" has three characters after the dot, not six.
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }))
            std::filesystem::remove(item.path(), error);
    }
}

// Lower-case digits only, as EntrySeal writes them; SealHolds compares seals as text, so an
// upper-case one could not match.
bool IsSeal(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// UTC, so names and dates keep their order whatever the time zone was or becomes
std::string UtcDate(std::time_t when, const char* format) {
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    // The longer of the two formats used here gives 20 characters and a null. strftime leaves the
    // buffer undefined when the result does not fit, so a longer format needs a larger one.
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// The entry's line as the seal covers it: every field but the seal itself.
std::string SealedFields(const HallEntry& e) {
    // This text is hashed, so a change in the order, the separators or the way numbers are written
    // would break the seals in existing tables.
    return std::to_string(e.Frags) + " " + std::to_string(e.Ticks) + " " + e.Date + " " + e.Version + " " +
           std::to_string(e.EndTick) + " " + std::to_string(e.RunBytes) + " " + e.RunFile + " " + e.Name + "\n";
}

}  // namespace

// Either is enough: a game without a single frag still enters if it lasted kShortestEnteredTicks.
bool WorthEntering(std::int32_t frags, std::int64_t ticks) { return frags > 0 || ticks >= kShortestEnteredTicks; }

// Hashes the fields first and the run's bytes after them. The caller passes just the first
// RunBytes bytes of the run, as SealHolds does. The buffer holds 16 hex digits and the null.
std::string EntrySeal(const HallEntry& entry, std::string_view runBytes) {
    Fnv1a64 hash;
    const std::string fields = SealedFields(entry);
    hash.Add(fields.data(), fields.size());
    hash.Add(runBytes.data(), runBytes.size());
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash.Value());
    return text;
}

bool SealHolds(const std::filesystem::path& dataFolder, const HallEntry& entry) {
    if (entry.Seal.empty()) return false;
    try {
        const std::optional<std::string> run =
            platform::ReadTextFile((dataFolder / kRunsFolderName / entry.RunFile).string(), kMaxReplayBytes);
        // A run file may be longer than when the entry was sealed: with RunBytes 4000 and a file
        // of 9000 bytes, only the first 4000 are hashed. A missing or shorter file fails before
        // any hashing.
        return run && run->size() >= entry.RunBytes &&
               EntrySeal(entry, std::string_view(*run).substr(0, static_cast<std::size_t>(entry.RunBytes))) ==
                   entry.Seal;
    } catch (const platform::TextFileError&) {
        return false;
    }
}

// One run file can hold several games, so the tick a game ended with is needed to tell them apart.
bool SameGame(const HallEntry& a, const HallEntry& b) { return a.RunFile == b.RunFile && a.EndTick == b.EndTick; }

// There are two forms because HallLine writes an empty seal as sixteen zeros, and ParseHall reads
// those back as they stand.
bool Unsealed(const HallEntry& entry) { return entry.Seal.empty() || entry.Seal == std::string(16, '0'); }

// Program, seed, length, lags, inputs, new games and digests go into the key, the lists only up to
// the last tick. The run's file name and the player's name do not, so a renamed copy gets the same
// key.
std::string GameKey(const Replay& replay) {
    Fnv1a64 hash;
    const auto add = [&hash](std::int64_t value) {
        char bytes[8];
        // Lowest byte first, whatever the machine's own order: 258 becomes 2, 1 and six zeros.
        // Fixed eight-byte numbers also keep neighbouring values from running together.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
        hash.Add(bytes, sizeof bytes);
    };
    hash.Add(replay.Program.data(), replay.Program.size());
    add(replay.Seed);
    add(replay.Ticks);
    // runs as the reader merged them: how the writer happened to split its lines does not count
    for (const Replay::LagRun& run : replay.Lags)
        if (run.From <= replay.Ticks) add(run.From), add(run.Lag);
    for (const Replay::InputSpan& span : replay.Inputs) {
        // Input after the last tick does not count, and a span across it is cut: with Ticks 100, a
        // span from 90 to 120 is hashed as 90 to 100.
        if (span.From > replay.Ticks) continue;
        // One bit for each input state, so kInputStateCount must not exceed 64.
        std::uint64_t states = 0;
        for (int s = 0; s < kInputStateCount; ++s)
            if (span.States.Contains(static_cast<TDXInputState>(s))) states |= std::uint64_t{1} << s;
        add(span.From), add(std::min<std::int64_t>(span.To, replay.Ticks)), add(static_cast<std::int64_t>(states));
    }
    for (const std::int32_t tick : replay.NewGames)
        if (tick <= replay.Ticks) add(tick);
    for (const Replay::Digest& d : replay.Digests)
        if (d.Tick <= replay.Ticks) add(d.Tick), add(static_cast<std::int64_t>(d.Value));
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash.Value());
    return text;
}

const char* HallVerdictWords(HallVerdict verdict) {
    switch (verdict) {
        case HallVerdict::Checking: return "checking";
        case HallVerdict::Verified: return "verified";
        case HallVerdict::DoesNotReplay: return "NOT VERIFIED: its run does not replay to this result";
        case HallVerdict::RunMissing: return "NOT VERIFIED: its run file is missing";
        case HallVerdict::Copy: return "NOT VERIFIED: a copy of a game above";
        case HallVerdict::NotSealed: return "NOT VERIFIED: the entry is not sealed to its run (edited, or older)";
    }
    // Reached only by a value outside the cases above; without a default label the compiler can
    // warn when a new verdict is left out.
    return "NOT VERIFIED";
}

// Returns indexes into lines, best first, and changes checked: of several verified lines with one
// Game, the first in the given order stays and the later ones become Copy. The order of lines
// therefore decides which one is the original.
std::vector<std::size_t> CountPlaces(const std::vector<HallEntry>& lines, std::vector<CheckedLine>& checked) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < lines.size() && i < checked.size(); ++i) {
        if (checked[i].Verdict != HallVerdict::Verified) continue;
        const bool copy = std::any_of(
            places.begin(), places.end(), [&](std::size_t p) { return checked[p].Game == checked[i].Game; });
        if (copy)
            checked[i].Verdict = HallVerdict::Copy;
        else
            places.push_back(i);
    }
    // Sorting waits until the copies are settled, as it would otherwise change which line comes
    // first. A verified line cut off below keeps its Verified verdict.
    std::stable_sort(
        places.begin(), places.end(), [&](std::size_t a, std::size_t b) { return RanksAbove(lines[a], lines[b]); });
    if (places.size() > kHallPlaces) places.resize(kHallPlaces);
    return places;
}

bool RanksAbove(const HallEntry& a, const HallEntry& b) {
    // Negation makes the larger number sort first: with 50 frags each, 900 ticks rank above 800,
    // as -900 < -800. On a full tie the earlier date wins.
    return std::tuple(-a.Frags, -a.Ticks, a.Date) < std::tuple(-b.Frags, -b.Ticks, b.Date);
}

std::vector<HallEntry> ParseHall(const std::string& text, const std::filesystem::path& path, HallOrder order) {
    std::vector<HallEntry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Throws, so the code after a call to it can rely on the condition it tested.
    const auto fail = [&](const std::string& what) {
        throw KeepError(Printable(path.string()) + ":" + std::to_string(number) + ": " + what);
    };
    bool sealed = true;
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) {
            sealed = line == kMagic;
            if (!sealed && line != kUnsealedMagic)
                fail("not a hall of fame (it should begin with '" + std::string(kMagic) + "')");
            continue;
        }
        if (line.empty()) continue;
        std::string_view rest = line;
        std::string_view field[8];
        // These are the fields before the name. Splitting stops there and the rest of the line is
        // the name, which may therefore contain spaces.
        const std::size_t fields = sealed ? 8 : 6;
        for (std::size_t i = 0; i < fields; ++i) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos)
                fail(sealed ? "an entry needs nine fields" : "an entry needs seven fields");
            field[i] = rest.substr(0, space);
            rest.remove_prefix(space + 1);
        }
        // In the older layout the sixth field is the run file. It moves to where the newer one has
        // it, leaving the length and seal empty, so the code below serves both.
        if (!sealed) field[7] = field[5], field[5] = {}, field[6] = {};
        HallEntry e;
        if (!Number(field[0], e.Frags)) fail(Quoted(field[0]) + " is not a number of frags");
        if (!Number(field[1], e.Ticks)) fail(Quoted(field[1]) + " is not a number of ticks");
        if (!IsDate(field[2])) fail(Quoted(field[2]) + " is not a date");
        e.Date = field[2];
        e.Version = field[3];
        // The end tick counts from the start of the run and cannot be less than the game's own
        // length: 800 ticks ending at tick 700 is refused.
        if (!Number(field[4], e.EndTick) || e.EndTick < e.Ticks)
            fail(Quoted(field[4]) + " is not the tick the game ended with");
        if (sealed && !Number(field[5], e.RunBytes)) fail(Quoted(field[5]) + " is not a run's length");
        if (sealed && !IsSeal(field[6])) fail(Quoted(field[6]) + " is not a seal");
        e.Seal = field[6];
        if (!IsRunFileName(field[7])) fail(Quoted(field[7]) + " is not a run file's name");
        e.RunFile = field[7];
        if (rest.empty() || rest.size() > 64) fail("the name is empty or too long");
        e.Name = rest;
        entries.push_back(std::move(e));
    }
    // No line was read at all. A file with just its heading is a valid table without entries.
    if (number == 0) fail("not a hall of fame (it is empty)");
    if (entries.size() > kHallLines) fail("more than " + std::to_string(kHallLines) + " entries");
    if (order == HallOrder::Ranked) std::stable_sort(entries.begin(), entries.end(), RanksAbove);
    return entries;
}

// An empty seal is written as zeros because ParseHall splits at single spaces; leaving it out
// would shift the fields after it.
std::string HallLine(const HallEntry& e) {
    return std::to_string(e.Frags) + " " + std::to_string(e.Ticks) + " " + e.Date + " " + e.Version + " " +
           std::to_string(e.EndTick) + " " + std::to_string(e.RunBytes) + " " +
           (e.Seal.empty() ? std::string(16, '0') : e.Seal) + " " + e.RunFile + " " + e.Name;
}

// The heading is the sealed one whatever the entries came from, so an older table changes format
// the first time it is written again.
std::string HallText(const std::vector<HallEntry>& entries) {
    std::string text = std::string(kMagic) + "\n";
    for (const HallEntry& e : entries) text += HallLine(e) + "\n";
    return text;
}

// A table that cannot be read or parsed is no error for the caller: it is renamed, a message is
// added and an empty table returned. Moving it keeps the next write from replacing the player's
// file.
std::vector<HallEntry> ReadHall(const std::filesystem::path& dataFolder, std::vector<std::string>& messages,
                                HallOrder order) {
    const std::filesystem::path path = dataFolder / kHallFileName;
    try {
        bool present = false;
        const std::string text = ReadFile(path, present);
        return present ? ParseHall(text, path, order) : std::vector<HallEntry>{};
    } catch (const KeepError& e) {
        std::string message = e.what();
        try {
            message += "; moved aside to " + MoveAside(path).string() + ", the table starts afresh";
        } catch (const KeepError& moving) {
            // When the move fails too, its reason joins the first in a single message.
            message += std::string("; ") + moving.what();
        }
        messages.push_back(std::move(message));
        return {};
    }
}

// Returns the place counted from 0, -1 when the entry ranks too low, or kHallHeldAlready when a
// line that counts, or a copy of one, has the same game key. In these last two cases the table is
// not written.
int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages,
                const EntryCheck& counts, const std::string& game) {
    MakeFolder(dataFolder);
    // Held until the function returns. Without it two games could read the same table, and the
    // later write would lose the earlier one's entry. The folder must exist first, as the lock
    // file lives in it.
    const HallLock lock(dataFolder);
    RemoveLeftTables(dataFolder);
    // as another game may have left it, in the order its lines were admitted
    const std::vector<HallEntry> entries = ReadHall(dataFolder, messages, HallOrder::AsWritten);
    std::vector<CheckedLine> checked;
    for (const HallEntry& e : entries) {
        const std::optional<std::string> key = counts(e);
        checked.push_back({key ? HallVerdict::Verified : HallVerdict::DoesNotReplay, key.value_or("")});
    }
    const std::vector<std::size_t> places = CountPlaces(entries, checked);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if ((checked[i].Verdict == HallVerdict::Verified || checked[i].Verdict == HallVerdict::Copy) &&
            checked[i].Game == game)
            return kHallHeldAlready;
    std::vector<HallEntry> counted, others;
    for (const std::size_t p : places) counted.push_back(entries[p]);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (std::find(places.begin(), places.end(), i) != places.end()) continue;
        // a line of this very game that does not count (from before the seals) gives way to the sealed one
        if (checked[i].Verdict != HallVerdict::Verified && SameGame(entries[i], entry)) continue;
        others.push_back(entries[i]);
    }
    std::stable_sort(others.begin(), others.end(), RanksAbove);
    // upper_bound puts the entry below its equals: in a table with 90, 70 and 50 frags, one that
    // ties with the 70 in ticks and date too gets index 2. The place is worked out before the
    // insert, which makes the iterator invalid.
    const auto at = std::upper_bound(counted.begin(), counted.end(), entry, RanksAbove);
    const auto place = static_cast<std::size_t>(at - counted.begin());
    if (place >= kHallPlaces) return -1;
    counted.insert(at, entry);
    if (counted.size() > kHallPlaces) counted.resize(kHallPlaces);
    // what does not count stays for --scores to show as such, as far as the table has room
    if (counted.size() + others.size() > kHallLines) others.resize(kHallLines - counted.size());
    counted.insert(counted.end(), others.begin(), others.end());
    WriteFileAtomically(dataFolder / kHallFileName, HallText(counted));
    return static_cast<int>(place);
}

int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages) {
    // Here each line counts without a check of its run, and a game is known by its run file and
    // end tick alone.
    const auto key = [](const HallEntry& e) { return e.RunFile + " " + std::to_string(e.EndTick); };
    return AdmitToHall(dataFolder, entry, messages, key, key(entry));
}

void PruneRuns(const std::filesystem::path& dataFolder, const std::vector<std::string>& keep,
               std::vector<std::string>& messages) {
    const std::filesystem::path runs = dataFolder / kRunsFolderName;
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;  // written when, name
    for (const auto& item : std::filesystem::directory_iterator(runs, error)) {
        std::error_code timeError;
        const std::filesystem::file_time_type written = item.last_write_time(timeError);
        if (!timeError && item.is_regular_file() && IsRunFileName(item.path().filename().string()))
            found.emplace_back(written, item.path().filename().string());
    }
    // Returning here also avoids reading the table when there is nothing to remove.
    if (found.size() <= kRunsKept) return;
    std::vector<std::string> kept = keep;
    for (const HallEntry& e : ReadHall(dataFolder, messages)) kept.push_back(e.RunFile);
    std::sort(found.begin(), found.end());
    // Oldest first after the sort. If kRunsKept were 50, 53 files would put indexes 0 to 2 up for
    // removal; a kept one among them is skipped and no newer file goes in its place. Adding on the
    // left avoids an unsigned subtraction.
    for (std::size_t i = 0; i + kRunsKept < found.size(); ++i) {
        if (std::find(kept.begin(), kept.end(), found[i].second) != kept.end()) continue;
        std::filesystem::remove(runs / found[i].second, error);
    }
}

std::string NewRunFileName(const std::filesystem::path& runsFolder) {
    // the process id too: two games started in the same second (two windows, a script) would
    // otherwise both pick the name, and the second could not move its recording into place
    const std::string stem = UtcDate(std::time(nullptr), "%Y-%m-%d_%H-%M-%SZ") + "_" + std::to_string(getpid());
    std::error_code error;
    // The first try has no number, the next ends in "-2". An error from exists counts as "not
    // there", so the loop ends even if the folder cannot be read.
    for (int n = 1;; ++n) {
        std::string name = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".rec";
        if (!std::filesystem::exists(runsFolder / name, error)) return name;
    }
}

std::string HallDateNow() { return UtcDate(std::time(nullptr), "%Y-%m-%dT%H:%M:%SZ"); }
