// Which virtual-key code each physical key (an SDL scancode) stands for.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl_keymap.hpp"

namespace {

// Checks the lookup from SDL scancodes to one-byte virtual-key codes: first single keys with their
// codes written out, then whole runs of keys computed from a base, then inputs that have no code
// and must give 0. The tests share no state and need no SDL start-up.
TEST(VirtualKeyOfScancode, EveryBoundKey) {
    struct Case {
        const char* what;
        int scancode;
        std::uint8_t key;
    };
    const Case cases[] = {
        {"G", SDL_SCANCODE_G, 'G'},
        {"O", SDL_SCANCODE_O, 'O'},
        {"D", SDL_SCANCODE_D, 'D'},
        {"M", SDL_SCANCODE_M, 'M'},
        {"Up", SDL_SCANCODE_UP, 0x26},
        {"Down", SDL_SCANCODE_DOWN, 0x28},
        {"Left", SDL_SCANCODE_LEFT, 0x25},
        {"Right", SDL_SCANCODE_RIGHT, 0x27},
        {"Space", SDL_SCANCODE_SPACE, 0x20},
        {"F9", SDL_SCANCODE_F9, 0x78},
        {"keypad 4", SDL_SCANCODE_KP_4, 0x64},
        {"keypad 5", SDL_SCANCODE_KP_5, 0x65},
        {"keypad 6", SDL_SCANCODE_KP_6, 0x66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::VirtualKeyOfScancode(c.scancode), c.key);
    }
}

TEST(VirtualKeyOfScancode, KeyFamilies) {
    // SDL numbers A to Z without gaps, as do the codes, so i = 25 must give 'Z'.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_A + i), 'A' + i);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_F1 + i), 0x70 + i);
    // SDL places keypad 0 after keypad 9, so the keypad digits cannot be walked upwards from 0
    // like the runs above.
    EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_KP_0), 0x60);
    EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_KP_9), 0x69);
    EXPECT_EQ(platform::VirtualKeyOfScancode(SDL_SCANCODE_ESCAPE), 0x1B);
}

TEST(VirtualKeyOfScancode, UnknownAndOutOfRangeGiveNoCode) {
    // SDL_NUM_SCANCODES is one past the last valid scancode, so it tests the upper edge as -1
    // tests the lower.
    for (int sc : {-1, static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_NUM_SCANCODES), 100000}) {
        SCOPED_TRACE(sc);
        EXPECT_EQ(platform::VirtualKeyOfScancode(sc), 0);
    }
}

}  // namespace
