// The sound cues' stop rule: every wave loops, so the tick stops a cue a fixed number of ready
// ticks after an actor started it and set its timer to 0.
#pragma once

#include <cstdint>
#include <functional>

// For each cue in order: a timer below its limit counts one up; a timer that now equals its stop
// value stops the cue's waves, in order.
void AdvanceSoundCues(const std::function<void(int wave)>& stopWave);
// Stops every cue's waves at once: a new game restarts the timers above every stop value, so a cue
// left playing then would never be stopped.
void StopEverySoundCue(const std::function<void(int wave)>& stopWave);
