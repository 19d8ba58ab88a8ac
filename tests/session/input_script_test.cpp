/*
 * Checks a parser that turns lines of FROM TO NAME [NAME ...] into the set of inputs held at each
 * tick: which ticks a line covers, what a malformed line reports and how long a line may be. Each
 * test hands its text straight to Parse, and the second argument only serves as the name put
 * before the line number in errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/input_script.hpp"

namespace {

TEST(InputScript, StatesHoldInTheirTicksAndOverlappingLinesAdd) {
    const InputScript script = InputScript::Parse(
        "# comment\n"
        "\n"
        "1 3 InputButton5\n"
        "3 4 InputUp InputButton32\n",
        "s.txt");
    EXPECT_TRUE(script.StatesAt(0).Empty());
    EXPECT_TRUE(script.StatesAt(1).Contains(InputButton5));
    EXPECT_FALSE(script.StatesAt(2).Contains(InputUp));
    // Both ends of a range count, so tick 3 lies in 1..3 and in 3..4 and holds the union of the
    // two lines.
    const TDXInputStates third = script.StatesAt(3);
    EXPECT_TRUE(third.Contains(InputButton5) && third.Contains(InputUp) && third.Contains(InputButton32));
    EXPECT_FALSE(script.StatesAt(4).Contains(InputButton5));
    EXPECT_TRUE(script.StatesAt(5).Empty());
}

TEST(InputScript, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"unknown name", "1 2 InputFire\n", "s.txt:1: unknown input state 'InputFire'"},
        {"button past 32", "1 2 InputButton33\n", "s.txt:1: unknown input state 'InputButton33'"},
        {"button 0", "1 2 InputButton0\n", "s.txt:1: unknown input state 'InputButton0'"},
        {"no name", "# x\n1 2\n", "s.txt:2: expected FROM TO NAME [NAME ...]"},
        {"tick not a number", "1 x InputUp\n", "s.txt:1: TO is not a tick number: 'x'"},
        {"tick 0", "0 2 InputUp\n", "s.txt:1: FROM is not a tick number: '0'"},
        {"negative tick", "-1 2 InputUp\n", "s.txt:1: FROM is not a tick number: '-1'"},
        {"backwards", "5 2 InputUp\n", "s.txt:1: TO 2 lies before FROM 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            InputScript::Parse(c.text, "s.txt");
            // Reached only if Parse returns without throwing; without it such a case would pass
            // silently.
            ADD_FAILURE() << "no error";
        } catch (const InputScriptError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(InputScript, LinesUpToTheLimitAreRead) {
    // blanks pad the line to exactly the limit; one byte more is refused
    const std::string line = "1 2 InputUp";
    // The text is 11 bytes, so the padding is the limit minus 11; the newline is not counted.
    const std::string atLimit = line + std::string(InputScript::kMaxLineBytes - line.size(), ' ');
    EXPECT_TRUE(InputScript::Parse(atLimit + "\n", "s.txt").StatesAt(2).Contains(InputUp));
    EXPECT_THROW(InputScript::Parse(atLimit + " \n", "s.txt"), InputScriptError);
}

}  // namespace
