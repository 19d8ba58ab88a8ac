// What a message shows of text from outside: readable text as it is, everything a terminal would
// act on or that hides what was there escaped byte by byte, a runaway value cut.
#include <gtest/gtest.h>

#include <string>

#include "session/printable.hpp"

namespace {

TEST(Printable, ShowsTextAndEscapesWhatATerminalWouldActOn) {
    struct Case {
        const char* what;
        // A std::string, not a pointer, because the C0 case holds a zero byte: its explicit length
        // of 9 keeps that byte and the DEL after it.
        std::string in;
        std::string shown;
    };
    // An escaped byte becomes \x and two lowercase hex digits. The split literals matter: a hex
    // escape in C++ takes every hex digit that follows, so \x9b joined to 31m would be read as one
    // oversized value.
    const Case cases[] = {
        {"plain ASCII", "game 1.rec", "game 1.rec"},
        {"a backslash, so an escape cannot be faked", "a\\x1b", "a\\\\x1b"},
        {"Cyrillic, well-formed", "ПАУЗА.rec", "ПАУЗА.rec"},
        {"a four-byte character", "\xf0\x9f\x9a\x80", "\xf0\x9f\x9a\x80"},
        {"C0 controls and DEL", std::string("\x1b[2J\t\n\r\0\x7f", 9), "\\x1b[2J\\x09\\x0a\\x0d\\x00\\x7f"},
        {"C1 CSI in UTF-8 (U+009B)",
         "a\xc2\x9b"
         "31m",
         "a\\xc2\\x9b31m"},
        {"a lone C1 byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"a right-to-left override", "exe.\xe2\x80\xaetxt", "exe.\\xe2\\x80\\xaetxt"},
        {"a line separator", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a character cut short", "ab\xd0", "ab\\xd0"},
        {"a lead byte without its follower", "\xd0z", "\\xd0z"},
        {"Latin-1, not UTF-8", "caf\xe9", "caf\\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Printable(c.in), c.shown);
    }
}

TEST(Printable, CutsARunawayValueByCharacters) {
    // The dots come on top of the kept characters, and only when something was dropped.
    EXPECT_EQ(Printable(std::string(100000, 'a')), std::string(kShownCharacters, 'a') + "...");
    EXPECT_EQ(Printable(std::string(kShownCharacters, 'a')), std::string(kShownCharacters, 'a')) << "nothing cut";
    // These letters take two bytes each, so a limit of 3 keeps 6 of the 10 bytes.
    EXPECT_EQ(Printable("ПАУЗА", 3), "ПАУ...") << "a character is never split";
    // The limit counts characters of the input, not of the output: two escapes fill 8 columns
    // under a limit of 2.
    EXPECT_EQ(Printable("\x1b\x1b\x1b", 2), "\\x1b\\x1b...") << "an escaped byte counts as one";
}

}  // namespace
