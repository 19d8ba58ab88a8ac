// The device-free half of DXDraw1: who hears about the display's life and in which order, when it
// counts as ready, and which screen mode it takes.
#include "platform/display.hpp"

#include <algorithm>

namespace {
// Keeps a list of clients with their handlers and takes one display through set-up, loss, restore
// and release, telling the handlers at each stage. The device work sits in virtual methods of the
// derived displays; the code here decides when they run and what is announced around them.
// m_initialized tells whether the set-up went through, m_busy makes IsReady answer false during a
// step, and m_setUpTried lets Initialize work once. The mode choice at the end uses none of this
// state.
constexpr int kWantedWidthPx = 800;
constexpr int kWantedHeightPx = 600;
constexpr int kWantedBitCount = 16;

// Clears a flag when a set-up, release or restore ends, thrown out of or not.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
};
}  // namespace

TDXDraw::TDXDraw() = default;

// The derived part is already gone here, so a handler told BeingDestroyed must not call Canvas or
// other pure virtuals. For the same reason Finalize belongs in the derived destructor.
TDXDraw::~TDXDraw() { NotifyEventList(TDXDrawNotifyType::BeingDestroyed); }

void TDXDraw::RegisterNotifyEvent(const void* client, TDXDrawNotifyEvent handler) {
    auto it = std::find_if(
        m_handlers.begin(), m_handlers.end(), [client](const Registration& r) { return r.client == client; });
    if (it != m_handlers.end()) {
        it->handler = handler;
    } else {
        m_handlers.push_back({client, handler});
    }
    // Calls the parameter, not the list's copy, so the handler stays valid even if it registers
    // others and the vector grows.
    handler(*this, TDXDrawNotifyType::SurfaceSizeSet);
    if (m_initialized) {
        handler(*this, TDXDrawNotifyType::Initialized);
        handler(*this, TDXDrawNotifyType::SurfaceInitialized);
        handler(*this, TDXDrawNotifyType::Restored);
    }
}

void TDXDraw::UnRegisterNotifyEvent(const void* client) {
    auto it = std::find_if(
        m_handlers.begin(), m_handlers.end(), [client](const Registration& r) { return r.client == client; });
    if (it == m_handlers.end()) return;
    // Taken out before the erase, so the client is already off the list when its handler runs.
    TDXDrawNotifyEvent handler = std::move(it->handler);
    m_handlers.erase(it);
    if (m_initialized) {
        handler(*this, TDXDrawNotifyType::SurfaceFinalizing);
        handler(*this, TDXDrawNotifyType::Finalizing);
    }
}

void TDXDraw::NotifyEventList(TDXDrawNotifyType type) {
    // A handler may register or remove handlers while it is told: work from a snapshot and skip
    // anyone removed meanwhile.
    const std::vector<Registration> snapshot = m_handlers;
    // Clients registered as A, B, C are told in the order C, B, A; one added during the walk waits
    // for the next notification.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const void* client = it->client;
        const bool stillThere = std::any_of(
            m_handlers.begin(), m_handlers.end(), [client](const Registration& r) { return r.client == client; });
        if (stillThere) it->handler(*this, type);
    }
}

void TDXDraw::Initialize() {
    if (m_initialized || m_setUpTried) return;
    // Set before the work, so a throw counts as the one try; Finalize does not clear it either.
    m_setUpTried = true;
    {
        BusyScope busy(m_busy);
        NotifyEventList(TDXDrawNotifyType::Initializing);
        try {
            DoInitialize();
        } catch (...) {
            // What was built on the surface goes before the surface itself, as in Finalize.
            DoFinalize();
            m_surface.reset();
            throw;
        }
        if (!m_surface) {
            DoFinalize();
            throw EDirectDrawError("Surface cannot be made");
        }
        m_width = m_surface->Width();
        m_height = m_surface->Height();
        m_initialized = true;
    }
    // Sent after the busy scope has closed, so a handler that asks IsReady can already draw.
    NotifyEventList(TDXDrawNotifyType::SurfaceSizeSet);
    NotifyEventList(TDXDrawNotifyType::Initialized);
    NotifyEventList(TDXDrawNotifyType::SurfaceInitialized);
    NotifyEventList(TDXDrawNotifyType::Restored);
}

void TDXDraw::Finalize() {
    if (!m_initialized) return;
    BusyScope busy(m_busy);
    NotifyEventList(TDXDrawNotifyType::SurfaceFinalizing);
    NotifyEventList(TDXDrawNotifyType::Finalizing);
    // Cleared only after both notifications, so the handlers still find the surface in place. A
    // second Finalize returns at the top.
    m_initialized = false;
    DoFinalize();
    m_surface.reset();
}

bool TDXDraw::IsReady() {
    if (!m_initialized || m_busy || !m_surface) return false;
    if (!SurfacesLost()) return true;
    bool usable = false;
    {
        BusyScope busy(m_busy);
        usable = RestoreSurfaces();
        if (usable) m_surface->Fill(0);
    }
    if (!usable) return false;
    NotifyEventList(TDXDrawNotifyType::Restored);
    // Asked again because the surfaces may have been lost once more while the handlers ran.
    return !SurfacesLost();
}

void TDXDraw::Flip() {
    if (IsReady()) Present();
}

int TDXDraw::SurfaceWidth() const { return m_surface ? m_surface->Width() : m_width; }

int TDXDraw::SurfaceHeight() const { return m_surface ? m_surface->Height() : m_height; }

std::optional<DisplayMode> ChooseDisplayMode(const std::vector<DisplayMode>& modes) {
    std::vector<DisplayMode> bigEnough;
    for (const DisplayMode& m : modes) {
        if (m.BitCount != kWantedBitCount) continue;  // the bit depth is never changed
        if (m.Width == kWantedWidthPx && m.Height == kWantedHeightPx) return m;
        if (m.Width >= kWantedWidthPx && m.Height >= kWantedHeightPx) bigEnough.push_back(m);
    }
    if (bigEnough.empty()) return std::nullopt;
    const auto smaller = [](const DisplayMode& a, const DisplayMode& b) {
        return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
    };
    // Ordered by width, then height, so the first 4:3 mode found is the smallest. With 1024x600
    // and 1024x768 offered, the second wins: 1024 * 600 and 768 * 800 are both 614400.
    std::sort(bigEnough.begin(), bigEnough.end(), smaller);
    for (const DisplayMode& m : bigEnough) {
        // the fixed ratio: exactly 800:600, compared without division
        if (static_cast<long long>(m.Width) * kWantedHeightPx == static_cast<long long>(m.Height) * kWantedWidthPx) {
            return m;
        }
    }
    return bigEnough.front();
}

std::string DisplayModeErrorText() {
    return "Display mode cannot be changed (" + std::to_string(kWantedWidthPx) + "x" + std::to_string(kWantedHeightPx) +
           " " + std::to_string(kWantedBitCount) + "bit)";
}
