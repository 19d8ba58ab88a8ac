// End to end under Xvfb: real X key presses sent with xdotool reach the input states through SDL's
// keyboard state and the scancode mapping, and only while the game's window has the focus.
// Exits 0 when every check holds, 1 naming the failed one, 77 when there is no X display.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/input.hpp"
#include "platform/sdl_input.hpp"

namespace {

// Pumps events and samples until the states are as expected, or gives up after a while (a stuck
// key path fails; nothing here judges speed).
bool SampleUntil(TDXInput& input, const std::vector<int>& expected) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<int> held;
    while (std::chrono::steady_clock::now() < giveUp) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        input.Sample();
        held.clear();
        for (int s = 0; s < kInputStateCount; ++s)
            if (input.InputStates.Contains(static_cast<TDXInputState>(s))) held.push_back(s);
        if (held == expected) return true;
        SDL_Delay(10);
    }
    std::fprintf(stderr, "held:");
    for (int s : held) std::fprintf(stderr, " %d", s);
    std::fprintf(stderr, "\n");
    return false;
}

bool Xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }

struct Step {
    const char* what;
    const char* xdotool;
    std::vector<int> expected;
};

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) return 77;
    SDL_setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* game = SDL_CreateWindow("game", 0, 0, 200, 150, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    if (!game) return 1;
    auto devices = platform::OpenSdlInput(game);
    TDXInput input(*devices);
    int failures = 0;
    const Step steps[] = {
        {"nothing held", "keyup Up", {}},
        {"Up arrow held: states 4 and 13", "keydown Up", {InputButton1, InputButton10}},
        {"Up and Space held", "keydown space", {InputButton1, InputButton5, InputButton10}},
        {"both released", "keyup Up keyup space", {}},
        {"keypad 4 is not the Left arrow", "keydown KP_Left", {InputButton7}},
        {"keypad released, Left arrow", "keyup KP_Left keydown Left", {InputButton3}},
        {"hidden keys G O D M and F9",
         "keyup Left keydown g keydown o keydown d keydown m keydown F9",
         {InputUp, InputDown, InputLeft, InputRight, InputButton6}},
        {"all released", "keyup g keyup o keyup d keyup m keyup F9", {}},
    };
    for (const Step& step : steps) {
        if (!Xdotool(step.xdotool) || !SampleUntil(input, step.expected)) {
            std::fprintf(stderr, "FAILED: %s\n", step.what);
            ++failures;
        }
    }
    // Another window takes the focus: a held key counts for nothing until the game has it back.
    SDL_Window* other = SDL_CreateWindow("other", 300, 0, 200, 150, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
    SDL_SetWindowInputFocus(game);  // without a window manager the new window took it on showing
    Xdotool("keydown Right");
    if (!SampleUntil(input, {InputButton4})) {
        std::fprintf(stderr, "FAILED: Right arrow before the focus moves\n");
        ++failures;
    }
    SDL_SetWindowInputFocus(other);
    if (!SampleUntil(input, {})) {
        std::fprintf(stderr, "FAILED: nothing while another window has the focus\n");
        ++failures;
    }
    SDL_SetWindowInputFocus(game);
    if (!SampleUntil(input, {InputButton4})) {
        std::fprintf(stderr, "FAILED: the held key counts again when the focus returns\n");
        ++failures;
    }
    Xdotool("keyup Right");
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(game);
    SDL_Quit();
    return failures == 0 ? 0 : 1;
}
