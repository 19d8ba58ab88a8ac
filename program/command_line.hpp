// The game's command line, read the GNU way: long options, "--name=value" or "--name value",
// unambiguous abbreviations, "--" ending the options. A bad command line opens no window.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/display.hpp"

// What was wrong with the command line, as one line without the program's name.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    platform::ScreenMode Mode = platform::ScreenMode::FullScreen;  // --window / --fullscreen
    bool ModeGiven = false;                                        // one of them was given: it wins over the settings
    std::optional<std::uint32_t> Seed;                             // --seed N; the clock seeds the game without it
    std::string RecordFile;                                        // --record FILE; empty: nothing is written
    bool Force = false;                                            // --force: --record may replace an existing FILE
    std::string ReplayFile;                                        // --replay FILE
    std::int64_t Until = 0;  // --until TICK: the replay stops after that tick; 0: at its end
    bool NoSave = false;     // --no-save: no run kept, nothing offered to the hall of fame
    bool Scores = false;     // --scores: print the hall of fame, re-verifying each run
    bool Help = false;       // --help: print the usage, run nothing
    bool Version = false;    // --version: print the version, run nothing
};

// Reads argv[1..argc-1]. --help and --version take effect where they stand, as in the GNU tools:
// what follows them is not read. Throws CommandLineError for an unknown option, a missing or
// malformed value, an option given twice, options that exclude each other, or a stray argument.
CommandLine ParseCommandLine(int argc, const char* const* argv);

std::string UsageText();    // for --help, ends with a newline
std::string VersionText();  // for --version, ends with a newline
