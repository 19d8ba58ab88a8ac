// The latency probe, preloaded into any build of the game (LD_PRELOAD), so that an older revision
// is measured by the very same probe as the current one, with no measuring code of its own. It stands
// in front of two SDL calls every revision makes: SDL_GetKeyboardState, which the game's Sample
// reads once a tick, and SDL_RenderPresent. Key arrivals come from a thread with its own X connection
// (XInput2 raw events reach every client that asks), stamped when the server sends them. Everything
// is kept in memory and written at exit to the file named by TALV_PRESENT_PROBE_OUT.
// Times are CLOCK_MONOTONIC nanoseconds, the clock a measuring script reads too.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Frame {
    std::int64_t Sample;        // the latest keyboard reading before the present; 0 when none
    std::int64_t PresentStart;  // the present was called
    std::int64_t PresentEnd;    // and returned
    bool KeySeen;               // that reading held the watched key
};

struct Probe {
    std::vector<Frame> Frames;
    std::int64_t LastSample = 0;
    bool LastSeen = false;
    std::mutex PressLock;
    std::vector<std::int64_t> Presses;  // arrivals of the watched key
    std::atomic<bool> Stop{false};
    std::thread Watcher;
    bool Started = false;

    Probe() {
        Frames.reserve(1 << 16);
        Presses.reserve(1 << 12);
    }

    void StartWatching() {
        Started = true;
        Display* x = XOpenDisplay(nullptr);
        int opcode = 0, firstEvent = 0, firstError = 0, major = 2, minor = 2;
        if (!x || !XQueryExtension(x, "XInputExtension", &opcode, &firstEvent, &firstError) ||
            XIQueryVersion(x, &major, &minor) != Success) {
            std::fprintf(stderr, "present probe: no X display with XInput2; key arrivals are not recorded\n");
            if (x) XCloseDisplay(x);
            return;
        }
        const int watched = XKeysymToKeycode(x, XK_KP_Begin);
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
        XSync(x, False);
        Watcher = std::thread([this, x, opcode, watched] { Watch(x, opcode, watched); });
    }

    void Watch(Display* x, int opcode, int watched) {
        const int fd = ConnectionNumber(x);
        while (!Stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (XPending(x) == 0 && poll(&p, 1, 50) <= 0) continue;
            const std::int64_t arrived = MonotonicNs();
            while (XPending(x) > 0) {
                XEvent ev;
                XNextEvent(x, &ev);
                XGenericEventCookie* cookie = &ev.xcookie;
                if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(x, cookie)) continue;
                if (cookie->evtype == XI_RawKeyPress &&
                    static_cast<const XIRawEvent*>(cookie->data)->detail == watched) {
                    std::lock_guard<std::mutex> lock(PressLock);
                    Presses.push_back(arrived);
                }
                XFreeEventData(x, cookie);
            }
        }
        XCloseDisplay(x);
    }

    ~Probe() {
        Stop.store(true);
        if (Watcher.joinable()) Watcher.join();
        const char* path = std::getenv("TALV_PRESENT_PROBE_OUT");
        std::FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out) return;
        for (std::int64_t at : Presses) std::fprintf(out, "press %lld\n", static_cast<long long>(at));
        for (const Frame& f : Frames) {
            std::fprintf(out,
                         "frame %lld %lld %lld %d\n",
                         static_cast<long long>(f.Sample),
                         static_cast<long long>(f.PresentStart),
                         static_cast<long long>(f.PresentEnd),
                         f.KeySeen ? 1 : 0);
        }
        std::fclose(out);
    }
};

Probe& TheProbe() {
    static Probe probe;
    return probe;
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

const Uint8* SDL_GetKeyboardState(int* numkeys) {
    static const auto real = Real<const Uint8* (*)(int*)>("SDL_GetKeyboardState");
    int count = 0;
    const Uint8* state = real(&count);
    if (numkeys) *numkeys = count;
    Probe& probe = TheProbe();
    probe.LastSample = MonotonicNs();
    probe.LastSeen = state && count > SDL_SCANCODE_KP_5 && state[SDL_SCANCODE_KP_5] != 0;
    return state;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    Probe& probe = TheProbe();
    if (!probe.Started) probe.StartWatching();  // the window is up by the first present
    const std::int64_t start = MonotonicNs();
    real(renderer);
    probe.Frames.push_back({probe.LastSample, start, MonotonicNs(), probe.LastSeen});
}
}
