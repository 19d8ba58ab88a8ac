// The stored key bindings, and that a physical key gives each code they hold.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "media/input.hpp"
#include "media/key_bindings.hpp"
#include "platform/sdl_keymap.hpp"

namespace {

// Checks the stored key bindings against the keys expected for each input state, fixes the byte
// layout with hand-made blocks, and makes sure that the SDL keymap can produce every stored code.
// The path is the same throughout: ReadKeyAssigns turns a flat block into rows indexed by state,
// each with three 32-bit slots, where 0 marks an empty slot. In the stored table a bound state
// uses its first slot alone.
TEST(StoredKeyAssigns, ReadsBackAsTheBindingTable) {
    const KeyAssigns assigns = ReadKeyAssigns(StoredKeyAssigns());
    struct Row {
        const char* what;
        int state;
        std::uint32_t key;
    };
    const Row rows[] = {
        {"first hidden letter", InputUp, 'G'},
        {"second hidden letter", InputDown, 'O'},
        {"third hidden letter", InputLeft, 'D'},
        {"fourth hidden letter", InputRight, 'M'},
        {"Up arrow", InputButton1, 0x26},
        {"Down arrow", InputButton2, 0x28},
        {"Left arrow", InputButton3, 0x25},
        {"Right arrow", InputButton4, 0x27},
        {"Space", InputButton5, 0x20},
        {"hidden function key F9", InputButton6, 0x78},
        {"keypad 4", InputButton7, 0x64},
        {"keypad 5", InputButton8, 0x65},
        {"keypad 6", InputButton9, 0x66},
        {"Up arrow again", InputButton10, 0x26},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(assigns[static_cast<std::size_t>(r.state)], (std::array<std::uint32_t, 3>{r.key, 0, 0}));
    }
    // The remaining rows must be empty, or an extra binding would go unnoticed.
    for (std::size_t state = InputButton11; state < kAssignRows; ++state) {
        SCOPED_TRACE(state);
        EXPECT_EQ(assigns[state], (std::array<std::uint32_t, 3>{0, 0, 0}));
    }
}

TEST(StoredKeyAssigns, HiddenKeysAreBoundToNothingElse) {
    const KeyAssigns assigns = ReadKeyAssigns(StoredKeyAssigns());
    for (int hidden : {InputUp, InputDown, InputLeft, InputRight, InputButton6}) {
        const std::uint32_t key = assigns[static_cast<std::size_t>(hidden)][0];
        for (std::size_t state = 0; state < kAssignRows; ++state) {
            if (static_cast<int>(state) == hidden) continue;
            // All three slots are compared, empty ones included, so a hidden state that had lost
            // its key would fail too: its 0 would match the empty slots elsewhere.
            for (std::uint32_t slot : assigns[state])
                EXPECT_NE(slot, key) << "state " << state << " shares key " << key;
        }
    }
}

TEST(ReadKeyAssigns, RowsInStateOrderSlotsInOrderLittleEndian) {
    std::vector<std::uint8_t> block(kAssignsBytes, 0);
    // Three slots of four bytes make a row, so row 5, slot 2 starts at byte 68. The bytes 78 56 34
    // 12 must read as 0x12345678; the opposite byte order would give 0x78563412.
    const std::size_t row5slot2 = (5 * 3 + 2) * 4;
    block[row5slot2 + 0] = 0x78;
    block[row5slot2 + 1] = 0x56;
    block[row5slot2 + 2] = 0x34;
    block[row5slot2 + 3] = 0x12;
    block[(35 * 3 + 0) * 4] = 0xFF;  // the last row's first slot
    const KeyAssigns assigns = ReadKeyAssigns(block);
    EXPECT_EQ(assigns[5][2], 0x12345678u);
    EXPECT_EQ(assigns[5][0], 0u);
    EXPECT_EQ(assigns[5][1], 0u);
    EXPECT_EQ(assigns[6][0], 0u);
    EXPECT_EQ(assigns[35][0], 0xFFu);
}

TEST(ReadKeyAssigns, WrongSizeIsAnErrorNamingTheSize) {
    // The right size is 36 rows * 3 slots * 4 bytes = 432. The sizes tried are empty, one byte
    // short, one byte over and exactly double, so a check for whole rows alone would not pass.
    for (std::size_t size : {std::size_t{0}, std::size_t{431}, std::size_t{433}, std::size_t{864}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> block(size, 0);
        try {
            ReadKeyAssigns(block);
            ADD_FAILURE() << "no error";
        } catch (const KeyAssignsError& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(size) + " bytes"), std::string::npos) << e.what();
        }
    }
}

TEST(VirtualKeyOfScancode, EveryStoredCodeHasAKey) {
    std::set<std::uint32_t> reachable;
    // Running every scancode through the keymap collects all the codes a key press can give, which
    // saves needing a reverse lookup.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) reachable.insert(platform::VirtualKeyOfScancode(sc));
    const KeyAssigns assigns = ReadKeyAssigns(StoredKeyAssigns());
    for (const auto& row : assigns)
        for (std::uint32_t code : row)
            if (code != 0) {
                EXPECT_TRUE(reachable.count(code)) << "no key gives code " << code;
            }
}

}  // namespace
