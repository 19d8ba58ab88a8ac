// DXSpriteEngine1 following its display: the back buffer while the display is set up, nothing
// otherwise, and no dangling display or handler whichever goes first.
#include "sprites/dx_sprite_engine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/text_canvas.hpp"

namespace {

// Discards text calls and reports a default extent, because a display has to return some
// TextCanvas from Canvas() even though these tests write no text.
class NoText : public platform::TextCanvas {
public:
    void SetColor(platform::TextColor) override {}
    void SetSizePt(int) override {}
    void TextOut(int, int, std::string_view) override {}
    platform::TextExtent TextSize(std::string_view) override { return {}; }
    void SetHalo(platform::TextColor, int) override {}
    void DimFrame(int) override {}
    void Release() override {}
};

// A display with nothing behind it: setting up makes a small black back buffer.
class FakeDisplay : public TDXDraw {
public:
    FakeDisplay(int width = 40, int height = 30) {
        m_width = width;
        m_height = height;
    }
    // Finalize runs here rather than being left to the base destructor, because virtual calls
    // still reach FakeDisplay's own DoFinalize at this point and m_text is still alive.
    ~FakeDisplay() override { Finalize(); }
    platform::TextCanvas& Canvas() override { return m_text; }

protected:
    // The size comes from the constructor, so displays of different sizes can be told apart
    // through the engine's bounds.
    void DoInitialize() override { m_surface = std::make_unique<TDirectDrawSurface>(m_width, m_height, 16); }
    void DoFinalize() override {}

private:
    NoText m_text;
};

// Counts paint calls and draws nothing, so a test can see whether the engine got as far as
// painting without looking at pixels.
class CountingSprite : public TSprite {
public:
    using TSprite::TSprite;
    void OnPaint() override { ++painted; }
    int painted = 0;
};

}  // namespace

TEST(DXSpriteEngine, DrawsOnlyWhileTheDisplayIsSetUp) {
    FakeDisplay display;
    TDXSpriteEngine component;
    auto* s = NewSprite<CountingSprite>(&component.Engine());
    s->Width = s->Height = 5;

    // A marker value: a draw that ran would restart the count, as the 1 after Initialize shows, so
    // a surviving 7 proves that the engine was not asked to draw at all.
    component.Engine().PaintCount = 7;
    component.DrawSprites();
    EXPECT_EQ(s->painted, 0) << "no display yet";
    EXPECT_EQ(component.Engine().PaintCount, 7);

    component.SetDXDraw(&display);
    EXPECT_EQ(component.Engine().Surface, nullptr) << "the display is not set up";
    component.DrawSprites();
    EXPECT_EQ(s->painted, 0);
    EXPECT_EQ(component.Engine().PaintCount, 7);

    display.Initialize();
    EXPECT_EQ(component.Engine().Surface, display.Surface());
    EXPECT_EQ(component.Engine().SurfaceBounds, (TRect{0, 0, 40, 30}));
    component.DrawSprites();
    EXPECT_EQ(s->painted, 1);
    // 1 and not 8, as the count starts afresh with the draw instead of adding to the marker.
    EXPECT_EQ(component.Engine().PaintCount, 1);

    display.Finalize();
    EXPECT_EQ(component.Engine().Surface, nullptr);
    EXPECT_EQ(component.Engine().SurfaceBounds, (TRect{0, 0, 40, 30})) << "the bounds stay";
    component.DrawSprites();
    EXPECT_EQ(s->painted, 1);
}

TEST(DXSpriteEngine, FollowsADisplayAlreadySetUpAndLetsGoOfIt) {
    // The sizes differ so that the engine's Width (64) shows which display it follows.
    FakeDisplay first(40, 30), second(64, 48);
    first.Initialize();
    second.Initialize();
    TDXSpriteEngine component;
    component.SetDXDraw(&first);
    EXPECT_EQ(component.Engine().Surface, first.Surface()) << "told at once";
    component.SetDXDraw(&second);
    EXPECT_EQ(component.Engine().Surface, second.Surface());
    EXPECT_EQ(component.Engine().Width, 64);
    // If the component were still registered with the first display, this would clear the surface
    // that now belongs to the second.
    first.Finalize();
    EXPECT_EQ(component.Engine().Surface, second.Surface()) << "the old display is no longer heard";
    component.SetDXDraw(nullptr);
    EXPECT_EQ(component.Engine().Surface, nullptr) << "leaving a set-up display finalises";
}

TEST(DXSpriteEngine, ADisplayGoingFirstIsForgotten) {
    // Declared outside the block so that it outlives the display, whose destructor has to make the
    // component drop its pointer.
    TDXSpriteEngine component;
    {
        FakeDisplay display;
        display.Initialize();
        component.SetDXDraw(&display);
    }
    EXPECT_EQ(component.DXDraw(), nullptr);
    EXPECT_EQ(component.Engine().Surface, nullptr);
    component.DrawSprites();  // nothing to draw on, and no display to ask
}

TEST(DXSpriteEngine, AComponentGoingFirstLeavesNoHandlerBehind) {
    FakeDisplay display;
    display.Initialize();
    int freed = 0;
    // The count is kept by reference outside the sprite, because it is read after the sprites have
    // been destroyed.
    struct Counted : TSprite {
        Counted(TSprite* parent, int& count) : TSprite(parent), m_count(count) {}
        ~Counted() override { ++m_count; }
        int& m_count;
    };
    {
        TDXSpriteEngine component;
        component.SetDXDraw(&display);
        NewSprite<Counted>(&component.Engine(), freed);
        NewSprite<Counted>(&component.Engine(), freed);
    }
    EXPECT_EQ(freed, 2) << "the engine and every sprite go with the component";
    display.Finalize();  // would call a handler of a destroyed component if one were left
}

TEST(DXSpriteEngine, TheTickCallsReachTheEngine) {
    // No display is attached: stepping and freeing work without one, unlike drawing.
    TDXSpriteEngine component;
    struct Stepper : TSprite {
        using TSprite::TSprite;
        void OnStep(std::int32_t lagCount) override { total += lagCount; }
        int total = 0;
    };
    auto* s = NewSprite<Stepper>(&component.Engine());
    component.MoveSprites(16);
    component.MoveSprites(17);
    // 16 + 17: both lag counts arrive unchanged, in one step per call.
    EXPECT_EQ(s->total, 33);
    s->Kill();
    // Kill only marks the sprite, which still counts until FreeDyingSprites removes it, so s must
    // not be used after that call.
    EXPECT_EQ(component.Engine().SpriteCount, 1);
    component.FreeDyingSprites();
    EXPECT_EQ(component.Engine().SpriteCount, 0);
}
