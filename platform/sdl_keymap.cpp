// SDL scancodes to Windows virtual-key codes: letters as their capitals, digits, function keys,
// arrows, the editing block, the keypad (told from the arrows) and the usual punctuation.
#include "platform/sdl_keymap.hpp"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <utility>

namespace platform {
namespace {

constexpr std::pair<int, std::uint8_t> kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, 0x0D},       {SDL_SCANCODE_ESCAPE, 0x1B},      {SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, 0x09},          {SDL_SCANCODE_SPACE, 0x20},       {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},    {SDL_SCANCODE_SEMICOLON, 0xBA},   {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},        {SDL_SCANCODE_COMMA, 0xBC},       {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},        {SDL_SCANCODE_CAPSLOCK, 0x14},    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},   {SDL_SCANCODE_PAUSE, 0x13},       {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, 0x24},         {SDL_SCANCODE_PAGEUP, 0x21},      {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_PAGEDOWN, 0x22},    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_LEFT, 0x25},         {SDL_SCANCODE_DOWN, 0x28},        {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},   {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},     {SDL_SCANCODE_KP_PLUS, 0x6B},     {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},    {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_LCTRL, 0xA2},        {SDL_SCANCODE_LSHIFT, 0xA0},      {SDL_SCANCODE_LALT, 0xA4},
    {SDL_SCANCODE_LGUI, 0x5B},         {SDL_SCANCODE_RCTRL, 0xA3},       {SDL_SCANCODE_RSHIFT, 0xA1},
    {SDL_SCANCODE_RALT, 0xA5},         {SDL_SCANCODE_RGUI, 0x5C},
};

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> MakeTable() {
    std::array<std::uint8_t, SDL_NUM_SCANCODES> table{};
    for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
    for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
    table[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(0x70 + i);   // F1..F12
    for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = static_cast<std::uint8_t>(0x7C + i);  // F13..F24
    for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(0x61 + i);  // keypad 1..9
    for (const auto& [scancode, code] : kNamedKeys) table[static_cast<std::size_t>(scancode)] = code;
    return table;
}

constexpr std::array<std::uint8_t, SDL_NUM_SCANCODES> kTable = MakeTable();

}  // namespace

std::uint8_t VirtualKeyOfScancode(int scancode) {
    if (scancode < 0 || scancode >= static_cast<int>(kTable.size())) return 0;
    return kTable[static_cast<std::size_t>(scancode)];
}

std::uint8_t VirtualKeyOfKey(int scancode, std::int32_t keycode) {
    if (keycode >= 'a' && keycode <= 'z') return static_cast<std::uint8_t>(keycode - 'a' + 'A');
    const bool letterKey = scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
    if (letterKey) {
        // AZERTY's M place types ',': Windows names it by what it types, as it does the letters
        constexpr std::pair<char, int> kPunctuation[] = {
            {',', SDL_SCANCODE_COMMA},      {'.', SDL_SCANCODE_PERIOD},       {';', SDL_SCANCODE_SEMICOLON},
            {'/', SDL_SCANCODE_SLASH},      {'\'', SDL_SCANCODE_APOSTROPHE},  {'[', SDL_SCANCODE_LEFTBRACKET},
            {']', SDL_SCANCODE_RIGHTBRACKET}, {'-', SDL_SCANCODE_MINUS},      {'=', SDL_SCANCODE_EQUALS},
        };
        for (const auto& [typed, place] : kPunctuation)
            if (keycode == typed) return VirtualKeyOfScancode(place);
    }
    return VirtualKeyOfScancode(scancode);
}

}  // namespace platform
