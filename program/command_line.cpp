/*
 * Turns argv into a CommandLine, or throws a CommandLineError whose text names the option at
 * fault. ParseCommandLine works in two stages: a getopt_long loop that fills the fields one option
 * at a time, then, once the loop has ended, the checks on how the options go together. The list of
 * ids seen links the stages, since a field's value alone cannot tell whether its option was given.
 * The parser sets getopt's global variables (optind, opterr), so two calls must not run at once.
 * The usage and version texts are built apart from the parsing.
 */
#include "program/command_line.hpp"

#include <getopt.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "session/printable.hpp"
#include "session/version.hpp"
#include "session/whole_number.hpp"

namespace {

// Above every byte, so getopt's optopt tells a long option (its id) from a short one (its letter).
enum OptionId : int {
    // New ids belong between kWindow and kVersion: ParseCommandLine tests optopt against these two
    // ends to recognise an option that was handed a value it does not take.
    kWindow = 0x100,
    kFullScreen,
    kSeed,
    kRecord,
    kForce,
    kReplay,
    kUntil,
    kNoSave,
    kScores,
    kHelp,
    kVersion
};

// clang-format off
constexpr option kLongOptions[] = {  // one option to a line
    {"window", no_argument, nullptr, kWindow},
    {"fullscreen", no_argument, nullptr, kFullScreen},
    {"seed", required_argument, nullptr, kSeed},
    {"record", required_argument, nullptr, kRecord},
    {"force", no_argument, nullptr, kForce},
    {"replay", required_argument, nullptr, kReplay},
    {"until", required_argument, nullptr, kUntil},
    {"no-save", no_argument, nullptr, kNoSave},
    {"scores", no_argument, nullptr, kScores},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};
// clang-format on

std::string NameOf(int id) {
    // The closing row has val 0 and a null name, which must not be joined to a string. Callers
    // pass ids of OptionId, none of them 0, so that row does not match.
    for (const option& o : kLongOptions)
        if (o.val == id) return std::string("--") + o.name;
    return "?";
}

// How many long options start with what was typed (up to any "=value").
int PrefixMatches(std::string_view typed) {
    // The caller has checked for the leading "--"; on a shorter text remove_prefix would be
    // undefined. "--re=x" is cut to "re", which starts both "record" and "replay", so the result
    // is 2.
    typed.remove_prefix(2);
    typed = typed.substr(0, typed.find('='));
    int matches = 0;
    for (const option& o : kLongOptions)
        if (o.name && std::string_view(o.name).starts_with(typed)) ++matches;
    return matches;
}

// The 32-bit type of value sets the upper limit, 4294967295. A number past it gets its own
// message, apart from text that is no number.
std::uint32_t ParseSeed(std::string_view text) {
    std::uint32_t value = 0;
    const std::errc error = ReadWhole(text, value);
    if (error == std::errc::result_out_of_range)
        throw CommandLineError("--seed: '" + Printable(text) + "' is larger than 4294967295");
    if (error != std::errc())
        throw CommandLineError("--seed: '" + Printable(text) + "' is not a whole number from 0 to 4294967295");
    return value;
}

// Tick 0 is refused because CommandLine::Until uses 0 for "play to the end"; accepted here, it
// would play the whole recording.
std::int64_t ParseUntil(std::string_view text) {
    std::uint32_t value = 0;
    if (ReadWhole(text, value) != std::errc() || value == 0)
        throw CommandLineError("--until: '" + Printable(text) + "' is not a tick from 1 to 4294967295");
    return value;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    // getopt_long permutes argv unless told not to; "+" keeps it in order, ":" reports a
    // missing value apart from an unknown option. Its messages stay off: ours name the option.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));  // getopt's API only
    // getopt expects the array to end with a null pointer, as main's argv does; argc does not
    // count it.
    args.push_back(nullptr);
    optind = 0;  // a full re-initialisation, so the parser can be used more than once
    opterr = 0;

    CommandLine line;
    std::vector<int> seen;
    // The id is noted, not the spelling, so an abbreviation and the full name count as the same
    // option: "--see 1 --seed 2" is refused.
    const auto once = [&](int id) {
        for (int s : seen)
            if (s == id) throw CommandLineError(NameOf(id) + " is given twice");
        seen.push_back(id);
    };
    // Asks the list, not the field: "--record=" leaves RecordFile as empty as no --record at all,
    // and only the list tells the two apart.
    const auto given = [&](int id) {
        for (int s : seen)
            if (s == id) return true;
        return false;
    };
    for (;;) {
        int index = -1;
        const int id = getopt_long(argc, args.data(), "+:", kLongOptions, &index);
        if (id == -1) break;
        // optind already points past what was read, so the argument before it is the one to quote
        // in an error. For a missing value that is the option itself, as nothing followed it.
        const char* current = args[static_cast<std::size_t>(optind - 1)];
        // clang-format off
        switch (id) {
            // Returning from inside the loop skips the checks below as well, so "--window
            // --fullscreen --help" prints the help. A bad option standing before --help still
            // throws.
            case kHelp: line.Help = true; return line;
            case kVersion: line.Version = true; return line;
            case kWindow: once(id); line.Mode = platform::ScreenMode::Window; line.ModeGiven = true; break;
            case kFullScreen: once(id); line.Mode = platform::ScreenMode::FullScreen; line.ModeGiven = true; break;
            case kNoSave: once(id); line.NoSave = true; break;
            case kScores: once(id); line.Scores = true; break;
            case kSeed: once(id); line.Seed = ParseSeed(optarg); break;
            case kRecord: once(id); line.RecordFile = optarg; break;
            case kForce: once(id); line.Force = true; break;
            case kReplay: once(id); line.ReplayFile = optarg; break;
            case kUntil: once(id); line.Until = ParseUntil(optarg); break;
            // clang-format on
            case ':': throw CommandLineError("option '" + Printable(current) + "' needs a value");
            default: {
                const std::string_view text = current;
                // "--window=3" comes here with optopt set to kWindow. This test must precede the
                // one for a short option, which any nonzero optopt would pass.
                if (optopt >= kWindow && optopt <= kVersion)
                    throw CommandLineError("option '" + NameOf(optopt) + "' takes no value");
                // a short option (there are none): getopt names its letter, and "current" may
                // still be the argument before it while it walks a "-xyz"
                if (optopt != 0) {
                    // The array has no terminating null, so its length goes along with it.
                    const char shown[] = {'-', static_cast<char>(optopt)};
                    throw CommandLineError("unknown option '" + Printable({shown, 2}) + "'");
                }
                if (!text.starts_with("--")) throw CommandLineError("unknown option '" + Printable(text) + "'");
                // An exact name or a unique abbreviation has been accepted before this point.
                // "--re" fits two options and is called ambiguous; "--foo" fits none and is
                // unknown.
                throw CommandLineError(std::string(PrefixMatches(text) > 1 ? "ambiguous" : "unknown") + " option '" +
                                       Printable(text) + "'");
            }
        }
    }
    // The loop stops at the first argument that is no option, or after "--". Anything left is
    // refused, since the game takes no plain arguments.
    if (optind < argc) throw CommandLineError("unexpected argument '" + Printable(argv[optind]) + "'");
    if (given(kRecord) && line.RecordFile.empty()) throw CommandLineError("--record needs a file name");
    if (given(kReplay) && line.ReplayFile.empty()) throw CommandLineError("--replay needs a file name");
    if (given(kWindow) && given(kFullScreen)) throw CommandLineError("--window and --fullscreen exclude each other");
    if (given(kRecord) && given(kReplay)) throw CommandLineError("--record and --replay exclude each other");
    if (given(kForce) && !given(kRecord)) throw CommandLineError("--force goes with --record");
    if (given(kUntil) && !given(kReplay)) throw CommandLineError("--until goes with --replay");
    if (given(kSeed) && given(kReplay))
        throw CommandLineError("--seed and --replay exclude each other (a recording carries its seed)");
    // once() keeps repeats out of the list, so a size above 1 means that a different option was
    // given too.
    if (given(kScores) && seen.size() > 1) throw CommandLineError("--scores takes no other option");
    return line;
}

// The text restates rules enforced above, such as the range of --seed and --force needing
// --record, so a change to one has to be made in the other.
std::string UsageText() {
    return "Usage: talverines [--window | --fullscreen] [--seed N] [--record FILE [--force] | --replay FILE\n"
           "                  [--until TICK]] [--no-save]\n"
           "       talverines --scores | --help | --version\n"
           "A full-screen arcade shoot-'em-up.\n"
           "\n"
           "  --window         play in an 800 x 600 window that can be resized\n"
           "  --fullscreen     play on the whole screen (the default)\n"
           "  --seed N         seed the random source with N (0 to 4294967295) instead of the clock\n"
           "  --record FILE    write the game to FILE as it is played; an existing FILE is kept\n"
           "                   and the game refused, unless --force: then FILE is replaced once\n"
           "                   the game has run\n"
           "  --force          with --record: replace an existing FILE\n"
           "  --replay FILE    play a recorded game back; the keys only pause (Space then steps a\n"
           "                   tick), play it at x1 to x8 (Left, Right), switch the screen and quit\n"
           "  --until TICK     with --replay: play it only up to TICK (one game of a kept run)\n"
           "  --no-save        keep no record of this run and offer its games to no hall of fame\n"
           "  --scores         print the hall of fame, re-verifying every run in it, and exit\n"
           "  --help           print this help and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Keys: arrows fly, Space fires, P or Pause pauses, Alt+Enter or F11 switches between\n"
           "the window and full screen, Enter starts a new game once the ship is gone, Escape quits.\n"
           "Pad: the D-pad or the left stick flies, the south button (A / Cross) or the right trigger\n"
           "fires, Start pauses, Back (Select) starts a new game; a pad may be plugged in while playing.\n"
           "Keys and pad buttons can be changed in the [keys] and [pad] sections of settings.ini.\n"
           "\n"
           "Settings (window or full screen as last switched) are kept in\n"
           "$XDG_CONFIG_HOME/talverines/settings.ini (~/.config/talverines/settings.ini); every run is\n"
           "recorded to $XDG_DATA_HOME/talverines/runs/ (~/.local/share/talverines/runs/; the last 50\n"
           "and every run in the hall of fame are kept), the hall of fame is scores.txt beside it. A\n"
           "game enters the hall of fame only once its recording re-verifies, in a process of its own\n"
           "that goes on after the game is quit. Delete the folders to start afresh.\n"
           "talverines-sim --replay FILE checks a recorded game tick by tick without a window; it and\n"
           "--replay exit with 3 when a recording of another version parts from this one.\n";
}

std::string VersionText() { return ProgramName() + "\n"; }
