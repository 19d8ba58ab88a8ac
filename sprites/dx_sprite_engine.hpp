// DXSpriteEngine1: owns the engine and follows its display, so sprites paint on the back buffer
// while the display is set up and on nothing otherwise.
#pragma once

#include <cstdint>

#include "platform/display.hpp"
#include "sprites/sprite.hpp"

class TCustomDXSpriteEngine {
public:
    TCustomDXSpriteEngine();
    ~TCustomDXSpriteEngine();  // detaches from its display, then destroys the engine and every sprite
    TCustomDXSpriteEngine(const TCustomDXSpriteEngine&) = delete;
    TCustomDXSpriteEngine& operator=(const TCustomDXSpriteEngine&) = delete;

    void MoveSprites(std::int32_t lagCount);
    void FreeDyingSprites();
    void DrawSprites();  // only while the display is initialised

    TSpriteEngine& Engine() { return *m_engine; }
    TDXDraw* DXDraw() const { return m_dxDraw; }
    void SetDXDraw(TDXDraw* display);

private:
    void DXDrawNotifyEvent(TDXDraw& sender, TDXDrawNotifyType type);
    std::unique_ptr<TSpriteEngine> m_engine;
    TDXDraw* m_dxDraw = nullptr;  // not owned
};

class TDXSpriteEngine : public TCustomDXSpriteEngine {};
