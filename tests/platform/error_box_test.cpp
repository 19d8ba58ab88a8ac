// The error box's full-stop rule.
#include <gtest/gtest.h>

#include "platform/sdl_error_box.hpp"

namespace {

// The last byte is compared with '.' (0x2E): ')' 0x29, '!' 0x21, ',' 0x2C and the space 0x20 lie
// below it, '/' 0x2F, digits and letters above. The Cyrillic letter ends in a UTF-8 byte over
// 0x7F, which counts as above only if bytes are compared as unsigned.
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

TEST(BrokenIntoLines, NoLineOfTheBoxIsLongerThanTheLimit) {
    struct Case {
        const char* what;
        std::string message;
        std::string expected;
    };
    const Case cases[] = {
        {"short: as it is", "Wave bad.", "Wave bad."},
        {"broken at the last space that fits", "aaaa bbbb cccc", "aaaa bbbb\ncccc"},
        {"a space exactly at the limit", "aaaaaaaaaa bb", "aaaaaaaaaa\nbb"},
        {"a word longer than a line is cut", "aaaaaaaaaaaaaaa", "aaaaaaaaaa\naaaaa"},
        {"its own line breaks start afresh", "aaaaaaa\nbbbbbbb cc", "aaaaaaa\nbbbbbbb cc"},
        {"UTF-8 characters count once and stay whole", "ошибка ошибка", "ошибка\nошибка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a limit of 10, "aaaa bbbb cccc" breaks at its second space, which the line break
        // replaces. A space right after ten characters still ends a full line. The Russian word
        // has 6 letters but 12 bytes, so counting bytes would cut it in two.
        EXPECT_EQ(platform::BrokenIntoLines(c.message, 10), c.expected);
    }
    // a real message: a path and errno text; every line within the default limit
    const std::string path(150, 'x');
    const std::string lines = platform::BrokenIntoLines("/home/" + path + "/runs/a.rec: cannot be written: No space left on device");
    std::size_t start = 0;
    // Walks the lines one by one; npos marks the last, which runs to the end of the text. The
    // message is plain ASCII, so byte lengths equal character counts.
    for (std::size_t end = lines.find('\n'); ; end = lines.find('\n', start)) {
        EXPECT_LE((end == std::string::npos ? lines.size() : end) - start, platform::kBoxLineCharacters);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace
