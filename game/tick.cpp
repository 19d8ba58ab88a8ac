// The frame tick: one ready tick advances the whole game by one step and shows one frame.
#include <cstdint>

#include "actors/enemy.hpp"
#include "actors/power_up.hpp"
#include "actors/world.hpp"
#include "game/form.hpp"
#include "game/hud.hpp"
#include "game/sound_cues.hpp"
#include "game/state.hpp"
#include "platform/text_canvas.hpp"

namespace {
constexpr std::int32_t kArrivalTimerCap = 410;
}

void TForm1::DXTimer1Timer(std::int32_t lagCount) {
    if (!DXDraw1.IsReady()) return;  // frozen: no input, no movement, counters stand still

    DXInput1.Sample();
    DXSpriteEngine1.MoveSprites(lagCount);
    DXSpriteEngine1.FreeDyingSprites();
    DXDraw1.Surface()->Fill(0);
    DXSpriteEngine1.DrawSprites();

    FrameParity = FrameParity >= 1 ? 0 : FrameParity + 1;
    if (ArrivalTimer < kArrivalTimerCap) ++ArrivalTimer;

    RollPowerUp(DXSpriteEngine1.Engine());
    RollEnemy(DXSpriteEngine1.Engine());

    DrawHud(DXDraw1.Canvas(), CurrentHudFigures());  // after the sprites, so none covers it
    AdvanceSoundCues(StopWave);

    DXDraw1.Flip();
}
