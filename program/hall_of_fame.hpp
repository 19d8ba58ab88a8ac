// The hall of fame: ten places ranked by Frags, then the ticks survived, then the date (the
// earlier run keeps its place). Kept in $XDG_DATA_HOME/talverines/scores.txt, one entry a line:
//   talverines-scores 2
//   <frags> <ticks> <date> <version> <end tick> <run bytes> <seal> <run file> <name>
// An entry's run file is the recording in runs/ that holds its game, which ends at <end tick>
// within the file's first <run bytes>. The seal binds the entry's other fields to those bytes: an
// entry edited or pointed at another run no longer matches it. Only an entry whose seal holds and
// whose run replays to its frags and ticks takes a place; the table may hold others (typed in,
// edited, written by an older version: version 1 tables had no seal), which never count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Replay;

inline constexpr std::size_t kHallPlaces = 10;
inline constexpr std::size_t kHallLines = 100;  // entries a table may hold, counted or not
inline constexpr const char* kHallFileName = "scores.txt";
inline constexpr const char* kRunsFolderName = "runs";
inline constexpr std::size_t kRunsKept = 50;  // besides every run in the table

struct HallEntry {
    std::string Name;
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;       // survived in that game
    std::string Date;             // "2026-12-17T10:31:05Z" in UTC (older tables: local time, no Z)
    std::string Version;          // of the program that played it
    std::int64_t EndTick = 0;     // the recording's tick the game ended with
    std::string RunFile;          // the recording's name in runs/
    std::uintmax_t RunBytes = 0;  // how much of the run file the seal covers
    std::string Seal;             // 16 hexadecimal digits; empty in a table without seals
    friend bool operator==(const HallEntry&, const HallEntry&) = default;
};

// A game shorter than this with no frag is not offered to the hall of fame: a start quit at once
// would fill a new player's table.
inline constexpr std::int64_t kShortestEnteredTicks = 600;  // ten seconds
bool WorthEntering(std::int32_t frags, std::int64_t ticks);

// The seal of an entry (its Seal field aside) over its run file's first RunBytes bytes, runBytes:
// a 64-bit FNV-1a of the entry's line and those bytes, in hexadecimal.
std::string EntrySeal(const HallEntry& entry, std::string_view runBytes);
// Whether entry's seal matches its run file in dataFolder/runs/ as it is now.
bool SealHolds(const std::filesystem::path& dataFolder, const HallEntry& entry);
// Whether two entries name the same run file and end tick: a line and the same line sealed anew.
bool SameGame(const HallEntry& a, const HallEntry& b);
// A line written before entries were sealed (version 1), or rewritten from one with a seal of zeros.
bool Unsealed(const HallEntry& entry);

// What a game is, whatever file holds it and whatever date or name its entry bears: a hash of its
// recording (seed, lags, input, new games, digests) up to its end tick, replay having been cut
// there. A renamed or back-dated copy of a run holds the same game; two games never share one.
std::string GameKey(const Replay& replay);
// How a check says the key of a game that verified, on a line of its standard output.
inline constexpr std::string_view kGameLinePrefix = "game-key ";

// Decides whether an entry already in the table still counts (its seal holds and its run replays
// to its figures): the key of its game when it does. Checks that admit a game pass the verifier,
// tests may pass one of their own.
using EntryCheck = std::function<std::optional<std::string>(const HallEntry&)>;

// What a line of the table comes to, one verdict a line, for every screen that shows it.
enum class HallVerdict { Checking, Verified, DoesNotReplay, RunMissing, Copy, NotSealed };
// The verdict's words as --scores prints them.
const char* HallVerdictWords(HallVerdict verdict);
struct CheckedLine {
    HallVerdict Verdict = HallVerdict::Checking;
    std::string Game;  // its key, once verified
};
// The counting rule, the only place it is written. lines: the table's lines as written, which
// for the lines of one game is the order they were admitted in; checked: each line's verdict as
// its check found it. The first line of a game that verified keeps it; every later line of that
// game becomes a Copy (written below it, so shown below it). Returns the places: the indices of
// the lines that count, best first (RanksAbove), at most kHallPlaces.
std::vector<std::size_t> CountPlaces(const std::vector<HallEntry>& lines, std::vector<CheckedLine>& checked);

// Whether a ranks above b.
bool RanksAbove(const HallEntry& a, const HallEntry& b);

// The entries of a table's text, best first (or as written), at most kHallLines. Throws KeepError
// naming the file and line for anything that is not a table.
enum class HallOrder { Ranked, AsWritten };
std::vector<HallEntry> ParseHall(const std::string& text, const std::filesystem::path& path,
                                 HallOrder order = HallOrder::Ranked);
std::string HallText(const std::vector<HallEntry>& entries);
std::string HallLine(const HallEntry& entry);  // the entry's line in the table, without its end of line

// The table in the data folder; a missing file is an empty table. A file that is not a table is
// moved aside as scores.txt.bad, with one line in messages, and gives an empty table.
std::vector<HallEntry> ReadHall(const std::filesystem::path& dataFolder, std::vector<std::string>& messages,
                                HallOrder order = HallOrder::Ranked);

// Adds an entry that has re-verified, under a lock and after re-reading the file, so two games
// (or their checks) running at once both keep theirs; writes through a temporary file and a
// rename, and clears a temporary table a writer killed midway left. Only entries counts accepts
// take the ten places, by CountPlaces' rule; the others stay in the file below them, the lowest
// going once there are more than kHallLines. game: the new entry's GameKey. Returns the new
// entry's place from 0 among the counted ones, -1 when it did not rank in the ten, or
// kHallHeldAlready when a line that counts holds its game already. Throws KeepError when the
// table cannot be written; the old table is then untouched.
inline constexpr int kHallHeldAlready = -2;
int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages,
                const EntryCheck& counts, const std::string& game);
// As above, every entry counting, its game told by its run file and end tick (for tests of the table alone).
int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages);

// Removes all but the kRunsKept recordings in runs/ written last (by the files' times, so a
// change of time zone cannot make the newest look old), never one the table names nor one named
// in keep.
void PruneRuns(const std::filesystem::path& dataFolder, const std::vector<std::string>& keep,
               std::vector<std::string>& messages);

std::string HallDateNow();  // the date of an entry made now, in UTC

// A fresh run file's name for now (UTC) and this process, "2026-12-17_10-31-05Z_4242.rec", not
// yet in the folder.
std::string NewRunFileName(const std::filesystem::path& runsFolder);
