// The frame tick's stages one by one, as DXTimer1Timer runs them, for benchmarks and tests that
// time or drive a part of the tick. They call the form's own stages: nothing here is a copy.
#pragma once

#include <cstdint>

#include "game/form.hpp"

struct TickStages {
    static void MovePass(TForm1& form, std::int32_t lagCount) { form.MovePass(lagCount); }
    static void Paint(TForm1& form) { form.Paint(); }
    static void AdvanceCounters(TForm1& form) { form.AdvanceCounters(); }
    static void RollArrivals(TForm1& form) { form.RollArrivals(); }
    static void DrawHeadsUp(TForm1& form) { form.DrawHeadsUp(); }
    static void StopSoundCues(TForm1& form) { form.StopSoundCues(); }
    static void Present(TForm1& form) { form.Present(); }
};
