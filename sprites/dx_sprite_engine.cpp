// DXSpriteEngine1: the engine follows its display, painting on the back buffer only while the
// display is set up, and lets go of a display that is going away.
#include "sprites/dx_sprite_engine.hpp"

TCustomDXSpriteEngine::TCustomDXSpriteEngine() : m_engine(std::make_unique<TSpriteEngine>()) {}

TCustomDXSpriteEngine::~TCustomDXSpriteEngine() {
    SetDXDraw(nullptr);  // a display outliving us must not call a handler that points at us
}

void TCustomDXSpriteEngine::MoveSprites(std::int32_t lagCount) { m_engine->MoveTree(lagCount); }

void TCustomDXSpriteEngine::FreeDyingSprites() { m_engine->FreeDying(); }

void TCustomDXSpriteEngine::DrawSprites() {
    if (m_dxDraw != nullptr && m_dxDraw->Initialized()) m_engine->DrawAll();
}

void TCustomDXSpriteEngine::SetDXDraw(TDXDraw* display) {
    // the old display, if set up, says finalising on the way out, which takes the surface away
    if (m_dxDraw != nullptr) m_dxDraw->UnRegisterNotifyEvent(this);
    m_dxDraw = display;
    // a display already set up says initialised at once, which hands over its back buffer
    if (m_dxDraw != nullptr)
        m_dxDraw->RegisterNotifyEvent(
            this, [this](TDXDraw& sender, TDXDrawNotifyType type) { DXDrawNotifyEvent(sender, type); });
}

void TCustomDXSpriteEngine::DXDrawNotifyEvent(TDXDraw& sender, TDXDrawNotifyType type) {
    switch (type) {
        case TDXDrawNotifyType::Initialized: m_engine->SetSurface(sender.Surface()); break;
        case TDXDrawNotifyType::Finalizing: m_engine->SetSurface(nullptr); break;
        case TDXDrawNotifyType::BeingDestroyed: SetDXDraw(nullptr); break;
        default: break;
    }
}
