// The display's notifications, readiness, set-up failure and mode choice, on the headless twin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/headless_display.hpp"

namespace {

using N = TDXDrawNotifyType;

// The expected logs below compare these strings, so each text has to match its enumerator. With no
// default case, a value outside the list falls through to "?", which shows up in a failing log
// instead of being lost.
const char* Name(N n) {
    switch (n) {
        case N::SurfaceSizeSet: return "SurfaceSizeSet";
        case N::Initializing: return "Initializing";
        case N::Initialized: return "Initialized";
        case N::SurfaceInitialized: return "SurfaceInitialized";
        case N::Restored: return "Restored";
        case N::SurfaceFinalizing: return "SurfaceFinalizing";
        case N::Finalizing: return "Finalizing";
        case N::BeingDestroyed: return "BeingDestroyed";
    }
    return "?";
}

// Every handler writes "who:what" into one shared log, so order across handlers shows.
struct Log {
    std::vector<std::string> Lines;
    // The returned handler copies the name but keeps a plain pointer to this log, so the log has
    // to live as long as a display may still call the handler.
    TDXDrawNotifyEvent Handler(const std::string& who) {
        return [this, who](TDXDraw&, N n) { Lines.push_back(who + ":" + Name(n)); };
    }
};

using Lines = std::vector<std::string>;

TEST(DisplayNotifications, RegisteringBeforeSetUpHearsOnlySurfaceSizeSet) {
    Log log;  // outlives the display, which tells it BeingDestroyed
    platform::HeadlessDisplay display;
    int images = 0;
    // The address of the int is what identifies the handler for later replacement or removal; the
    // value of the int is not used.
    display.RegisterNotifyEvent(&images, log.Handler("images"));
    EXPECT_EQ(log.Lines, Lines({"images:SurfaceSizeSet"}));
}

TEST(DisplayNotifications, SetUpTellsHandlersInReverseOrderOfRegistration) {
    Log log;  // outlives the display, which tells it BeingDestroyed
    platform::HeadlessDisplay display;
    int images = 0, engine = 0;
    display.RegisterNotifyEvent(&images, log.Handler("images"));
    display.RegisterNotifyEvent(&engine, log.Handler("engine"));
    // Each registration has already logged its own SurfaceSizeSet. Clearing drops those two lines,
    // so the log starts with what Initialize sends.
    log.Lines.clear();
    display.Initialize();
    // One notification goes round every handler, the last registered first, before the next
    // notification starts: five notifications to two handlers give these ten lines.
    EXPECT_EQ(log.Lines,
              Lines({"engine:Initializing",
                     "images:Initializing",
                     "engine:SurfaceSizeSet",
                     "images:SurfaceSizeSet",
                     "engine:Initialized",
                     "images:Initialized",
                     "engine:SurfaceInitialized",
                     "images:SurfaceInitialized",
                     "engine:Restored",
                     "images:Restored"}));
    EXPECT_TRUE(display.Initialized());
    ASSERT_NE(display.Surface(), nullptr);
    EXPECT_EQ(display.SurfaceWidth(), 800);
    EXPECT_EQ(display.SurfaceHeight(), 600);
}

TEST(DisplayNotifications, RegisteringAfterSetUpReplaysTheSetUp) {
    Log log;
    platform::HeadlessDisplay display;
    display.Initialize();
    int late = 0;
    display.RegisterNotifyEvent(&late, log.Handler("late"));
    // The replay keeps the order of a real set-up but leaves out Initializing, since by now the
    // set-up is over: four lines where a handler registered earlier would have heard five.
    EXPECT_EQ(log.Lines,
              Lines({"late:SurfaceSizeSet", "late:Initialized", "late:SurfaceInitialized", "late:Restored"}));
}

TEST(DisplayNotifications, RegisteringAgainReplacesTheHandlerInItsPlace) {
    Log log;  // outlives the display, which tells it BeingDestroyed
    platform::HeadlessDisplay display;
    int a = 0, b = 0;
    display.RegisterNotifyEvent(&a, log.Handler("a1"));
    display.RegisterNotifyEvent(&b, log.Handler("b"));
    // The key &a is already registered, so this swaps the handler and keeps its place. Told in
    // reverse order, b therefore still comes first; had a2 been added at the end, it would be told
    // before b.
    display.RegisterNotifyEvent(&a, log.Handler("a2"));
    log.Lines.clear();
    display.Initialize();
    // Stops the test here if the log is too short, because the next two lines index into it.
    ASSERT_GE(log.Lines.size(), 2u);
    EXPECT_EQ(log.Lines[0], "b:Initializing");
    EXPECT_EQ(log.Lines[1], "a2:Initializing");
    // Five set-up notifications to two handlers make 10 lines; if a1 were still registered there
    // would be 15.
    EXPECT_EQ(log.Lines.size(), 10u) << "the first handler of a must be gone";
}

TEST(DisplayNotifications, RemovalWhileSetUpTellsFinalizing) {
    struct Case {
        const char* what;
        bool setUp;
        Lines expected;
    };
    const Case cases[] = {
        {"removed while set up", true, {"x:SurfaceFinalizing", "x:Finalizing"}},
        {"removed before any set-up", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::HeadlessDisplay display;
        if (c.setUp) display.Initialize();
        // Unlike in the tests above, this log dies before the display. That works only because x
        // is removed before the scope ends, so the display's destructor has no handler left that
        // points to it.
        Log log;
        int x = 0;
        display.RegisterNotifyEvent(&x, log.Handler("x"));
        // Drops what the registration itself logged: the four replayed lines when the display is
        // set up, the single SurfaceSizeSet when it is not.
        log.Lines.clear();
        display.UnRegisterNotifyEvent(&x);
        EXPECT_EQ(log.Lines, c.expected);
        // In the set-up case this release would send the two finalizing notices a second time if x
        // were still registered.
        display.Finalize();
        EXPECT_EQ(log.Lines, c.expected) << "a removed handler hears nothing more";
    }
}

TEST(DisplayNotifications, ReleaseThenDestructionInOrder) {
    Log log;
    int a = 0, b = 0;
    {
        // The inner block ends the display's life while the log and both keys still exist, so the
        // lines written by its destructor can be checked afterwards. No explicit Finalize is
        // called: destruction has to release the surfaces first and send BeingDestroyed last.
        platform::HeadlessDisplay display;
        display.RegisterNotifyEvent(&a, log.Handler("a"));
        display.RegisterNotifyEvent(&b, log.Handler("b"));
        display.Initialize();
        log.Lines.clear();
    }
    EXPECT_EQ(log.Lines,
              Lines({"b:SurfaceFinalizing",
                     "a:SurfaceFinalizing",
                     "b:Finalizing",
                     "a:Finalizing",
                     "b:BeingDestroyed",
                     "a:BeingDestroyed"}));
}

TEST(DisplayNotifications, AHandlerMayRemoveAnotherWhileBeingTold) {
    Log log;  // outlives the display, which tells it BeingDestroyed
    platform::HeadlessDisplay display;
    int a = 0, b = 0;
    display.RegisterNotifyEvent(&a, log.Handler("a"));
    // Being registered last, b is told first, so it removes a in the middle of the Initializing
    // round, before a has had its turn. The display must cope with its handler list changing while
    // it walks it.
    display.RegisterNotifyEvent(&b, [&](TDXDraw& d, N n) {
        log.Lines.push_back(std::string("b:") + Name(n));
        if (n == N::Initializing) d.UnRegisterNotifyEvent(&a);
    });
    log.Lines.clear();
    display.Initialize();
    ASSERT_FALSE(log.Lines.empty());
    EXPECT_EQ(log.Lines.front(), "b:Initializing");
    // rfind with position 0 can match only at the start of the line, so a result of 0 means the
    // line begins with "a:". The removal came before the set-up was complete, so a may not hear a
    // finalizing notice either.
    for (const std::string& line : log.Lines) EXPECT_NE(line.rfind("a:", 0), 0u) << line;
}

TEST(DisplaySetUp, FailureLeavesTheDisplayReleasedAndIsNotTriedAgain) {
    Log log;  // outlives the display, which tells it BeingDestroyed
    platform::HeadlessDisplay display;
    int x = 0;
    display.RegisterNotifyEvent(&x, log.Handler("x"));
    log.Lines.clear();
    display.FailSetUpWith("Primary Surface cannot be made");
    // EXPECT_THROW checks only the type. The inner catch compares the message and then rethrows,
    // without which the macro would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                display.Initialize();
            } catch (const EDirectDrawError& e) {
                EXPECT_STREQ(e.what(), "Primary Surface cannot be made");
                throw;
            }
        },
        EDirectDrawError);
    // The failure comes after Initializing went out. No later set-up notice follows, and no
    // finalizing notice either.
    EXPECT_EQ(log.Lines, Lines({"x:Initializing"}));
    EXPECT_FALSE(display.Initialized());
    EXPECT_FALSE(display.IsReady());
    EXPECT_EQ(display.Surface(), nullptr);
    display.FailSetUpWith("");
    // This call must neither throw nor set the display up: the earlier failure is remembered.
    display.Initialize();
    EXPECT_FALSE(display.Initialized()) << "a failed set-up is not tried again";
    display.Flip();
    EXPECT_EQ(display.Presents(), 0u) << "Flip presents nothing while not ready";
}

