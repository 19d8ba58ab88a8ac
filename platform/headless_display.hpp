// The display's headless twin for tests and the simulator: ready as soon as it is set up,
// presents nothing, and its text canvas records what the HUD wrote unless given a real one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/text_canvas.hpp"

namespace platform {

struct CanvasCall {
    enum class Kind { Color, Size, Text, Halo, Dim, Release };
    Kind What = Kind::Release;
    TextColor Color{};  // Color's, or Halo's
    int Points = 0;
    int HaloPx = 0;
    int KeepPercent = 100;
    int X = 0, Y = 0;
    std::string Text{};
};

// Keeps the calls of the frame being written and of the last finished one (up to its Release),
// so a long run does not grow.
class RecordingCanvas final : public TextCanvas {
public:
    void SetColor(TextColor color) override;
    void SetSizePt(int points) override;
    void TextOut(int x, int y, std::string_view utf8) override;
    // No face here: a stand-in box of 8 x 24 pixels per byte, enough to place a line by.
    TextExtent TextSize(std::string_view utf8) override { return {static_cast<int>(utf8.size()) * 8, 24}; }
    void SetHalo(TextColor color, int widthPx) override;
    void DimFrame(int keepPercent) override;
    void Release() override;

    const std::vector<CanvasCall>& LastFrame() const { return m_lastFrame; }
    const std::vector<CanvasCall>& Pending() const { return m_pending; }

private:
    std::vector<CanvasCall> m_pending;
    std::vector<CanvasCall> m_lastFrame;
};

class HeadlessDisplay final : public TDXDraw {
public:
    using CanvasMaker = std::function<std::unique_ptr<TextCanvas>(TDirectDrawSurface& backBuffer)>;
    // Without a maker the canvas is a RecordingCanvas.
    explicit HeadlessDisplay(CanvasMaker canvasMaker = {});
    ~HeadlessDisplay() override;

    TextCanvas& Canvas() override;
    RecordingCanvas* Recording() { return m_recording; }  // null when another canvas was made

    // Test levers: the next set-up fails with this message; the surfaces are lost until restored
    // (restorable or not).
    void FailSetUpWith(std::string message) { m_failure = std::move(message); }
    void LoseSurfaces(bool restorable) {
        m_lost = true;
        m_restorable = restorable;
    }

    std::uint64_t Presents() const { return m_presents; }

protected:
    void DoInitialize() override;
    void DoFinalize() override;
    bool SurfacesLost() override { return m_lost; }
    bool RestoreSurfaces() override;
    void Present() override { ++m_presents; }

private:
    CanvasMaker m_canvasMaker;
    std::unique_ptr<TextCanvas> m_canvas;
    RecordingCanvas* m_recording = nullptr;
    std::string m_failure;
    bool m_lost = false;
    bool m_restorable = true;
    std::uint64_t m_presents = 0;
};

}  // namespace platform
