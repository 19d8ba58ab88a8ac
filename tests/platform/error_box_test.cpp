// The error box's full-stop rule.
#include <gtest/gtest.h>

#include "platform/sdl_error_box.hpp"

namespace {

TEST(WithFullStop, AddedOnlyAfterCharactersAboveTheFullStop) {
    struct Case {
        const char* what;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"ends in a letter", "Surface cannot be made", "Surface cannot be made."},
        {"ends in a digit", "List index out of bounds (5", "List index out of bounds (5."},
        {"ends in a full stop already", "Wave is invalid.", "Wave is invalid."},
        {"ends in a closing parenthesis (below '.')",
         "Display mode cannot be changed (800x600 16bit)",
         "Display mode cannot be changed (800x600 16bit)"},
        {"ends in an exclamation mark (below '.')", "Stop!", "Stop!"},
        {"ends in a comma (below '.')", "a,", "a,"},
        {"ends in a slash (above '.')", "a/", "a/."},
        {"ends in a space", "a ", "a "},
        {"ends in a Cyrillic letter", "Ошибка", "Ошибка."},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::WithFullStop(c.message), c.expected);
    }
}

}  // namespace
