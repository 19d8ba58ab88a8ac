// Start-up and shutdown of the window: its components in their order, FormCreate's first three
// sprites, Escape, and the display released before anything else goes; a new game once the ship
// is gone, and the sound held while the player pauses.
#include "game/form.hpp"

#include <stdexcept>

#include "actors/player_ship.hpp"
#include "actors/sky.hpp"
#include "actors/world.hpp"
#include "game/sound_cues.hpp"
#include "platform/virtual_keys.hpp"
#include "rules/state.hpp"

TForm1* Form1 = nullptr;

namespace {
constexpr std::int32_t kArrivalAtStart = 395;  // the ship starts in play, not parked
constexpr std::int32_t kShipZ = 11, kSkyZ = -2;

TDXDraw& RequireDevices(const FormPlatform& platform) {
    if (!platform.Display) throw std::invalid_argument("TForm1: the platform has no display");
    if (!platform.Input || !platform.Audio)
        throw std::invalid_argument("TForm1: the platform has no input or sound device (not even an empty one)");
    return *platform.Display;
}

std::vector<const SpriteImage*> ImagesOf(const TPictureCollection& items) {
    std::vector<const SpriteImage*> images;
    for (std::int32_t i = 0; i < items.Count(); ++i) images.push_back(&items[i]);
    return images;
}
}  // namespace

TForm1::TForm1(FormPlatform platform)
    : m_platform(std::move(platform)),
      DXDraw1(RequireDevices(m_platform)),
      DXSound1(*m_platform.Audio),
      DXImageList1(GameCatalogue()),
      DXInput1(*m_platform.Input),
      DXSpriteEngine1(),
      DXWaveList1(DXSound1, m_platform.Waves),
      m_images(ImagesOf(DXImageList1.Items)),
      m_world(World{m_images, DXWaveList1.Items, DXInput1.InputStates, DXDraw1}) {
    // the image list registers first and the sprite engine second, so the engine hears first
    DXImageList1.SetDXDraw(&DXDraw1);
    DXSpriteEngine1.SetDXDraw(&DXDraw1);
    if (m_platform.StartTimer) m_platform.StartTimer();
    m_registration.Set(this);
    FormCreate();
}

TForm1::~TForm1() {
    // the display goes first: the image list lets go of its images and the engine of its surface
    DXDraw1.Finalize();
    DXSpriteEngine1.SetDXDraw(nullptr);
    DXImageList1.SetDXDraw(nullptr);
}

void TForm1::FormCreate() {
    DXWaveList1.Items.at(static_cast<std::size_t>(kWaveMusic))
        .Play(true);  // looped: the music plays until the program ends
    if (m_platform.HideCursor) m_platform.HideCursor();
    CreateStartSprites();
}

void TForm1::CreateStartSprites() {
    TSpriteEngine& engine = DXSpriteEngine1.Engine();
    TPlayer1* ship = NewSprite<TPlayer1>(&engine);
    ship->PixelHit = true;
    ship->SetImage(&DXImageList1.Items[kImageShip]);
    ship->X = 350;
    ship->Y = 500;
    Game.ArrivalTimer = kArrivalAtStart;
    ship->ChangeZ(kShipZ);

    for (const double y : {0.0, -600.0}) {  // two copies stacked, scrolling down together
        TNEBO1* sky = NewSprite<TNEBO1>(&engine);
        sky->SetImage(&DXImageList1.Items[kImageSky]);
        sky->X = 0;
        sky->Y = y;
        sky->ChangeZ(kSkyZ);
    }
}

void TForm1::FormKeyDown(std::uint16_t key, std::uint32_t /*shift*/) {
    if (key != vk::kEscape) return;  // the controls are read as input states, not here
    if (m_platform.Terminate) m_platform.Terminate();
}

bool TForm1::ShipGone() const { return Game.ShipGone(); }

void TForm1::NewGame() {
    StopEverySoundCue([this](int wave) { DXWaveList1.Items.at(static_cast<std::size_t>(wave)).Stop(); });
    DXSpriteEngine1.Engine().ClearChildren();
    Game = {};
    CreateStartSprites();
}

void TForm1::PauseSound(bool paused) { DXSound1.SetPaused(paused); }
