// The error box on SDL's message box. On X, SDL shows it from a child process and blocks the
// calling thread until that process ends; so the box is shown from a helper thread while this
// one goes on reading the game's events. Without a window manager the keyboard stays with the
// game's window, so Return and Escape arrive here; they, and a quit request, end the box's process.
#include "platform/sdl_error_box.hpp"

#include <SDL.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr Uint32 kBoxPollMs = 10;             // how often the box's process is looked for and watched
constexpr Uint32 kBoxAppearsWithinMs = 3000;  // SDL forks at once; after this the box runs in-thread or not at all

pid_t CurrentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The process a thread has forked, 0 while it has none.
pid_t ChildOfThread(pid_t tid) {
    std::ifstream children("/proc/self/task/" + std::to_string(tid) + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
}

// Whether a child has ended, without reaping it: SDL waits for it in the helper thread.
bool ChildEnded(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;  // reaped
    return info.si_pid == pid;
}

bool DismissesTheBox(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE;
}

}  // namespace

std::string WithFullStop(std::string message) {
    // compared as unsigned bytes, so any letter of a UTF-8 text (first byte 0x80 or above) counts
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message += '.';
    }
    return message;
}

std::string BrokenIntoLines(const std::string& message, std::size_t most) {
    const auto isLead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::string out;
    std::size_t characters = 0, lastSpace = std::string::npos, charactersAfterSpace = 0;
    for (char c : message) {
        if (c == '\n') {
            out += c;
            characters = 0, lastSpace = std::string::npos;
            continue;
        }
        if (isLead(c)) {
            if (characters == most) {
                if (c == ' ') {  // a space where the line is full is the break itself
                    out += '\n';
                    characters = 0, lastSpace = std::string::npos;
                    continue;
                }
                if (lastSpace != std::string::npos) {  // the words after the last space go on the next line
                    out[lastSpace] = '\n';
                    characters = charactersAfterSpace;
                } else {
                    out += '\n';
                    characters = 0;
                }
                lastSpace = std::string::npos;
            }
            ++characters, ++charactersAfterSpace;
            if (c == ' ' && characters > 1) lastSpace = out.size(), charactersAfterSpace = 0;
        }
        out += c;
    }
    return out;
}

void ShowErrorBox(const std::string& message, SDL_Window* parent) {
    const std::string text = WithFullStop(message);
    const std::string lines = BrokenIntoLines(text);
    SDL_MessageBoxButtonData ok{};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.buttonid = 0;
    ok.text = "OK";
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = parent;  // kept above the full-screen window, not lost beneath it
    box.title = kApplicationTitle;
    box.message = lines.c_str();
    box.numbuttons = 1;
    box.buttons = &ok;

    std::atomic<pid_t> helperTid{0};
    std::atomic<bool> done{false};
    int shown = -1;
    std::thread helper([&] {
        helperTid = CurrentThreadId();
        int button = -1;
        shown = SDL_ShowMessageBox(&box, &button);
        SDL_TLSCleanup();  // SDL's per-thread error text; a thread SDL did not make must free it itself
        done = true;
    });

    // Events are read only while the box's process is up: before and after it, SDL's message box
    // code touches the keyboard and cursor state from the helper thread.
    pid_t boxProcess = 0;
    for (Uint32 waited = 0; !done && boxProcess == 0 && waited < kBoxAppearsWithinMs; waited += kBoxPollMs) {
        if (helperTid != 0) boxProcess = ChildOfThread(helperTid);
        if (boxProcess == 0) SDL_Delay(kBoxPollMs);
    }
    bool dismissed = false, quit = false;
    std::vector<SDL_Event> later;  // window events are the loop's once the box is gone; keys were the box's
    while (boxProcess != 0 && !dismissed && !ChildEnded(boxProcess)) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(kBoxPollMs))) continue;
        quit = e.type == SDL_QUIT;
        dismissed = quit || DismissesTheBox(e);
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
            later.push_back(e);
    }
    // the box's process keeps SDL's handlers for SIGTERM and SIGINT, which only queue a quit there
    if (dismissed) kill(boxProcess, SIGKILL);
    helper.join();
    for (SDL_Event& e : later) SDL_PushEvent(&e);
    if (quit) {
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
    }
    if (shown != 0 && !dismissed) std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
}

}  // namespace platform
