// Key arrivals from a thread with its own X connection; frame timings from the display's
// AfterPresent. Everything is kept in memory and printed at exit, so the game's frames pay no I/O.
// Times are CLOCK_MONOTONIC nanoseconds, the clock a measuring script reads too.
#include "tools/latency/latency_probe.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl_app.hpp"

namespace {

std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Frame {
    std::int64_t WorkStart, Ready, PresentStart, PresentEnd;  // monotonic ns
    bool KeySeen = false;
};

}  // namespace

// Two threads meet here. The watcher thread appends to Presses under PressLock, while Frames and
// KeySeen are used by the present callback and the wrapped tick without a lock, so those two must
// run on one thread.
struct LatencyProbe::Impl {
    std::function<bool()> KeySeen;
    std::vector<Frame> Frames;
    std::mutex PressLock;
    std::vector<std::pair<std::int64_t, int>> Presses;  // arrival and X key code of each raw key press
    std::atomic<bool> Stop{false};
    std::thread Watcher;
    bool WatcherReady = false;

    // Runs on the watcher thread until Stop is set, and owns the connection from then on: it
    // closes x itself on the way out.
    void Watch(Display* x, int opcode) {
        const int fd = ConnectionNumber(x);
        while (!Stop.load()) {
            pollfd p{fd, POLLIN, 0};
            // XPending comes first because Xlib may already have read events into its own queue,
            // where poll on the socket would not see them. The 50 ms timeout bounds how long an
            // idle watcher takes to notice Stop.
            if (XPending(x) == 0 && poll(&p, 1, 50) <= 0) continue;
            // Taken once, before the queue is drained, so presses handled in the same batch share
            // one arrival time and the draining adds no delay to it.
            const std::int64_t arrived = MonotonicNs();
            while (XPending(x) > 0) {
                XEvent ev;
                XNextEvent(x, &ev);
                XGenericEventCookie* cookie = &ev.xcookie;
                // XGetEventData is tried last, so a skipped event holds no data; once it succeeds,
                // XFreeEventData below must follow.
                if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(x, cookie)) continue;
                if (cookie->evtype == XI_RawKeyPress) {
                    const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                    std::lock_guard<std::mutex> lock(PressLock);
                    Presses.emplace_back(arrived, raw->detail);
                }
                XFreeEventData(x, cookie);
            }
        }
        XCloseDisplay(x);
    }
};

LatencyProbe::LatencyProbe(platform::SdlApplication& app, std::function<bool()> keySeen)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->KeySeen = std::move(keySeen);
    // Room for 65536 frames, about 18 minutes at 60 a second, before push_back has to reallocate
    // in the middle of a measurement.
    m_impl->Frames.reserve(1 << 16);
    m_impl->Presses.reserve(1 << 12);

    Display* x = XOpenDisplay(nullptr);
    int opcode = 0, firstEvent = 0, firstError = 0, major = 2, minor = 2;
    if (!x || !XQueryExtension(x, "XInputExtension", &opcode, &firstEvent, &firstError) ||
        XIQueryVersion(x, &major, &minor) != Success) {
        std::fprintf(stderr, "latency probe: no X display with XInput2; key arrivals are not recorded\n");
        if (x) XCloseDisplay(x);
    } else {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
        XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
        // Waits until the server has processed the selection, so presses made after the
        // constructor returns are reported.
        XSync(x, False);
        m_impl->WatcherReady = true;
        m_impl->Watcher = std::thread([impl = m_impl.get(), x, opcode] { impl->Watch(x, opcode); });
    }

    const double nsPerCount = 1e9 / static_cast<double>(SDL_GetPerformanceFrequency());
    app.AfterPresent = [impl = m_impl.get(), nsPerCount](const platform::FrameTimes& t) {
        // stamped now on the monotonic clock; the earlier readings by their distance on SDL's counter
        const std::int64_t end = MonotonicNs();
        const auto before = [&](std::uint64_t at) {
            // At a 10 MHz counter nsPerCount is 100, so a reading 20000 counts before PresentEnd
            // becomes end - 2000000 ns. The difference is unsigned: a reading later than
            // PresentEnd would wrap.
            return end - static_cast<std::int64_t>(static_cast<double>(t.PresentEnd - at) * nsPerCount);
        };
        impl->Frames.push_back({before(t.WorkStart), before(t.Ready), before(t.PresentStart), end});
    };
}

LatencyProbe::~LatencyProbe() {
    m_impl->Stop.store(true);
    // Joining first lets Presses be read below without its lock, and keeps the watcher from
    // outliving the Impl it points to. Without XInput2 no thread was started, hence joinable.
    if (m_impl->Watcher.joinable()) m_impl->Watcher.join();
    std::printf("latency-probe counter-hz %llu\n", static_cast<unsigned long long>(SDL_GetPerformanceFrequency()));
    for (const auto& [at, key] : m_impl->Presses) std::printf("press %lld %d\n", static_cast<long long>(at), key);
    for (const Frame& f : m_impl->Frames) {
        std::printf("frame %lld %lld %lld %lld %d\n",
                    static_cast<long long>(f.WorkStart),
                    static_cast<long long>(f.Ready),
                    static_cast<long long>(f.PresentStart),
                    static_cast<long long>(f.PresentEnd),
                    f.KeySeen ? 1 : 0);
    }
    std::fflush(stdout);
}

std::function<void(std::int32_t)> LatencyProbe::Wrap(std::function<void(std::int32_t)> tick) {
    return [impl = m_impl.get(), tick = std::move(tick)](std::int32_t lagCount) {
        // A tick that presents nothing adds no frame, and comparing sizes keeps it from marking an
        // older one.
        const std::size_t framesBefore = impl->Frames.size();
        tick(lagCount);
        // the tick samples before it presents: the frame it presented shows what that Sample saw
        if (impl->Frames.size() > framesBefore) impl->Frames.back().KeySeen = impl->KeySeen();
    };
}
