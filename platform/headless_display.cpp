// The headless display: an 800 x 600 back buffer in memory and nothing on any screen.
#include "platform/headless_display.hpp"

#include <stdexcept>

namespace platform {

// Collects canvas calls into frames and stands in for a display whose back buffer lives in memory.
// Drawing calls gather in m_pending until Release closes the frame. The display makes its canvas
// at the first Canvas call after a set-up and drops it at the release, before the surface goes.
void RecordingCanvas::SetColor(TextColor color) {
    m_pending.push_back({.What = CanvasCall::Kind::Color, .Color = color});
}

void RecordingCanvas::SetSizePt(int points) { m_pending.push_back({.What = CanvasCall::Kind::Size, .Points = points}); }

void RecordingCanvas::TextOut(int x, int y, std::string_view utf8) {
    m_pending.push_back({.What = CanvasCall::Kind::Text, .X = x, .Y = y, .Text = std::string(utf8)});
}

void RecordingCanvas::SetHalo(TextColor color, int widthPx) {
    m_pending.push_back({.What = CanvasCall::Kind::Halo, .Color = color, .HaloPx = widthPx});
}

void RecordingCanvas::DimFrame(int keepPercent) {
    m_pending.push_back({.What = CanvasCall::Kind::Dim, .KeepPercent = keepPercent});
}

void RecordingCanvas::Release() {
    m_pending.push_back({.What = CanvasCall::Kind::Release});
    m_lastFrame = std::move(m_pending);
    // A moved-from vector has no promised content, so it is emptied explicitly for the next frame.
    m_pending.clear();
}

HeadlessDisplay::HeadlessDisplay(CanvasMaker canvasMaker) : m_canvasMaker(std::move(canvasMaker)) {}

// Called here while DoFinalize still reaches this class and its canvas.
HeadlessDisplay::~HeadlessDisplay() { Finalize(); }

TextCanvas& HeadlessDisplay::Canvas() {
    if (!m_surface) throw std::runtime_error("DXDraw1: the text canvas needs a display that is set up");
    if (!m_canvas) {
        if (m_canvasMaker) {
            m_canvas = m_canvasMaker(*m_surface);
        } else {
            auto recording = std::make_unique<RecordingCanvas>();
            // Noted before ownership moves to m_canvas; DoFinalize nulls it together with the
            // canvas, so it never dangles.
            m_recording = recording.get();
            m_canvas = std::move(recording);
        }
    }
    return *m_canvas;
}

void HeadlessDisplay::DoInitialize() {
    // Thrown before a surface is made; Initialize then cleans up and passes the error on.
    if (!m_failure.empty()) throw EDirectDrawError(m_failure);
    m_surface = std::make_unique<TDirectDrawSurface>(m_width, m_height, 16);
    m_lost = false;
}

void HeadlessDisplay::DoFinalize() {
    m_recording = nullptr;
    m_canvas.reset();
}

bool HeadlessDisplay::RestoreSurfaces() {
    if (!m_restorable) return false;
    m_lost = false;
    return true;
}

}  // namespace platform
