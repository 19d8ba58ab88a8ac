// A new game once the ship is gone, and the sound held while the player pauses.
#include "game/form.hpp"
#include "game/sound_cues.hpp"
#include "rules/state.hpp"

bool TForm1::ShipGone() const { return Game.ShipGone(); }

void TForm1::NewGame() {
    StopEverySoundCue([this](int wave) { DXWaveList1.Items.at(static_cast<std::size_t>(wave)).Stop(); });
    DXSpriteEngine1.Engine().ClearChildren();
    Game = {};
    CreateStartSprites();
}

void TForm1::PauseSound(bool paused) { DXSound1.SetPaused(paused); }
