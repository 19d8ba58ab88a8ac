// The sprite tree: every thing that moves or is drawn is a TSprite owned by its parent and in the
// end by the engine root. The tree fixes the order of stepping (creation order), of painting
// (ascending Z) and of hit tests, and removal is deferred: Kill marks, FreeDying destroys.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/list_error.hpp"
#include "platform/surface.hpp"

class TSpriteEngine;

class ESpriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool RectsOverlap(const TRect& a, const TRect& b);  // strict: sharing an edge is no overlap
std::int32_t IntMax(std::int32_t a, std::int32_t b);
std::int32_t IntMin(std::int32_t a, std::int32_t b);
// Sums and differences that wrap around as 32-bit integers do rather than overflow.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
// The rectangle at (left, top) of size width by height; sizes may be negative.
inline TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return {left, top, WrapAdd(left, width), WrapAdd(top, height)};
}
// A position truncated toward zero; values beyond the 32-bit range stay at its ends, NaN gives 0.
// Inline with WorldX and WorldY: every hit test takes the bounds of every candidate.
inline std::int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

class TSprite {
public:
    // With a parent the sprite joins its parent's Children and PaintOrder (at Z 0) and counts
    // towards the engine's SpriteCount. The parent owns it from then on.
    explicit TSprite(TSprite* parent);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    // Virtual operations, in the order the game's classes override them.
    virtual void OnHit(TSprite& other, bool& hitStop);
    virtual void OnPaint();
    virtual void OnStep(std::int32_t lagCount);
    virtual void GetBounds(TRect& rect) const;
    virtual bool AcceptsHit(TSprite& other);

    void ClearChildren();  // destroys every child, last created first
    std::int32_t ChildCount() const;
    TSprite* ChildAt(std::int32_t index) const;  // ESpriteError without children, EListError out of range

    void MoveTree(std::int32_t lagCount);
    void DrawTree();
    std::int32_t CheckHits();  // the number of hits
    void Kill();
    void ChangeZ(std::int32_t newZ);
    double WorldX() const { return Parent == nullptr ? X : Parent->WorldX() + X; }
    double WorldY() const { return Parent == nullptr ? Y : Parent->WorldY() + Y; }

    // Takes a sprite out of its parent's children, whose slot held the only owning pointer, and
    // deletes it. A sprite without a parent (an engine root) belongs to whoever made it and is left
    // alone. FreeDying and ClearChildren free sprites this way.
    static void Destroy(TSprite* sprite);

    // Fields, in the order the game declares them.
    TSpriteEngine* Engine = nullptr;  // the root this sprite belongs to; not owned
    TSprite* Parent = nullptr;        // not owned
    bool Dying = false;
    bool Solid = true;   // takes part in hit tests
    bool Active = true;  // is stepped
    bool Shown = true;   // is painted
    double X = 0, Y = 0;
    std::int32_t Z = 0;
    std::int32_t Width = 0, Height = 0;

    // Children in creation order; PaintOrder the same sprites by ascending Z, newest first among
    // equals. Both are empty (no storage) while the sprite has no child.
    const std::vector<std::unique_ptr<TSprite>>& Children() const { return m_children; }
    const std::vector<TSprite*>& PaintOrder() const { return m_paintOrder; }

protected:
    // The engine root is made without a parent.
    struct RootTag {};
    explicit TSprite(RootTag);

private:
    void AddChild(std::unique_ptr<TSprite> child);
    std::unique_ptr<TSprite> RemoveChild(TSprite* child);
    void InsertByZ(TSprite* sprite);
    void HitTree();

    std::vector<std::unique_ptr<TSprite>> m_children;
    std::vector<TSprite*> m_paintOrder;

    friend class TSpriteEngine;
};

// Creates a sprite of class T as a child of parent and returns it; the parent owns it.
// T's constructor takes the parent, as every sprite class's does.
// A constructor that throws after TSprite's leaves nothing behind: TSprite's destructor takes the
// sprite out of its parent's children without deleting it twice.
template <class T, class... Args>
T* NewSprite(TSprite* parent, Args&&... args) {
    if (parent == nullptr) throw ESpriteError("NewSprite: a sprite made here needs a parent to own it");
    return new T(parent, std::forward<Args>(args)...);  // the constructor hands ownership to parent
}

class TSpriteEngine : public TSprite {
public:
    TSpriteEngine();
    ~TSpriteEngine() override;

    void FreeDying();  // destroys the killed sprites, last killed first
    void DrawAll();
    void SetSurface(TDirectDrawSurface* surface);

    std::int32_t SpriteCount = 0;
    // The one hit-test state of the engine: a CheckHits started inside an OnHit takes over the
    // rest of the outer pass, and the game's actors rely on that.
    std::int32_t HitCount = 0;
    bool HitStop = false;
    TRect HitRect{};
    TSprite* HitSource = nullptr;
    std::vector<TSprite*> DyingList;  // in order of Kill; not owned
    std::int32_t PaintCount = 0;
    TDirectDrawSurface* Surface = nullptr;  // not owned
    TRect SurfaceBounds{};
};
