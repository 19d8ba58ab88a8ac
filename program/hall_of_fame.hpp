// The hall of fame: ten places ranked by Frags, then the ticks survived, then the date (the
// earlier run keeps its place). Kept in $XDG_DATA_HOME/talverines/scores.txt, one entry a line:
//   talverines-scores 1
//   <frags> <ticks> <date> <version> <end tick> <run file> <name>
// An entry's run file is the recording in runs/ that holds its game, which ends at <end tick>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr std::size_t kHallPlaces = 10;
inline constexpr const char* kHallFileName = "scores.txt";
inline constexpr const char* kRunsFolderName = "runs";
inline constexpr std::size_t kRunsKept = 50;  // besides every run in the table

struct HallEntry {
    std::string Name;
    std::int32_t Frags = 0;
    std::int64_t Ticks = 0;    // survived in that game
    std::string Date;          // "2026-12-17T10:31:05", local time: sorts as it reads
    std::string Version;       // of the program that played it
    std::int64_t EndTick = 0;  // the recording's tick the game ended with
    std::string RunFile;       // the recording's name in runs/
    friend bool operator==(const HallEntry&, const HallEntry&) = default;
};

// Whether a ranks above b.
bool RanksAbove(const HallEntry& a, const HallEntry& b);

// The entries of a table's text, best first, at most ten. Throws KeepError naming the file and
// line for anything that is not a table.
std::vector<HallEntry> ParseHall(const std::string& text, const std::filesystem::path& path);
std::string HallText(const std::vector<HallEntry>& entries);

// The table in the data folder; a missing file is an empty table. A file that is not a table is
// moved aside as scores.txt.bad, with one line in messages, and gives an empty table.
std::vector<HallEntry> ReadHall(const std::filesystem::path& dataFolder, std::vector<std::string>& messages);

// Adds an entry that has re-verified, under a lock and after re-reading the file, so two games
// (or their checks) running at once both keep theirs; writes through a temporary file and a
// rename, and clears a temporary table a writer killed midway left. Returns its place from 0, or
// -1 when it did not rank in the ten. Throws KeepError when the table cannot be written; the old
// table is then untouched.
int AdmitToHall(const std::filesystem::path& dataFolder, const HallEntry& entry, std::vector<std::string>& messages);

// Removes all but the newest kRunsKept recordings in runs/ (names sort by date), never one the
// table names nor one named in keep.
void PruneRuns(const std::filesystem::path& dataFolder, const std::vector<std::string>& keep,
               std::vector<std::string>& messages);

std::string HallDateNow();  // the date of an entry made now

// A fresh run file's name for now and this process, "2026-12-17_10-31-05_4242.rec", not yet in
// the folder.
std::string NewRunFileName(const std::filesystem::path& runsFolder);