TEST(DisplayReadiness, LostSurfacesAreRestoredBlackAndHandlersHearRestored) {
    Log log;
    platform::HeadlessDisplay display;
    EXPECT_FALSE(display.IsReady()) << "not set up yet";
    display.Initialize();
    EXPECT_TRUE(display.IsReady());
    int x = 0;
    display.RegisterNotifyEvent(&x, log.Handler("x"));
    // A non-zero fill, so that the zero pixels checked below prove the restored surface was
    // blacked out and did not merely keep its contents.
    display.Surface()->Fill(0xFFFF);
    log.Lines.clear();

    // The argument decides whether the lost surfaces can come back: with true the display is ready
    // again and says Restored, with false it stays not ready and tells nobody.
    display.LoseSurfaces(true);
    EXPECT_TRUE(display.IsReady());
    EXPECT_EQ(log.Lines, Lines({"x:Restored"}));
    // Pixels (0, 0) and (799, 599) are opposite corners of the 800 x 600 surface, so a partial
    // clearing is likely to show.
    EXPECT_EQ(display.Surface()->Pixel(0, 0), 0u);
    EXPECT_EQ(display.Surface()->Pixel(799, 599), 0u);

    log.Lines.clear();
    display.LoseSurfaces(false);
    EXPECT_FALSE(display.IsReady());
    EXPECT_TRUE(log.Lines.empty());
    display.Flip();
    EXPECT_EQ(display.Presents(), 0u);
}

