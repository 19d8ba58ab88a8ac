// Files the game keeps for the player (settings, the hall of fame) are written the way editors
// write: a temporary file beside the target, flushed to the disk, then renamed over it, so a
// crash or a full disk leaves the old file or the new one, never half of either.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// "<file>: <what went wrong>", one line.
class KeepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces path with contents as one step; the folder must exist. Throws KeepError (and leaves
// no temporary file behind) when any step fails.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Moves a file the game cannot read out of the way, to "<path>.bad", and returns that name.
// Throws KeepError when it cannot be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path);

// Creates the folder and its parents (mode 0700 for new ones, as the XDG rules ask). Throws
// KeepError naming the folder when it cannot.
void MakeFolder(const std::filesystem::path& folder);
