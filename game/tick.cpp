// The frame tick: one ready tick advances the whole game by one step and shows one frame.
#include <cstdint>

#include "actors/enemy.hpp"
#include "actors/power_up.hpp"
#include "game/form.hpp"
#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "game/sound_cues.hpp"
#include "platform/text_canvas.hpp"
#include "rules/state.hpp"

void TForm1::DXTimer1Timer(std::int32_t lagCount) {
    if (DXDraw1.IsReady()) ReadyTick(lagCount);  // else frozen: no input, no movement, counters stand still
}

// The order matters: sprites move before painting, so the frame shows this step's positions, and
// the heads-up display follows the fill and the sprites, which would otherwise cover it. Arrivals
// are rolled after painting, so a sprite added there is first drawn in the next tick.
void TForm1::ReadyTick(std::int32_t lagCount) {
    MovePass(lagCount);
    Paint();
    AdvanceCounters();
    RollArrivals();
    DrawHeadsUp();
    StopSoundCues();
    Present();
}

void TForm1::MovePass(std::int32_t lagCount) {
    // Sampled first, so the moves below work from this tick's input rather than the last one's.
    DXInput1.Sample();
    DXSpriteEngine1.MoveSprites(lagCount);
    // Freed between moving and drawing, once the engine has finished its move pass.
    DXSpriteEngine1.FreeDyingSprites();
}

void TForm1::Paint() {
    DXDraw1.Surface()->Fill(0);
    DXSpriteEngine1.DrawSprites();
}

void TForm1::AdvanceCounters() {
    Game.FrameParity = Game.FrameParity >= 1 ? 0 : Game.FrameParity + 1;
    if (Game.ArrivalTimer < kArrivalTimerCap) ++Game.ArrivalTimer;
}

void TForm1::RollArrivals() {
    RollPowerUp(DXSpriteEngine1.Engine());
    RollEnemy(DXSpriteEngine1.Engine());
}

void TForm1::DrawHeadsUp() {
    if (ShowKeysHint) DrawKeysHint(DXDraw1.Canvas(), KeysHint);
    DrawHud(DXDraw1.Canvas(), Game);
}

void TForm1::StopSoundCues() {
    AdvanceSoundCues([this](int wave) { DXWaveList1.Items.at(static_cast<std::size_t>(wave)).Stop(); });
}

void TForm1::Present() {
    // With frames off, the OverFrame callback is skipped along with the flip.
    if (!ShowFrames) return;
    if (OverFrame) OverFrame();
    DXDraw1.Flip();
}
