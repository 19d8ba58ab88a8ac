#include "actors/world.hpp"

#include "game/form.hpp"

const SpriteImage* CatalogueImage(int index) { return &Form1->DXImageList1.Items[index]; }

void PlayWave(int wave) { Form1->DXWaveList1.Items.at(static_cast<std::size_t>(wave)).Play(true); }

void StopWave(int wave) { Form1->DXWaveList1.Items.at(static_cast<std::size_t>(wave)).Stop(); }

bool InputHeld(TDXInputState state) { return Form1->DXInput1.InputStates.Contains(state); }

std::int32_t DisplayWidth() { return Form1->DXDraw1.SurfaceWidth(); }

std::int32_t DisplayHeight() { return Form1->DXDraw1.SurfaceHeight(); }
