// Form1 on the headless platform: start-up order, FormCreate's first three sprites, the first
// ticks, Escape, and the shutdown that releases the display before the sprites go.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "actors/player_ship.hpp"
#include "actors/sky.hpp"
#include "actors/world.hpp"
#include "game/form.hpp"
#include "platform/headless_audio.hpp"
#include "platform/headless_display.hpp"
#include "platform/headless_input.hpp"
#include "rules/random.hpp"
#include "rules/state.hpp"

namespace {

// Builds a TForm1 on headless parts and keeps raw pointers to the display and audio after the form
// has taken ownership of them, so a test can drive and inspect both. Those pointers hold only
// while Form does. The callbacks log into Events in call order. Game, RandSeed and Form1 are
// globals, so only one Rig should exist at a time.
struct Rig {
    platform::HeadlessDisplay* Display = nullptr;
    platform::RecordingAudio* Audio = nullptr;
    // Declared before Form and therefore destroyed after it: the form's callbacks push into this
    // vector for as long as the form lives.
    std::vector<std::string> Events;
    std::unique_ptr<TForm1> Form;

    Rig() {
        // These globals carry over from one test to the next in the same process. They are reset
        // before the form is built, because start-up already works on Game.
        Game = {};
        RandSeed = 1;
        FormPlatform p;
        auto display = std::make_unique<platform::HeadlessDisplay>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // null.
        Display = display.get();
        auto audio = std::make_unique<platform::RecordingAudio>();
        Audio = audio.get();
        p.Display = std::move(display);
        p.Audio = std::move(audio);
        p.Input = std::make_unique<platform::HeadlessInput>();
        // Capturing this is sound because a Rig stays where it was built: the unique_ptr member
        // rules out copying, and the declared destructor suppresses the implicit move.
        p.Terminate = [this] { Events.push_back("terminate"); };
        // The text records whether Form1 was already set at the moment of the call, so one string
        // pins the timer's place in the start-up order.
        p.StartTimer = [this] { Events.push_back("timer started with " + std::to_string(Form1 ? 1 : 0) + " form"); };
        p.HideCursor = [this] { Events.push_back("cursor hidden"); };
        Form = std::make_unique<TForm1>(std::move(p));
    }
    ~Rig() {
        // The form goes first, by hand. Left to member destruction it would go after this body,
        // and whatever its shutdown wrote to Game would survive the reset below.
        Form.reset();
        Game = {};
    }
};

TEST(Form, StartUpCreatesShipThenTwoSkiesAndStartsTheMusic) {
    Rig rig;
    EXPECT_EQ(Form1, rig.Form.get());
    EXPECT_EQ(rig.Events, std::vector<std::string>({"timer started with 0 form", "cursor hidden"}))
        << "the timer starts while the window loads, before FormCreate hides the pointer";
    EXPECT_TRUE(rig.Audio->Playing(1)) << "the music starts in FormCreate, before the display is set up";
    EXPECT_FALSE(rig.Form->DXDraw1.Initialized());

    const TSpriteEngine& engine = rig.Form->DXSpriteEngine1.Engine();
    // Fatal on a mismatch, because the ChildAt calls below index children 0 to 2.
    ASSERT_EQ(engine.ChildCount(), 3);
    const auto* ship = dynamic_cast<const TPlayer1*>(engine.ChildAt(0));
    ASSERT_NE(ship, nullptr) << "the ship is the first child, so it is stepped first";
    EXPECT_EQ(ship->X, 350);
    EXPECT_EQ(ship->Y, 500);
    EXPECT_EQ(ship->Width, 56);
    EXPECT_EQ(ship->Height, 42);
    EXPECT_EQ(ship->Z, 11);
    EXPECT_TRUE(ship->PixelHit);
    EXPECT_EQ(Game.ArrivalTimer, 395);
    struct Sky {
        double y;
    };
    // Each sky is 600 high, so the one at -600 ends at -600 + 600 = 0, exactly where the other
    // begins: together they cover rows -600 to 599 without a gap.
    const Sky skies[] = {{0}, {-600}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto* sky = dynamic_cast<const TNEBO1*>(engine.ChildAt(i + 1));
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->X, 0);
        EXPECT_EQ(sky->Y, skies[i].y);
        EXPECT_EQ(sky->Width, 800);
        EXPECT_EQ(sky->Height, 600);
        EXPECT_EQ(sky->Z, -2);
        EXPECT_FALSE(sky->PixelHit);
    }
}

TEST(Form, TicksBeforeTheDisplayIsSetUpDoNothing) {
    Rig rig;
    // An odd number of ticks on purpose: parity flips on each ready tick, so five flips would
    // leave 1, while an even number would return to 0 and hide them. The arrival timer would read
    // 400.
    for (int i = 0; i < 5; ++i) rig.Form->DXTimer1Timer(16);
    EXPECT_EQ(Game.FrameParity, 0);
    EXPECT_EQ(Game.ArrivalTimer, 395);
    EXPECT_EQ(rig.Display->Presents(), 0u);
    EXPECT_EQ(rig.Form->DXSpriteEngine1.Engine().ChildAt(0)->Y, 500);
}

