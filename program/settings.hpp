// The player's settings, $XDG_CONFIG_HOME/talverines/settings.ini:
//   [display] fullscreen = true|false, width = N, height = N   the window as last left
//             sharp_scaling = true|false                       whole multiples only, the rest black
//             language = ru|en|...                             the texts' language (po/*.po)
//   [player]  name = TEXT                                      for the hall of fame
//   [sound]   music = 0..100, effects = 0..100                 volumes
//   [play]    pause_on_focus_loss = true|false
//   [online]  server = http://HOST[:PORT]                      the shared hall of fame; empty: none
//   [keys], [pad]  left, right, up, down, fire, pause, new_game = comma-separated names
//                  (an empty [pad] line: no pad input for that action)
// Read with inih. A value that is not understood costs only that value (one line on standard
// error naming the file and line, the default kept); a file that is not an INI file at all is
// moved aside as settings.ini.bad and the game goes on with what could be read.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/controls.hpp"

// One value as the file gives it, with its line for messages about it.
struct SettingsEntry {
    std::string Value;
    int Line = 0;
};

// The file as read, section by section in the file's order; other parts of the game read their
// own sections from here ([keys] and [pad] give their name lists with the lines they came from).
struct SettingsFile {
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, SettingsEntry>> Keys;  // in the file's order, a key once
    };
    std::filesystem::path Path;
    std::vector<Section> Sections;
    std::vector<std::string> Lines;  // the text as read (none once moved aside), kept when rewriting

    const Section* FindSection(std::string_view name) const;
    const SettingsEntry* Find(std::string_view section, std::string_view key) const;
};

inline constexpr int kDefaultWindowWidth = 800;
inline constexpr int kDefaultWindowHeight = 600;
inline constexpr int kMinWindowSide = 160;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr int kMaxVolume = 100;
inline constexpr std::size_t kMaxNameBytes = 32;
inline constexpr std::size_t kMaxServerAddressBytes = 160;
inline constexpr std::uintmax_t kMaxSettingsBytes = 64u << 10;  // far above any hand-written file

struct Settings {
    bool FullScreen = true;
    int Width = kDefaultWindowWidth, Height = kDefaultWindowHeight;  // of the window, not the screen
    std::string Name;                                                // empty: the login name
    int Music = kMaxVolume, Effects = kMaxVolume;
    bool PauseOnFocusLoss = true;
    bool SharpScaling = false;
    std::string Server;    // the hall of fame runs are sent to on the player's word; empty: none
    std::string Language;  // a code of Languages(); empty: none chosen, the texts as they stand
    // Bindings chosen in the game's menu, as SDL names them, per action in ControlAction's order;
    // nullopt: the line is left as the file has it ([keys] and [pad] are read by the controls). An
    // empty pad line is an action with no pad input.
    std::array<std::optional<std::string>, kControlActionCount> KeyNames, PadNames;
    SettingsFile File;  // everything as read

    // the values of the settings' table and the menu's bindings, not the file: whether there is
    // anything to write
    friend bool operator==(const Settings& a, const Settings& b);
};

// Reads the settings; a missing file gives the defaults and no message. Every problem found adds
// one line to messages ("<file>:<line>: ..."), including that the file was moved aside.
Settings LoadSettings(const std::filesystem::path& path, std::vector<std::string>& messages);
// The settings as the file holds them now, quietly, moving nothing aside: nullopt when the file is
// no INI file (the player may be editing it). A missing file gives the defaults.
std::optional<Settings> SettingsNow(const std::filesystem::path& path);
// What to write: the file's values now, with every value the game changed from atStart to played
// (the window's mode and size, what was chosen in the menu); every other value stays as the player
// may have edited it meanwhile.
Settings WithChangesKept(const Settings& now, const Settings& atStart, const Settings& played);

// The text of the settings file holding these values: the file as read with the changed values'
// lines replaced and missing ones added to their section, so comments and other sections stay.
std::string SettingsText(const Settings& settings);

// Writes the settings over their file through a temporary file and a rename, creating the folder
// when needed; a symbolic link is followed and the file it names replaced. Throws KeepError naming what could not be
// written; the old file is then untouched.
void SaveSettings(const Settings& settings, const std::filesystem::path& path);

// The player's login name, for the hall of fame when the settings give none; never empty.
std::string LoginName();
