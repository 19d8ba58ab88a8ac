// Where the game keeps things for the player, as the XDG base-directory rules say: settings in
// $XDG_CONFIG_HOME/talverines (~/.config/talverines), runs and the hall of fame in
// $XDG_DATA_HOME/talverines (~/.local/share/talverines).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct XdgFolders {
    std::filesystem::path Config;  // empty: there is nowhere to keep settings (no home at all)
    std::filesystem::path Data;    // empty: there is nowhere to keep runs
};

// Reads the variables through getenv, or through the given lookup (null for unset) in tests.
// A relative or empty XDG path is ignored, as the rules ask; the home comes from $HOME, then
// from the password database.
using EnvironmentLookup = std::function<const char*(const char*)>;
XdgFolders FindXdgFolders(const EnvironmentLookup& lookup = {});

inline constexpr const char* kSettingsFileName = "settings.ini";
// the player's pad layouts, beside the settings
inline constexpr const char* kPadMappingsFileName = "gamecontrollerdb.txt";
