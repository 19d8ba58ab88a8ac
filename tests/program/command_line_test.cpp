// The game's command line: what each accepted line asks for, and a clear one-line complaint
// for every line that must open no window.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "program/command_line.hpp"

namespace {

// Feeds word lists to ParseCommandLine as main would and checks both ways out: a filled
// CommandLine for a good line, a thrown CommandLineError for a bad one. Parse builds the argument
// array, and Complaint turns the exception into its text so that refusals can sit in a table
// beside the exact wording expected. Help and version have a test of their own, where their place
// on the line decides the result.
CommandLine Parse(std::initializer_list<const char*> args) {
    // The first word stands for the program's name, as in main. Unlike main's array this one has
    // no closing null pointer, so the parser has to stop at the count.
    std::vector<const char*> argv{"talverines"};
    argv.insert(argv.end(), args);
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Complaint(std::initializer_list<const char*> args) {
    try {
        Parse(args);
    } catch (const CommandLineError& e) {
        return e.what();
    }
    // Reached when nothing was thrown; this text differs from every complaint expected below, so a
    // line wrongly let through shows up as a mismatch.
    return "(accepted)";
}

TEST(CommandLine, AcceptedLines) {
    struct Case {
        const char* what;
        // The list does not own the array of words. That array lasts as long as the table because
        // the table is brace-initialised in place; a Case copied out of this scope would be left
        // pointing at nothing.
        std::initializer_list<const char*> args;
        platform::ScreenMode mode;
        // An optional keeps "no seed given" apart from seed 0.
        std::optional<std::uint32_t> seed;
        std::string record, replay;
    };
    const Case cases[] = {
        {"nothing: full screen, the clock's seed", {}, platform::ScreenMode::FullScreen, {}, "", ""},
        {"a window", {"--window"}, platform::ScreenMode::Window, {}, "", ""},
        {"full screen asked for", {"--fullscreen"}, platform::ScreenMode::FullScreen, {}, "", ""},
        {"seed as a separate word", {"--seed", "42"}, platform::ScreenMode::FullScreen, 42u, "", ""},
        {"seed after =", {"--seed=4294967295"}, platform::ScreenMode::FullScreen, 4294967295u, "", ""},
        {"seed 0 is a seed", {"--seed", "0"}, platform::ScreenMode::FullScreen, 0u, "", ""},
        {"an abbreviation", {"--se", "7", "--wi"}, platform::ScreenMode::Window, 7u, "", ""},
        {"record with a window",
         {"--window", "--record", "game.txt"},
         platform::ScreenMode::Window,
         {},
         "game.txt",
         ""},
        {"replay", {"--replay=old.txt"}, platform::ScreenMode::FullScreen, {}, "", "old.txt"},
        {"-- ends the options", {"--seed", "3", "--"}, platform::ScreenMode::FullScreen, 3u, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.Mode, c.mode);
        EXPECT_EQ(line.Seed, c.seed);
        EXPECT_EQ(line.RecordFile, c.record);
        EXPECT_EQ(line.ReplayFile, c.replay);
        EXPECT_FALSE(line.Help || line.Version);
    }
}

TEST(CommandLine, HelpAndVersionActWhereTheyStand) {
    EXPECT_TRUE(Parse({"--help"}).Help);
    EXPECT_TRUE(Parse({"--version"}).Version);
    EXPECT_TRUE(Parse({"--window", "--help", "--no-such"}).Help) << "what follows --help is not read";
    EXPECT_EQ(Complaint({"--no-such", "--help"}), "unknown option '--no-such'") << "what comes before is";
    EXPECT_NE(UsageText().find("--record FILE"), std::string::npos);
    for (const char* pad : {"D-pad", "left stick", "south button", "right trigger", "Start pauses", "Back"})
        EXPECT_NE(UsageText().find(pad), std::string::npos) << "the pad's controls: " << pad;
    EXPECT_EQ(Parse({"--replay", "run.rec", "--until", "600"}).Until, 600);
    // rfind with position 0 can match at the very start alone, so the result 0 means "begins
    // with".
    EXPECT_EQ(VersionText().rfind("talverines ", 0), 0u);
}

TEST(CommandLine, BadLinesNameTheProblem) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> args;
        std::string complaint;
    };
    // Digits beyond 4294967295 are called too large, while a sign, trailing letters or nothing at
    // all make the value no whole number. --re fits both --record and --replay and is refused,
    // where --se in the accepted lines is taken as --seed. After -- even --window is a plain
    // argument, and the game takes none.
    const Case cases[] = {
        {"unknown option", {"--colour"}, "unknown option '--colour'"},
        {"a short option", {"-w"}, "unknown option '-w'"},
        {"ambiguous abbreviation", {"--re", "x"}, "ambiguous option '--re'"},
        {"seed without a value", {"--seed"}, "option '--seed' needs a value"},
        {"seed not a number", {"--seed", "x"}, "--seed: 'x' is not a whole number from 0 to 4294967295"},
        {"seed too large", {"--seed", "99999999999"}, "--seed: '99999999999' is larger than 4294967295"},
        {"negative seed", {"--seed=-1"}, "--seed: '-1' is not a whole number from 0 to 4294967295"},
        {"seed with trailing text", {"--seed", "12abc"}, "--seed: '12abc' is not a whole number from 0 to 4294967295"},
        {"empty seed", {"--seed="}, "--seed: '' is not a whole number from 0 to 4294967295"},
        {"a value for a switch", {"--window=yes"}, "option '--window' takes no value"},
        {"window and full screen", {"--window", "--fullscreen"}, "--window and --fullscreen exclude each other"},
        {"record and replay", {"--record", "a", "--replay", "b"}, "--record and --replay exclude each other"},
        {"seed and replay",
         {"--replay", "b", "--seed", "1"},
         "--seed and --replay exclude each other (a recording carries its seed)"},
        {"an option twice", {"--seed", "1", "--seed", "2"}, "--seed is given twice"},
        {"empty record file", {"--record="}, "--record needs a file name"},
        {"until without a replay", {"--until", "600"}, "--until goes with --replay"},
        {"until not a tick", {"--replay", "b", "--until", "0"}, "--until: '0' is not a tick from 1 to 4294967295"},
        {"a stray argument", {"--window", "level2"}, "unexpected argument 'level2'"},
        {"a stray argument after --", {"--", "--window"}, "unexpected argument '--window'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Complaint(c.args), c.complaint);
    }
}

}  // namespace
