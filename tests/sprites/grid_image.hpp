// A small hand-made image for sprite tests: patterns cut row by row from one 16-bit surface,
// drawn with or without its colour key, like a prepared catalogue image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sprites/sprite_image.hpp"
#include "tests/common/printers.hpp"

class GridImage : public SpriteImage {
public:
    // rows: one string per surface row, a character per pixel: '.' is the key (0), any other
    // character c is the opaque value c (so patterns are easy to draw in a test)
    GridImage(int patternWidth, int patternHeight, const std::vector<std::string>& rows, bool transparent = true)
        : m_patternWidth(patternWidth), m_patternHeight(patternHeight), m_transparent(transparent) {
        const int height = static_cast<int>(rows.size());
        const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
        m_surface = std::make_unique<TDirectDrawSurface>(width, height, 16);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                m_surface->SetPixel(x, y, c == '.' ? 0u : static_cast<unsigned char>(c));
            }
        m_surface->SetColorKey(0);
        m_columns = patternWidth > 0 ? width / patternWidth : 0;
        m_patterns = m_columns * (patternHeight > 0 ? height / patternHeight : 0);
    }

    std::int32_t Width() const override { return m_patternWidth; }
    std::int32_t Height() const override { return m_patternHeight; }
    std::int32_t Patterns() const override { return m_patterns; }
    TRect PatternRect(std::int32_t index) const override {
        if (index < 0 || index >= m_patterns) return {};
        const int left = index % m_columns * m_patternWidth, top = index / m_columns * m_patternHeight;
        return {left, top, left + m_patternWidth, top + m_patternHeight};
    }
    const TDirectDrawSurface* PatternSurface(std::int32_t index) const override {
        return index < 0 || index >= m_patterns ? nullptr : m_surface.get();
    }
    void DrawPattern(TDirectDrawSurface& dest, std::int32_t x, std::int32_t y, std::int32_t index) const override {
        if (index < 0 || index >= m_patterns) return;
        dest.Draw(x, y, *m_surface, PatternRect(index), m_transparent);
    }

    TDirectDrawSurface& Surface() { return *m_surface; }

private:
    int m_patternWidth, m_patternHeight;
    bool m_transparent;
    int m_columns = 0, m_patterns = 0;
    std::unique_ptr<TDirectDrawSurface> m_surface;
};
