/*
 * Writes one tick of the game as lines of text: a T line with the global game state, a P or X line
 * for each sound call, then an S line for each sprite the engine holds. WriteTrace sets that order
 * and hands each sprite to WriteSprite, which finds its class at run time and has ImageIndex turn
 * its image pointer into a number. The values carry no labels, so a reader tells them apart by
 * position alone. The game state and the random seed are read from globals, so the lines show them
 * as they stand at the moment of the call.
 */
#include "session/trace.hpp"

#include <cinttypes>

#include "actors/effect.hpp"
#include "actors/enemy.hpp"
#include "actors/enemy_shot.hpp"
#include "actors/player_ship.hpp"
#include "actors/player_shot.hpp"
#include "actors/power_up.hpp"
#include "actors/sky.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"

namespace {

// Matches by address, not by content, so the image must be an element of this very collection; a
// null pointer or an image from elsewhere gives -1. An index, unlike a pointer, can be compared
// between runs.
int ImageIndex(const SpriteImage* image, const TPictureCollection& images) {
    if (!image) return -1;
    for (std::int32_t i = 0; i < images.Count(); ++i)
        if (&images[i] == image) return i;
    return -1;
}

void WriteSprite(std::FILE* out, const TSprite& sprite, const TPictureCollection& images) {
    const auto* imageSprite = dynamic_cast<const TImageSprite*>(&sprite);
    // The class name, then its own fields, which the line ends with.
    char own[96] = "";
    // The name kept when no branch below matches, so a sprite of an unlisted class still gets its
    // line, without fields of its own.
    const char* className = imageSprite ? "TImageSprite" : "TSprite";
    if (const auto* ship = dynamic_cast<const TPlayer1*>(&sprite)) {
        className = "TPlayer1";
        // Own fields start with a space because the S line's format puts %s straight after the
        // shown flag; for a class without any, the line ends cleanly at the flag.
        std::snprintf(own, sizeof own, " %" PRId32 " %" PRId32, ship->FireClock, ship->LastShotClock);
    } else if (dynamic_cast<const TNEBO1*>(&sprite)) {
        className = "TNEBO1";
    } else if (const auto* effect = dynamic_cast<const TPopadanie1*>(&sprite)) {
        className = "TPopadanie1";
        std::snprintf(own, sizeof own, " %" PRId32, effect->Age);
    } else if (const auto* shot = dynamic_cast<const TPULA1PLAYER1*>(&sprite)) {
        className = "TPULA1PLAYER1";
        std::snprintf(own, sizeof own, " %d %d", shot->Kind, shot->Speed);
    } else if (const auto* enemy = dynamic_cast<const TENEMI1*>(&sprite)) {
        className = "TENEMI1";
        // The longest case: four 32-bit values of at most 11 characters, each with its space, make
        // 48, well within the buffer.
        std::snprintf(own,
                      sizeof own,
                      " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32,
                      enemy->HitPoints,
                      enemy->FallSpeed,
                      enemy->DriftStartY,
                      enemy->DriftStep);
    } else if (dynamic_cast<const TPULA1Enemi1*>(&sprite)) {
        className = "TPULA1Enemi1";
    } else if (const auto* powerUp = dynamic_cast<const TPowerUp1*>(&sprite)) {
        className = "TPowerUp1";
        std::snprintf(own, sizeof own, " %d", powerUp->Kind);
    }

    // 17 significant digits let a double be read back exactly, so even the smallest drift in
    // position shows. A visible power-up of kind 3 ends its line with "1 3".
    std::fprintf(out,
                 "S %s %.17g %.17g %" PRId32 " %" PRId32 " %" PRId32 " %d %" PRId32 " %d%s\n",
                 className,
                 sprite.X,
                 sprite.Y,
                 sprite.Z,
                 sprite.Width,
                 sprite.Height,
                 imageSprite ? ImageIndex(imageSprite->Image, images) : -1,
                 imageSprite ? imageSprite->FrameIndex() : 0,
                 sprite.Shown ? 1 : 0,
                 own);
}

}  // namespace

void WriteTrace(std::FILE* out, std::int64_t tick, const TSpriteEngine& engine, const TPictureCollection& images,
                const std::vector<SoundCall>& calls) {
    const GameState& g = Game;
    // Format and arguments must change together, in the same order.
    std::fprintf(out,
                 "T %" PRId64 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %d %d %" PRId32
                 " %d %d %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32 " %" PRId32
                 " %" PRIu32 " %" PRId32 "\n",
                 tick,
                 g.Frags,
                 g.Health,
                 g.MaxHealth,
                 g.OwnDamage,
                 g.WeaponDamage,
                 g.WeaponKind,
                 g.ShotSound,
                 g.FireInterval,
                 g.Vulnerable ? 1 : 0,
                 g.RespawnsUsed,
                 g.ArrivalTimer,
                 g.BlinkCounter,
                 g.CheatStage,
                 g.FrameParity,
                 g.BlastSoundTimer,
                 g.RicochetSoundTimer,
                 g.ShotSoundTimer,
                 g.PowerUpSoundTimer,
                 RandSeed,
                 engine.SpriteCount);
    // In the order the calls were made: wave 2 played and then stopped gives "P 2", then "X 2".
    for (const SoundCall& call : calls) std::fprintf(out, "%c %d\n", call.IsPlay ? 'P' : 'X', call.Wave);
    for (const auto& child : engine.Children()) WriteSprite(out, *child, images);
}
