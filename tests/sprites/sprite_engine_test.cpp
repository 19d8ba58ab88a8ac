// The sprite tree and engine: creation and ownership, paint order by Z, stepping, painting,
// hit tests with the engine's shared hit state, and deferred removal.
#include "sprites/sprite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/common/printers.hpp"

// Each test grows a small tree of logging sprites under an engine, calls one engine pass or sprite
// method, and compares the text log with the exact lines expected, so order is checked along with
// content. Creation goes through NewSprite, which hands back a plain pointer that the tree owns,
// so no test deletes a sprite. The helper tree keeps the log, the engine and an 800 by 600 surface
// together, and emptying the log between steps separates one pass from the next. Hooks on the
// logging sprite let a test change the tree or kill a sprite in the middle of a pass.
static_assert(!std::is_copy_constructible_v<TSprite>);
static_assert(!std::is_copy_assignable_v<TSprite>);
static_assert(!std::is_copy_constructible_v<TSpriteEngine>);

namespace {

// A sprite that writes what happens to it into a shared log, and whose hit rule a test sets.
class LogSprite : public TSprite {
public:
    // The log is held by reference and written to even during destruction, so it must outlive the
    // sprite.
    LogSprite(TSprite* parent, std::string name, std::vector<std::string>& log)
        : TSprite(parent), m_name(std::move(name)), m_log(log) {}
    // This body runs before the TSprite destructor, so whatever the base frees is logged after its
    // parent.
    ~LogSprite() override { m_log.push_back("free " + m_name); }

    // The line is logged before the hook runs, so anything the hook causes appears after it in the
    // log.
    void OnStep(std::int32_t lagCount) override {
        m_log.push_back("step " + m_name + " " + std::to_string(lagCount));
        if (onStep) onStep();
    }
    void OnPaint() override { m_log.push_back("paint " + m_name); }
    void OnHit(TSprite& other, bool& hitStop) override {
        // The cast is unchecked: a tree whose hits are logged may hold only LogSprite objects or
        // classes derived from it.
        m_log.push_back(m_name + " hits " + static_cast<LogSprite&>(other).m_name);
        if (onHit) onHit(other, hitStop);
    }
    const std::string& Name() const { return m_name; }

    // Both hooks may stay empty; the overrides test them first, since calling an empty
    // std::function throws.
    std::function<void()> onStep;
    std::function<void(TSprite&, bool&)> onHit;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

struct Tree {
    std::vector<std::string> log;  // declared first, so it outlives the sprites that log into it
    TSpriteEngine engine;
    TDirectDrawSurface surface{800, 600};

    // DrawAll paints by overlap with these bounds, so the painting cases are all worked out
    // against 800 by 600.
    Tree() { engine.SetSurface(&surface); }

