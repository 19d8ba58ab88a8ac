// The simulator's trace: after the sound cues of every tick, one state line, the tick's sound
// calls, and one line per sprite under the engine root in creation order. Other programs read it,
// and recorded games carry hashes of it, so its format is fixed to the character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/image_list.hpp"
#include "sprites/sprite.hpp"

struct SoundCall {
    bool IsPlay;  // Play, else Stop
    int Wave;
};

void WriteTrace(std::FILE* out, std::int64_t tick, const TSpriteEngine& engine, const TPictureCollection& images,
                const std::vector<SoundCall>& calls);