TEST(Form, TheFirstReadyTickAdvancesTheCountersWritesTheHudAndPresents) {
    Rig rig;
    rig.Display->Initialize();
    // A long interval still counts as one step: 250 moves the arrival timer from 395 to 396, just
    // as 16 moves it on to 397 below.
    rig.Form->DXTimer1Timer(250);
    EXPECT_EQ(Game.FrameParity, 1);
    EXPECT_EQ(Game.ArrivalTimer, 396);
    EXPECT_EQ(rig.Display->Presents(), 1u);
    ASSERT_NE(rig.Display->Recording(), nullptr);
    // Only the text calls are kept, in drawing order, so index 0 is the status line and index 1
    // the weapon line.
    std::vector<std::string> texts;
    for (const platform::CanvasCall& call : rig.Display->Recording()->LastFrame())
        if (call.What == platform::CanvasCall::Kind::Text) texts.push_back(call.Text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], " Фраги: 0  Жизни: 100/100 Свой урон: 0 Урон оружия: 10 Осталось респавнов :5");
    EXPECT_EQ(texts[1], "Оружие: ПЛАЗМОГАН");

    rig.Form->DXTimer1Timer(16);
    EXPECT_EQ(Game.FrameParity, 0);
    EXPECT_EQ(Game.ArrivalTimer, 397);
    // From 397, thirteen ticks reach 410. The other 27 would carry it to 437 if nothing held it.
    for (int i = 0; i < 40; ++i) rig.Form->DXTimer1Timer(16);
    EXPECT_EQ(Game.ArrivalTimer, 410) << "stops at 410";
}

TEST(Form, LostSurfacesFreezeTheGameUntilRestored) {
    Rig rig;
    rig.Display->Initialize();
    rig.Form->DXTimer1Timer(16);
    // With false the next tick neither flips the parity nor presents; after the call with true,
    // the next tick does both. Parity therefore runs 1, 1, 0 and the presents 1, 1, 2.
    rig.Display->LoseSurfaces(false);
    rig.Form->DXTimer1Timer(16);
    EXPECT_EQ(Game.FrameParity, 1) << "a tick that is not ready leaves the parity alone";
    EXPECT_EQ(rig.Display->Presents(), 1u);
    rig.Display->LoseSurfaces(true);
    rig.Form->DXTimer1Timer(16);
    EXPECT_EQ(Game.FrameParity, 0);
    EXPECT_EQ(rig.Display->Presents(), 2u);
}

TEST(Form, EscapeAsksToQuitWhateverTheShiftStateOtherKeysDoNot) {
    struct Case {
        const char* what;
        std::uint16_t key;
        std::uint32_t shift;
        bool quits;
    };
    const Case cases[] = {
        {"Escape", 27, 0, true},
        {"Shift+Escape", 27, 1, true},
        {"Ctrl+Alt+Escape", 27, 2 | 4, true},
        {"Space", 32, 0, false},
        {"Q", 'Q', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Drops the two start-up events, so the comparison sees only what the key press caused.
        rig.Events.clear();
        rig.Form->FormKeyDown(c.key, c.shift);
        EXPECT_EQ(rig.Events, c.quits ? std::vector<std::string>{"terminate"} : std::vector<std::string>{});
    }
}

TEST(Form, ShutdownReleasesTheDisplayBeforeTheSpritesAreFreed) {
    Rig rig;
    rig.Display->Initialize();
    rig.Form->DXTimer1Timer(16);
    std::vector<std::string> seen;
    int watcher = 0;
    // The callback needs this copy: unique_ptr::reset nulls its own pointer before deleting the
    // object, so rig.Form is already null while the form is being destroyed.
    TForm1* form = rig.Form.get();
    // The lambda refers to locals declared after rig, which are destroyed before it. The explicit
    // reset below makes the callback run while they still exist.
    rig.Display->RegisterNotifyEvent(&watcher, [&](TDXDraw&, TDXDrawNotifyType n) {
        if (n == TDXDrawNotifyType::Finalizing) {
            seen.push_back("finalizing with " + std::to_string(form->DXSpriteEngine1.Engine().ChildCount()) +
                           " sprites");
        }
    });
    rig.Form.reset();
    EXPECT_EQ(seen, std::vector<std::string>({"finalizing with 3 sprites"}));
    EXPECT_EQ(Form1, nullptr);
}

TEST(Form, AStartUpThatFailsInFormCreateLeavesNoForm1AndNoWorld) {
    // No Rig here, since the constructor under test throws; the globals are reset by hand at both
    // ends.
    Game = {};
    FormPlatform p;
    p.Display = std::make_unique<platform::HeadlessDisplay>();
    p.HideCursor = [] { throw std::runtime_error("no pointer to hide"); };  // inside FormCreate
    // When a constructor throws, C++ unwinds the members already built and does not normally run
    // the object's own destructor, so the checks below cover clean-up that ~TForm1 alone would not
    // provide.
    EXPECT_THROW(TForm1 form(std::move(p)), std::runtime_error);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_THROW(CatalogueImage(kImageShip), std::logic_error) << "the failed form's world is gone with it";
    Game = {};
}

}  // namespace