TEST(DisplayReadiness, NotReadyInsideItsOwnNotifications) {
    platform::HeadlessDisplay display;
    std::vector<bool> readyWhenTold;
    int x = 0;
    display.RegisterNotifyEvent(&x, [&](TDXDraw& d, N n) {
        if (n == N::Initializing || n == N::SurfaceFinalizing) readyWhenTold.push_back(d.IsReady());
    });
    display.Initialize();
    // The release has to happen here, while readyWhenTold still exists: it is declared after the
    // display and so dies before it. The BeingDestroyed sent later does not touch it, as the
    // handler records only two kinds of notice.
    display.Finalize();
    EXPECT_EQ(readyWhenTold, std::vector<bool>({false, false}));
}

TEST(ChooseDisplayMode, FollowsTheFallbackRule) {
    struct Case {
        const char* what;
        std::vector<DisplayMode> offered;
        std::optional<DisplayMode> expected;
    };
    // Only 16-bit modes count. An exact 800 x 600 wins; otherwise the smallest larger 4:3 mode;
    // otherwise the smallest of the rest. 1400 x 1050 is 4:3 (1400 * 3 = 1050 * 4 = 4200) and so
    // beats the smaller 1280 x 720, while 1280 x 1024 is not (3840 against 4096). Both sides must
    // be large enough: 1024 x 576 fails on its height.
    const Case cases[] = {
        {"800 x 600 exactly, among larger ones",
         {{1024, 768, 16}, {800, 600, 16}, {640, 480, 16}},
         DisplayMode{800, 600, 16}},
        {"800 x 600 at another depth does not count", {{800, 600, 32}, {1024, 768, 16}}, DisplayMode{1024, 768, 16}},
        {"the smallest larger 4:3 mode",
         {{1600, 1200, 16}, {1280, 1024, 16}, {1024, 768, 16}, {1152, 864, 16}},
         DisplayMode{1024, 768, 16}},
        {"4:3 preferred over a smaller wide mode", {{1280, 720, 16}, {1400, 1050, 16}}, DisplayMode{1400, 1050, 16}},
        {"only other ratios: the smallest by width, then height",
         {{1920, 1080, 16}, {1280, 800, 16}, {1280, 720, 16}},
         DisplayMode{1280, 720, 16}},
        {"too small in one direction", {{1024, 576, 16}, {640, 480, 16}}, std::nullopt},
        {"no 16-bit mode", {{1024, 768, 32}, {800, 600, 24}}, std::nullopt},
        {"no mode at all", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DisplayMode> got = ChooseDisplayMode(c.offered);
        // Both must agree on whether there is a mode at all; past this point a value in got means
        // that expected holds one too.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->Width, c.expected->Width);
            EXPECT_EQ(got->Height, c.expected->Height);
            EXPECT_EQ(got->BitCount, 16);
        }
    }
}

TEST(ChooseDisplayMode, NoModeMessage) {
    EXPECT_EQ(DisplayModeErrorText(), "Display mode cannot be changed (800x600 16bit)");
}

}  // namespace
