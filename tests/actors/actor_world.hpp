// A light world for actor rules: a bare sprite engine, two tiny opaque images standing in for the
// whole catalogue, recording audio, input states the test sets, and an 800 x 600 headless screen,
// installed through the actors' World seam. No form, no catalogue, no tick.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "actors/effect.hpp"
#include "actors/player_ship.hpp"
#include "actors/world.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"
#include "tests/common/printers.hpp"
#include "tests/sprites/grid_image.hpp"

class ActorWorld {
public:
    ActorWorld() {
        Game = {};
        RandSeed = 12345;
        Screen.Initialize();
        // craft and explosions get the larger image, shots, sparks and power-ups the smaller one
        for (int i = 0; i < kImageCount; ++i) m_images[static_cast<std::size_t>(i)] = &Small;
        for (int i :
             {kImageShip, kImageShipBankLeft, kImageEnemyCommon, kImageEnemyHeavy, kImageEnemyFast, kImageExplosion})
            m_images[static_cast<std::size_t>(i)] = &Large;
        for (int i = 0; i < kWaveCount; ++i) m_waves.emplace_back(Audio, i);
        m_world.emplace(World{m_images, m_waves, Input, Screen});
    }
    ~ActorWorld() { Game = {}; }
    ActorWorld(const ActorWorld&) = delete;
    ActorWorld& operator=(const ActorWorld&) = delete;

    // One move pass as the tick makes it (the input states are the test's), and the freeing after it.
    void MovePass(TDXInputStates held = {}) {
        Input = held;
        Engine.MoveTree(16);
        Engine.FreeDying();
    }

    // The ship as start-up makes it, judged by its rectangle.
    TPlayer1* PlaceShip(double x, double y) {
        auto* ship = NewSprite<TPlayer1>(&Engine);
        ship->SetImage(&Large);
        ship->X = x;
        ship->Y = y;
        ship->ChangeZ(11);
        return ship;
    }

    template <class T>
    std::vector<T*> All() {
        std::vector<T*> found;
        for (const auto& child : Engine.Children())
            if (auto* sprite = dynamic_cast<T*>(child.get())) found.push_back(sprite);
        return found;
    }
    int Effects(const SpriteImage& image) {
        int count = 0;
        for (TPopadanie1* effect : All<TPopadanie1>()) count += effect->Image == &image;
        return count;
    }

    GridImage Large{16, 16, std::vector<std::string>(16, std::string(32, 'x'))};  // two patterns
    GridImage Small{4, 4, std::vector<std::string>(4, std::string(4, 'x'))};
    platform::RecordingAudio Audio;
    platform::HeadlessDisplay Screen;
    TDXInputStates Input;
    TSpriteEngine Engine;

private:
    std::array<const SpriteImage*, kImageCount> m_images{};
    std::vector<TWaveCollectionItem> m_waves;
    std::optional<InstalledWorld> m_world;
};
