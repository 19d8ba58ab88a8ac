// The sprite tree and its engine: stepping in creation order, painting by Z, hit tests with the
// engine's one shared hit state, and deferred removal.
#include "sprites/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

bool RectsOverlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

std::int32_t IntMax(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
std::int32_t IntMin(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

TSprite::TSprite(TSprite* parent) : Parent(parent) {
    if (parent == nullptr) return;
    parent->AddChild(std::unique_ptr<TSprite>(this));
    if (auto* root = dynamic_cast<TSpriteEngine*>(parent))
        Engine = root;
    else
        Engine = parent->Engine;
    // a parent that belongs to no engine gives its children none either
    if (Engine != nullptr) Engine->SpriteCount += 1;
}

TSprite::TSprite(RootTag) {}

TSprite::~TSprite() {
    ClearChildren();
    if (Parent != nullptr) {
        if (Engine != nullptr) Engine->SpriteCount -= 1;
        // Destroy has taken ownership out of the parent's list already; a slot still found here
        // would own us twice over, so it lets go without deleting
        Parent->RemoveChild(this).release();
        if (Engine != nullptr) {
            auto& dying = Engine->DyingList;
            auto it = std::find(dying.begin(), dying.end(), this);
            if (it != dying.end()) dying.erase(it);
        }
    }
}

void TSprite::Destroy(TSprite* sprite) {
    if (sprite == nullptr || sprite->Parent == nullptr) return;  // not owned by a tree: its owner frees it
    std::unique_ptr<TSprite> owned = sprite->Parent->RemoveChild(sprite);
    owned.reset();
}

void TSprite::OnHit(TSprite& /*other*/, bool& /*hitStop*/) {}
void TSprite::OnPaint() {}
void TSprite::OnStep(std::int32_t /*lagCount*/) {}

void TSprite::GetBounds(TRect& rect) const {
    rect = Bounds(TruncToInt32(WorldX()), TruncToInt32(WorldY()), Width, Height);
}

bool TSprite::AcceptsHit(TSprite& /*other*/) { return true; }

void TSprite::AddChild(std::unique_ptr<TSprite> child) {
    TSprite* raw = child.get();
    m_children.push_back(std::move(child));
    InsertByZ(raw);
}

std::unique_ptr<TSprite> TSprite::RemoveChild(TSprite* child) {
    std::unique_ptr<TSprite> owned;
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it != m_children.end()) {
        owned = std::move(*it);
        m_children.erase(it);
    }
    auto painted = std::find(m_paintOrder.begin(), m_paintOrder.end(), child);
    if (painted != m_paintOrder.end()) m_paintOrder.erase(painted);
    if (m_children.empty()) {  // a sprite without children carries no lists
        std::vector<std::unique_ptr<TSprite>>().swap(m_children);
        std::vector<TSprite*>().swap(m_paintOrder);
    }
    return owned;
}

void TSprite::InsertByZ(TSprite* sprite) {
    // binary search for the first entry whose Z is not below the sprite's, so among equal Z
    // the newest stands first and is painted underneath the others
    std::int32_t lo = 0, hi = static_cast<std::int32_t>(m_paintOrder.size()) - 1;
    while (hi >= lo) {
        const std::int32_t mid = (lo + hi) / 2;
        if (static_cast<std::int64_t>(m_paintOrder[static_cast<std::size_t>(mid)]->Z) - sprite->Z < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    m_paintOrder.insert(m_paintOrder.begin() + lo, sprite);
}

void TSprite::ClearChildren() {
    while (ChildCount() > 0) Destroy(ChildAt(ChildCount() - 1));
}

std::int32_t TSprite::ChildCount() const { return static_cast<std::int32_t>(m_children.size()); }

TSprite* TSprite::ChildAt(std::int32_t index) const {
    if (m_children.empty()) throw ESpriteError("Index of the list exceeds the range. (" + std::to_string(index) + ")");
    if (index < 0 || index >= ChildCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_children[static_cast<std::size_t>(index)].get();
}

void TSprite::MoveTree(std::int32_t lagCount) {
    if (!Active) return;
    OnStep(lagCount);
    // counted after the step: children added during this pass are first stepped by the next one
    const std::int32_t n = ChildCount();
    for (std::int32_t i = 0; i < n; ++i) ChildAt(i)->MoveTree(lagCount);
}

void TSprite::DrawTree() {
    if (!Shown) return;
    if (Engine != nullptr) {
        TRect bounds;
        GetBounds(bounds);
        if (RectsOverlap(Engine->SurfaceBounds, bounds)) {
            OnPaint();
            Engine->PaintCount += 1;
        }
    }
    const auto n = static_cast<std::int32_t>(m_paintOrder.size());
    for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(m_paintOrder.size()); ++i)
        m_paintOrder[static_cast<std::size_t>(i)]->DrawTree();
}

std::int32_t TSprite::CheckHits() {
    if (Engine == nullptr || Dying || !Solid) return 0;
    TSpriteEngine& engine = *Engine;
    engine.HitCount = 0;
    engine.HitStop = false;
    GetBounds(engine.HitRect);
    engine.HitSource = this;
    const std::int32_t n = engine.ChildCount();
    for (std::int32_t i = 0; i < n; ++i) engine.ChildAt(i)->HitTree();
    // a hit test started inside an OnHit has taken over the state: its count is the one returned
    return engine.HitCount;
}

void TSprite::HitTree() {
    if (!Solid) return;
    TSpriteEngine& engine = *Engine;
    if (this != engine.HitSource) {
        TRect bounds;
        GetBounds(bounds);
        // every value is read from the engine as it stands now: a nested test may have changed it
        if (RectsOverlap(bounds, engine.HitRect) && engine.HitSource->AcceptsHit(*this) &&
            AcceptsHit(*engine.HitSource)) {
            engine.HitCount += 1;
            engine.HitSource->OnHit(*this, engine.HitStop);
            if (!engine.HitSource->Solid || engine.HitSource->Dying) engine.HitStop = true;
        }
    }
    if (engine.HitStop) return;
    const std::int32_t n = ChildCount();
    for (std::int32_t i = 0; i < n; ++i) ChildAt(i)->HitTree();
}

void TSprite::Kill() {
    if (Engine == nullptr || Dying) return;
    Dying = true;
    Engine->DyingList.push_back(this);
}

void TSprite::ChangeZ(std::int32_t newZ) {
    if (newZ == Z) return;
    Z = newZ;
    if (Parent == nullptr) return;
    auto& order = Parent->m_paintOrder;
    auto it = std::find(order.begin(), order.end(), this);
    if (it != order.end()) order.erase(it);
    Parent->InsertByZ(this);
}

TSpriteEngine::TSpriteEngine() : TSprite(RootTag{}) {}

TSpriteEngine::~TSpriteEngine() {
    // the sprites go first, while the dying list they leave is still there
    ClearChildren();
}

void TSpriteEngine::FreeDying() {
    // each sprite leaves the list as it is destroyed, so the last killed goes first
    while (!DyingList.empty()) {
        TSprite* last = DyingList.back();
        Destroy(last);
        // a sprite this tree does not own is not destroyed; drop it rather than loop for ever
        if (!DyingList.empty() && DyingList.back() == last) DyingList.pop_back();
    }
}

void TSpriteEngine::DrawAll() {
    PaintCount = 0;
    DrawTree();
}

void TSpriteEngine::SetSurface(TDirectDrawSurface* surface) {
    Surface = surface;
    if (surface == nullptr) return;
    SurfaceBounds = {0, 0, surface->Width(), surface->Height()};
    Width = SurfaceBounds.Right - SurfaceBounds.Left;
    Height = SurfaceBounds.Bottom - SurfaceBounds.Top;
}
