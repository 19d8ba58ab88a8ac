/*
 * Gives actors free functions that read the currently installed World. InstalledWorld sets g_world
 * and restores the previous one when destroyed, so installs can nest; the accessors go through
 * Current, which throws when none is installed.
 */
#include "actors/world.hpp"

#include <stdexcept>
#include <string>

namespace {
const World* g_world = nullptr;

const World& Current() {
    if (!g_world) throw std::logic_error("an actor ran with no world installed");
    return *g_world;
}

template <class T>
T& At(std::span<T> items, int index, const char* what) {
    const auto i = static_cast<std::size_t>(index);
    if (index < 0 || i >= items.size())
        throw std::out_of_range(std::string(what) + " " + std::to_string(index) + " does not exist");
    return items[i];
}
}  // namespace

// g_world points at the member copy, so the caller's World may be a temporary.
InstalledWorld::InstalledWorld(const World& world) : m_world(world), m_previous(g_world) { g_world = &m_world; }

InstalledWorld::~InstalledWorld() {
    // Leaves g_world alone if a later install has replaced this one.
    if (g_world == &m_world) g_world = m_previous;
}

const SpriteImage* CatalogueImage(int index) { return At(Current().Images, index, "image"); }

void PlayWave(int wave) { At(Current().Waves, wave, "wave").Play(true); }

void StopWave(int wave) { At(Current().Waves, wave, "wave").Stop(); }

bool InputHeld(TDXInputState state) { return Current().Input.Contains(state); }

std::int32_t DisplayWidth() { return Current().Screen.SurfaceWidth(); }

std::int32_t DisplayHeight() { return Current().Screen.SurfaceHeight(); }
