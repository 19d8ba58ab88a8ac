// The back buffer's text canvas for the heads-up display: a colour, a size in points and a
// transparent brush, so text is drawn without filling behind it; optionally a halo around each
// glyph, so a dark colour stays readable over a dark picture, and a dimming of the whole frame
// under a message.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct TextColor {
    std::uint8_t R = 0, G = 0, B = 0;
};

struct TextExtent {
    int Width = 0, Height = 0;  // pixels
};

class TextCanvas {
public:
    virtual ~TextCanvas() = default;
    virtual void SetColor(TextColor color) = 0;
    virtual void SetSizePt(int points) = 0;                         // at 96 dpi: 15 pt is a 20-pixel character height
    virtual void TextOut(int x, int y, std::string_view utf8) = 0;  // top-left corner at (x, y)
    // The texts that follow get a border of this colour and width around every glyph, outside the
    // glyph, so the text's own pixels stay where they were; width 0: none (the start).
    virtual void SetHalo(TextColor color, int widthPx) = 0;
    // Darkens everything in the back buffer to keepPercent of its brightness (0..100).
    virtual void DimFrame(int keepPercent) = 0;
    // The box TextOut would fill with this text at the current size; for placing a line.
    virtual TextExtent TextSize(std::string_view utf8) = 0;
    virtual void Release() = 0;  // give the drawing context back before Flip
};

}  // namespace platform