    // A null parent means the engine here, because NewSprite itself refuses null. The rectangle is
    // relative to the parent and is stored as position plus size: {0, 300, 10, 290} becomes Y 300
    // with Height -10. Sprites added without a rectangle all cover the same 10 by 10 square, so
    // hit tests can rely on them overlapping.
    LogSprite* Add(const std::string& name, TSprite* parent = nullptr, TRect at = {0, 0, 10, 10}) {
        auto* s = NewSprite<LogSprite>(parent ? parent : &engine, name, log);
        s->X = at.Left;
        s->Y = at.Top;
        s->Width = at.Right - at.Left;
        s->Height = at.Bottom - at.Top;
        return s;
    }
    // Returns the lines and leaves the log empty, so the next expectation sees only what happened
    // since.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

std::vector<std::string> Names(const std::vector<TSprite*>& sprites) {
    std::vector<std::string> names;
    for (TSprite* s : sprites) names.push_back(static_cast<LogSprite*>(s)->Name());
    return names;
}

using Log = std::vector<std::string>;

}  // namespace

TEST(SpriteTree, CreationJoinsTheParentAndTheEngine) {
    Tree t;
    LogSprite* a = t.Add("a");
    LogSprite* b = t.Add("b", a);
    LogSprite* c = t.Add("c", b);
    EXPECT_EQ(a->Engine, &t.engine);
    EXPECT_EQ(c->Engine, &t.engine) << "the engine is passed down every level";
    EXPECT_EQ(c->Parent, b);
    // SpriteCount takes in all levels, here a, b and c, while ChildCount on the next line sees
    // only the direct child a.
    EXPECT_EQ(t.engine.SpriteCount, 3);
    EXPECT_EQ(t.engine.ChildCount(), 1);
    EXPECT_EQ(a->ChildAt(0), b);
    EXPECT_TRUE(a->Solid && a->Active && a->Shown && !a->Dying);
    EXPECT_EQ(t.engine.Engine, nullptr);
    EXPECT_EQ(t.engine.Parent, nullptr);

    TSprite loose(nullptr);  // made without a parent: no engine, and nothing counts it
    EXPECT_EQ(loose.Engine, nullptr);
    EXPECT_EQ(loose.CheckHits(), 0);
    loose.Kill();
    EXPECT_FALSE(loose.Dying) << "Kill without an engine does nothing";
    // The constructor accepts a null parent, as the loose sprite shows, but NewSprite needs an
    // owner for what it creates and throws instead.
    EXPECT_THROW(NewSprite<TSprite>(nullptr), ESpriteError);
}

TEST(SpriteTree, AConstructorThatThrowsLeavesNoSpriteBehind) {
    // The throw comes after the TSprite base is complete, so C++ runs the base destructor while
    // unwinding. That destructor has to undo any joining the base constructor did, or the parent
    // would keep a pointer to freed memory.
    struct Refusing : TSprite {
        explicit Refusing(TSprite* parent) : TSprite(parent) { throw std::runtime_error("refused"); }
    };
    Tree t;
    LogSprite* a = t.Add("a");
    EXPECT_THROW(NewSprite<Refusing>(a), std::runtime_error);
    EXPECT_EQ(a->ChildCount(), 0);
    EXPECT_EQ(t.engine.SpriteCount, 1);
    t.engine.MoveTree(1);  // a freed sprite left in the tree would be stepped here
}

TEST(SpriteTree, WorldPositionAddsUpTheParents) {
    Tree t;
    LogSprite* a = t.Add("a");
    LogSprite* b = t.Add("b", a);
    a->X = 10.5;
    a->Y = -3;
    b->X = 0.25;
    b->Y = 7;
    EXPECT_DOUBLE_EQ(b->WorldX(), 10.75);
    EXPECT_DOUBLE_EQ(b->WorldY(), 4);
    b->Width = 5;
    b->Height = -2;
    // Worked through: the left edge is 10.75 cut to 10 and the top is 4; adding Width 5 and Height
    // -2 gives right 15 and bottom 2. The bottom ends up above the top, and it is not swapped.
    TRect r;
    b->GetBounds(r);
    EXPECT_EQ(r, (TRect{10, 4, 15, 2})) << "truncated toward zero, sizes as they stand";
    // The world position is now -10.75 + 0.25 = -10.5, where rounding down would give -11 instead
    // of -10.
    a->X = -10.75;
    b->GetBounds(r);
    EXPECT_EQ(r.Left, -10) << "-10.5 truncates toward zero";
    // Converting a double outside the integer's range is undefined in C++, so the value has to be
    // limited before the cast.
    a->X = 1e12;
    b->GetBounds(r);
    EXPECT_EQ(r.Left, 2147483647) << "far beyond the 32-bit range: held at its end";
}

TEST(SpriteTree, ChildAtErrorsNameTheIndex) {
    Tree t;
    LogSprite* a = t.Add("a");
    try {
        // A sprite that has no children yet reports a bad index with ESpriteError; once it has
        // one, the same call throws EListError with a different text, as the loop below expects.
        a->ChildAt(3);
        ADD_FAILURE() << "no error";
    } catch (const ESpriteError& e) {
        EXPECT_STREQ(e.what(), "Index of the list exceeds the range. (3)");
    }
    t.Add("b", a);
    // With one child only index 0 is valid, so these are the nearest wrong values on either side.
    for (int index : {1, -1}) {
        try {
            a->ChildAt(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const EListError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

TEST(PaintOrder, EqualZNewestFirstAndChangeZ) {
    Tree t;
    LogSprite* a = t.Add("a");
    LogSprite* b = t.Add("b");
    LogSprite* c = t.Add("c");
    EXPECT_EQ(Names(t.engine.PaintOrder()), (Log{"c", "b", "a"})) << "the oldest is painted on top";
    b->ChangeZ(0);
    EXPECT_EQ(Names(t.engine.PaintOrder()), (Log{"c", "b", "a"})) << "the same Z keeps the place";
    // Z 1 puts a behind the whole Z 0 group in the order, which is where it already stood, so the
    // list looks the same. The move still counts: on returning to 0 it enters that group as the
    // newest arrival, ahead of c and b.
    a->ChangeZ(1);
    EXPECT_EQ(Names(t.engine.PaintOrder()), (Log{"c", "b", "a"}));
    a->ChangeZ(0);
    EXPECT_EQ(Names(t.engine.PaintOrder()), (Log{"a", "c", "b"})) << "back to 0: front of its group";
    c->ChangeZ(-2);
    EXPECT_EQ(Names(t.engine.PaintOrder()), (Log{"c", "a", "b"}));
    EXPECT_EQ(t.engine.ChildAt(0), a) << "creation order never changes";
    EXPECT_EQ(t.engine.ChildAt(2), c);

    t.engine.DrawAll();
    EXPECT_EQ(t.Take(), (Log{"paint c", "paint a", "paint b"}));
}

// Against a model: ascending Z, and among equal Z the one placed last (created or moved) first.
TEST(PaintOrder, StaysSortedThroughRandomChanges) {
    Tree t;
    // The seed is fixed, so a failing step number comes back on each run.
    std::mt19937 rng(7);
    std::vector<LogSprite*> sprites;
    std::vector<int> placedAt;
    int clock = 0;
    // The two extremes catch a comparison done by subtraction, which would overflow. The lowest
    // value is written as a difference because 2147483648 does not fit an int literal.
    const int zs[] = {-2, 0, 3, 5, 10, 11, -2147483647 - 1, 2147483647};
    for (int i = 0; i < 60; ++i) {
        // The first twelve rounds each add a sprite, later ones about half the time; every round
        // also makes one ChangeZ call.
        if (sprites.size() < 12 || rng() % 2) {
            char name[16];
            std::snprintf(name, sizeof name, "s%d", i);
            sprites.push_back(t.Add(name));
            placedAt.push_back(clock++);
        }
        const std::size_t pick = rng() % sprites.size();
        const int newZ = zs[rng() % 8];
        // This must be compared before ChangeZ runs, since afterwards Z already equals newZ.
        // Setting the same Z keeps the old stamp because such a call must not move the sprite.
        if (newZ != sprites[pick]->Z) placedAt[pick] = clock++;
        sprites[pick]->ChangeZ(newZ);

        std::vector<std::size_t> model(sprites.size());
        for (std::size_t k = 0; k < model.size(); ++k) model[k] = k;
        std::sort(model.begin(), model.end(), [&](std::size_t x, std::size_t y) {
            if (sprites[x]->Z != sprites[y]->Z) return sprites[x]->Z < sprites[y]->Z;
            // Stamps come from one rising clock and never repeat, so no two entries tie and the
            // unstable std::sort still gives a single answer.
            return placedAt[x] > placedAt[y];
        });
        std::vector<TSprite*> expected;
        for (std::size_t k : model) expected.push_back(sprites[k]);
        ASSERT_EQ(Names(t.engine.PaintOrder()), Names(expected)) << "after step " << i;
    }
}

TEST(MoveTree, DepthFirstInCreationOrderSkippingInactiveSubtrees) {
    Tree t;
    LogSprite* a = t.Add("a");
    t.Add("a1", a);
    LogSprite* b = t.Add("b");
    t.Add("b1", b);
    t.Add("c");
    a->ChangeZ(9);  // paint order plays no part in stepping
    // Switching off b also keeps b1 from being stepped, although b1 itself is still active.
    b->Active = false;
    t.engine.MoveTree(16);
    EXPECT_EQ(t.Take(), (Log{"step a 16", "step a1 16", "step c 16"}));
}

TEST(MoveTree, ASpriteMadeDuringThePassWaitsForTheNext) {
    Tree t;
    LogSprite* a = t.Add("a");
    bool made = false;
    // The flag limits the hook to one creation; without it the second pass would add another
    // sprite. The new sprite joins at the end, behind b, so a walk that reread the child count as
    // it went would reach it in the same pass.
    a->onStep = [&] {
        if (!std::exchange(made, true)) t.Add("new");
    };
    t.Add("b");
    t.engine.MoveTree(1);
    EXPECT_EQ(t.Take(), (Log{"step a 1", "step b 1"}));
    t.engine.MoveTree(2);
    EXPECT_EQ(t.Take(), (Log{"step a 2", "step b 2", "step new 2"}));
}

TEST(DrawTree, PaintsWhatOverlapsTheSurface) {
    struct Case {
        const char* what;
        TRect at;
        bool painted;
    };
    // The edges are compared strictly, with right and bottom exclusive: a right edge of 0 fails 0
    // > 0, while 1 passes. For the negative heights, top 300 is less than 600 and bottom 290 is
    // greater than 0, so the sprite paints; top 700 fails the first comparison.
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, true},
        {"right edge at x 0", {-10, 0, 0, 10}, false},
        {"one pixel over the left edge", {-10, 0, 1, 10}, true},
        {"left edge at the surface's right", {800, 0, 810, 10}, false},
        {"bottom edge at y 0", {0, -10, 10, 0}, false},
        {"negative height at y 300", {0, 300, 10, 290}, true},
        {"negative height below the surface", {0, 700, 10, 690}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        t.Add("s", nullptr, c.at);
        // A stale count shows that DrawAll starts from zero instead of adding to the previous
        // frame.
        t.engine.PaintCount = 99;
        t.engine.DrawAll();
        EXPECT_EQ(t.engine.PaintCount, c.painted ? 1 : 0);
        EXPECT_EQ(t.Take(), c.painted ? Log{"paint s"} : Log{});
    }
}

TEST(DrawTree, HiddenSubtreesAndParentsUnderChildren) {
    Tree t;
    LogSprite* a = t.Add("a");
    t.Add("a1", a);
    LogSprite* b = t.Add("b");
    t.Add("b1", b);
    LogSprite* off = t.Add("off", nullptr, {-50, 0, -40, 10});
    // Its world position is -50 + 60 = 10, so it spans x 10 to 20 on the surface. Being off the
    // surface therefore skips only the sprite itself, whereas Shown = false on b drops b1 as well.
    t.Add("child of off", off, {60, 0, 70, 10});  // its parent is off the surface, it is not
    b->Shown = false;
    t.engine.DrawAll();
    EXPECT_EQ(t.Take(), (Log{"paint child of off", "paint a", "paint a1"}));
    EXPECT_EQ(t.engine.PaintCount, 3);
}

TEST(SetSurface, NothingKeepsTheLastBounds) {
    TSpriteEngine engine;
    TDirectDrawSurface s(320, 200);
    engine.SetSurface(&s);
    EXPECT_EQ(engine.SurfaceBounds, (TRect{0, 0, 320, 200}));
    EXPECT_EQ(engine.Width, 320);
    EXPECT_EQ(engine.Height, 200);
    // Null clears the pointer only; the bounds and the size stay usable after the surface has
    // gone.
    engine.SetSurface(nullptr);
    EXPECT_EQ(engine.Surface, nullptr);
    EXPECT_EQ(engine.SurfaceBounds, (TRect{0, 0, 320, 200}));
    EXPECT_EQ(engine.Width, 320);
}

TEST(RectsOverlap, StrictComparisonsOnTheValuesAsTheyStand) {
    struct Case {
        const char* what;
        TRect a, b;
        bool expected;
    };
    // An empty rectangle gets no special treatment. {5, 5, 5, 5} passes because 5 < 10 and 5 > 0
    // on both axes, while {0, 0, 0, 0} fails on 0 > 0.
    const Case cases[] = {
        {"sharing only a vertical edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {"sharing only a horizontal edge", {0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {"sharing one pixel", {0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {"one inside the other", {0, 0, 10, 10}, {2, 2, 4, 4}, true},
        {"negative height inside the span", {0, 0, 800, 600}, {0, 300, 10, 290}, true},
        {"empty rect strictly inside", {0, 0, 10, 10}, {5, 5, 5, 5}, true},
        {"empty rect on the corner", {0, 0, 10, 10}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.expected);
    }
}

TEST(CheckHits, CandidatesAndSkips) {
    Tree t;
    LogSprite* tester = t.Add("T", nullptr, {0, 0, 10, 10});
    t.Add("edge", nullptr, {10, 0, 20, 10});
    t.Add("over", nullptr, {5, 5, 15, 15});
    t.Add("own child", tester, {1, 1, 2, 2});
    LogSprite* soft = t.Add("soft", nullptr, {0, 0, 10, 10});
    t.Add("under soft", soft, {0, 0, 10, 10});
    LogSprite* dying = t.Add("dying", nullptr, {0, 0, 10, 10});
    // A sprite that is not solid hides its children from the test too: "under soft" overlaps T
    // completely and is still not hit.
    soft->Solid = false;
    dying->Kill();
    // The walk is depth first in creation order, which is why T's own child comes before its
    // siblings. T itself is passed over, "edge" merely shares x = 10, and "dying" counts because a
    // killed sprite remains a target until it is freed.
    EXPECT_EQ(tester->CheckHits(), 3);
    EXPECT_EQ(t.Take(), (Log{"T hits own child", "T hits over", "T hits dying"}));

    EXPECT_EQ(dying->CheckHits(), 0) << "a dying tester tests nothing";
    EXPECT_EQ(soft->CheckHits(), 0) << "nor does one that is not solid";
    EXPECT_EQ(t.Take(), Log{});
}

TEST(CheckHits, AcceptsHitIsAskedOfBothInTurn) {
    struct Picky : LogSprite {
        using LogSprite::LogSprite;
        bool answer = true;
        int asked = 0;
        // The comma expression counts the call and then returns the preset answer, so the test
        // sees who was asked as well as the outcome.
        bool AcceptsHit(TSprite&) override { return ++asked, answer; }
    };
    struct Case {
        const char* what;
        bool testerSays, otherSays;
        int testerAsked, otherAsked, hits;
    };
    const Case cases[] = {
        {"both accept", true, true, 1, 1, 1},
        {"the tester refuses: the other is not asked", false, true, 1, 0, 0},
        {"the other refuses", true, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        auto* tester = NewSprite<Picky>(&t.engine, "T", t.log);
        auto* other = NewSprite<Picky>(&t.engine, "O", t.log);
        // These sprites bypass the tree's Add helper, so they need a size here before they can
        // overlap.
        tester->Width = tester->Height = other->Width = other->Height = 4;
        tester->answer = c.testerSays;
        other->answer = c.otherSays;
        EXPECT_EQ(tester->CheckHits(), c.hits);
        EXPECT_EQ(tester->asked, c.testerAsked);
        EXPECT_EQ(other->asked, c.otherAsked);
    }
}

TEST(CheckHits, ATesterThatKillsItselfStillHitsLaterSprites) {
    Tree t;
    LogSprite* tester = t.Add("T");
    t.Add("a");
    LogSprite* b = t.Add("b");
    t.Add("b1", b);
    t.Add("c");
    // The hook runs for all three hits, but only the first Kill has an effect.
    tester->onHit = [&](TSprite&, bool&) { tester->Kill(); };
    EXPECT_EQ(tester->CheckHits(), 3);
    // HitStop keeps the walk out of b's children, but the siblings are still tested
    EXPECT_EQ(t.Take(), (Log{"T hits a", "T hits b", "T hits c"}));
    EXPECT_TRUE(t.engine.HitStop);
}

TEST(CheckHits, ANestedTestTakesOverTheRestOfThePass) {
    Tree t;
    LogSprite* tester = t.Add("T", nullptr, {0, 0, 10, 10});
    t.Add("a", nullptr, {0, 0, 10, 10});
    t.Add("b", nullptr, {0, 0, 10, 10});
    t.Add("far", nullptr, {100, 100, 110, 110});
    LogSprite* effect = nullptr;
    // Hit source, count and stop flag live in the engine and not in the call, so a CheckHits made
    // from inside OnHit overwrites those of the pass that is still running. The guard on effect
    // keeps this hook to a single spark.
    tester->onHit = [&](TSprite&, bool&) {
        if (effect) return;
        tester->Kill();
        effect = t.Add("E", nullptr, {95, 95, 105, 105});  // a spark away from the tester
        // The outer pass had counted 1 for a; this call starts the count again and reaches 1 with
        // far. When the outer pass resumes it adds far once more, which makes the 2 it returns.
        EXPECT_EQ(effect->CheckHits(), 1);
    };
    // the spark's own test finds "far"; the outer pass then goes on over b and far with the
    // spark as HitSource: b is out of the spark's reach, far is hit again, and the count is the spark's
    EXPECT_EQ(tester->CheckHits(), 2);
    EXPECT_EQ(t.Take(), (Log{"T hits a", "E hits far", "E hits far"}));
    EXPECT_EQ(t.engine.HitSource, effect);
}

TEST(Kill, FreeDyingInReverseKillOrder) {
    Tree t;
    LogSprite* a = t.Add("a");
    LogSprite* b = t.Add("b");
    LogSprite* c = t.Add("c");
    t.Add("b1", b);
    t.Add("b2", b);
    c->Kill();
    a->Kill();
    b->Kill();
    c->Kill();
    EXPECT_EQ(t.engine.DyingList, (std::vector<TSprite*>{c, a, b})) << "a second Kill does nothing";
    // Kill only queues: all five sprites, the two children of b included, are still counted and
    // linked until FreeDying.
    EXPECT_EQ(t.engine.SpriteCount, 5);
    t.engine.MoveTree(3);
    EXPECT_EQ(t.Take(), (Log{"step a 3", "step b 3", "step b1 3", "step b2 3", "step c 3"})) << "the dying still move";
    t.engine.FreeDying();
    // (a sprite logs as its destruction begins; its children go right after, last created first)
    EXPECT_EQ(t.Take(), (Log{"free b", "free b2", "free b1", "free a", "free c"}));
    EXPECT_EQ(t.engine.SpriteCount, 0);
    EXPECT_TRUE(t.engine.DyingList.empty());
    EXPECT_EQ(t.engine.ChildCount(), 0);
    EXPECT_TRUE(t.engine.PaintOrder().empty());
    // Capacity is checked and not just size, because the list's storage must be released along
    // with the last child.
    EXPECT_EQ(t.engine.Children().capacity(), 0u) << "no children, no list";
}

TEST(Kill, ADyingChildLeavesTheListWithItsParent) {
    Tree t;
    LogSprite* a = t.Add("a");
    LogSprite* a1 = t.Add("a1", a);
    LogSprite* b = t.Add("b");
    // The child is queued before its parent, so the list is a1, a, b. Freeing from the back
    // destroys a1 as part of a while its own entry is still waiting; unless destruction removed
    // that entry, the loop would go on to free a1 a second time.
    a1->Kill();
    a->Kill();
    b->Kill();
    t.engine.FreeDying();  // b, then a, whose destruction takes a1 off the list
    EXPECT_EQ(t.Take(), (Log{"free b", "free a", "free a1"}));
    EXPECT_EQ(t.engine.SpriteCount, 0);
}

TEST(Destroy, TheEngineTakesItsSpritesLastCreatedFirst) {
    // The log sits outside the inner scope because the sprites write to it while the engine is
    // being destroyed.
    std::vector<std::string> log;
    {
        TSpriteEngine engine;
        auto* a = NewSprite<LogSprite>(&engine, "a", log);
        NewSprite<LogSprite>(a, "a1", log);
        NewSprite<LogSprite>(a, "a2", log);
        NewSprite<LogSprite>(&engine, "b", log);
        // A killed sprite that FreeDying never reached must still be freed exactly once, by its
        // parent: the final log has four lines for four sprites.
        a->ChildAt(0)->Kill();
        EXPECT_EQ(engine.SpriteCount, 4);
    }
    EXPECT_EQ(log, (Log{"free b", "free a", "free a2", "free a1"}));
}
