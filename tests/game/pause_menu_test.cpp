// The menu under the pause: moving through it, changing values within their limits, going back a
// level, binding by pressing with the refusals said on screen, and its lines drawn as the HUD's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/hud.hpp"
#include "game/pause_menu.hpp"

#include "platform/surface.hpp"
#include "platform/headless_display.hpp"
#include "platform/virtual_keys.hpp"

namespace {

// Any pixel still equal to this value was left alone by the drawing, which is how the last drawing
// test finds the edges of the box.
constexpr std::uint16_t kSky = 0xFFFF;  // white: the box tells from it at every pixel

// Gives the menu predictable names: Space by word, any other key as the character of its code, so
// 'G' reads "G", and a pad input as "b" with its index.
PauseMenu Menu(MenuValues values = {}) {
    return PauseMenu(
        std::move(values),
        [](std::uint16_t key) {
            if (key == vk::kSpace) return std::string("Space");
            return std::string(1, static_cast<char>(key));
        },
        [](platform::PadInput input) { return "b" + std::to_string(input.Index); });
}

// Text of the first line marked as selected, or an empty string when there is none, so a lost
// selection fails the comparison instead of crashing.
std::string SelectedText(const PauseMenu& menu) {
    for (const PauseMenu::Line& line : menu.Lines())
        if (line.Selected) return line.Text;
    return "";
}

// Throws away the event each press returns; tests that care about the event call Press themselves.
void Go(PauseMenu& menu, MenuKey key, int times) {
    for (int i = 0; i < times; ++i) menu.Press(key);
}

TEST(PauseMenu, TheTopScreenInItsOrderAndMovingWrapsAround) {
    PauseMenu menu = Menu();
    menu.Open();
    const std::vector<std::string> starts = {"Продолжить", "Музыка", "Эффекты", "Управление", "Экран",
                                             "Пауза при потере фокуса", "Зал славы", "Игра дня", "Язык / Language", "Выход"};
    const std::vector<PauseMenu::Line> lines = menu.Lines();
    ASSERT_EQ(lines.size(), starts.size());
    // rfind from position 0 returns 0 only when the line begins with the given text. Just the
    // start is compared because some items carry their value after the name.
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(lines[i].Text.rfind(starts[i], 0), 0u) << lines[i].Text;
    EXPECT_EQ(SelectedText(menu), "Продолжить");
    menu.Press(MenuKey::Up);
    // The ten items are numbered 0 to 9.
    EXPECT_EQ(menu.Selected(), 9) << "up from the first item is the last";
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Selected(), 0);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Continue);
    EXPECT_EQ(menu.Press(MenuKey::Back), MenuEvent::Continue) << "back from the top goes on";
    // The selection is still on item 0, so one step up wraps to 9, the way out. Two more steps up
    // reach 7, the day's game.
    Go(menu, MenuKey::Up, 1);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Quit);
    Go(menu, MenuKey::Up, 2);  // over the language
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::DailyGame);
    // One call refuses watching and the day's game alike, but the day's game answers with its own
    // note, not with the text passed in here.
    menu.RefuseWatches(kMenuNoWatchWhileRecording);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::None) << "with --record the day's game would end its file";
    EXPECT_EQ(menu.Note(), kMenuNoDailyWhileRecording);
}

TEST(PauseMenu, VolumesMoveInTensWithinZeroToAHundred) {
    MenuValues values;
    values.Music = 100;
    values.Effects = 30;
    PauseMenu menu = Menu(values);
    menu.Open();
    menu.Press(MenuKey::Down);
    // At the limit the value stays put, yet the event is still reported.
    EXPECT_EQ(menu.Press(MenuKey::Right), MenuEvent::Music);
    EXPECT_EQ(menu.Values().Music, 100) << "no further than 100";
    // Five steps of ten bring 100 down to 50.
    Go(menu, MenuKey::Left, 5);
    EXPECT_EQ(menu.Values().Music, 50);
    EXPECT_EQ(SelectedText(menu), "Музыка: ‹ 50 ›");
    menu.Press(MenuKey::Down);
    // The effects start at 30, so the third step reaches 0 and the last two must not go below it.
    Go(menu, MenuKey::Left, 5);
    EXPECT_EQ(menu.Values().Effects, 0) << "no lower than 0";
    EXPECT_EQ(menu.Values().Music, 50);
    // Three steps down from the effects, item 2, reach item 5, the pause on focus loss.
    menu.Press(MenuKey::Down);
    menu.Press(MenuKey::Down);
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::PauseOnFocusLoss);
    EXPECT_FALSE(menu.Values().PauseOnFocusLoss);
}

TEST(PauseMenu, BackLeavesAScreenForTheItemThatOpenedIt) {
    PauseMenu menu = Menu();
    menu.Open();
    Go(menu, MenuKey::Down, 4);  // the screen
    menu.Press(MenuKey::Choose);
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Display);
    EXPECT_EQ(menu.Title(), "ЭКРАН");
    // Inside a screen Back is handled by the menu itself and reports nothing, while on the top
    // screen it reports Continue.
    EXPECT_EQ(menu.Press(MenuKey::Back), MenuEvent::None);
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Top);
    EXPECT_EQ(SelectedText(menu), "Экран");
}

TEST(PauseMenu, TheScreenItems) {
    MenuValues values;
    values.FullScreen = true;
    values.WindowSizes = {{400, 300}, {800, 600}, {1600, 1200}};
    // Not one of the presets, so the first step has to find its neighbour by size instead of by
    // position in the list.
    values.WindowSize = {1000, 750};  // a size the player dragged the window to
    PauseMenu menu = Menu(values);
    menu.Open();
    Go(menu, MenuKey::Down, 4);
    menu.Press(MenuKey::Choose);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::FullScreen);
    EXPECT_FALSE(menu.Values().FullScreen);
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Press(MenuKey::Left), MenuEvent::WindowSize);
    EXPECT_EQ(menu.Values().WindowSize, (std::pair{800, 600})) << "left from a dragged size: the preset under it";
    // The second step left goes from 800 by 600 to 400 by 300, and the third finds nothing
    // smaller. Unlike the volumes, a window size at its limit reports no event.
    EXPECT_EQ(menu.Press(MenuKey::Left), MenuEvent::WindowSize);
    EXPECT_EQ(menu.Press(MenuKey::Left), MenuEvent::None) << "no smaller than the smallest preset";
    EXPECT_EQ(menu.Values().WindowSize, (std::pair{400, 300}));
    // Two steps reach 1600 by 1200 from the smallest preset; the other three must leave it there.
    Go(menu, MenuKey::Right, 5);
    EXPECT_EQ(menu.Values().WindowSize, (std::pair{1600, 1200}));
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Press(MenuKey::Right), MenuEvent::Scaling);
    EXPECT_TRUE(menu.Values().SharpScaling);
}

TEST(PauseMenu, BindingByPressingWithRefusalsSaidOnScreen) {
    PauseMenu menu = Menu();
    menu.Open();
    Go(menu, MenuKey::Down, 3);
    menu.Press(MenuKey::Choose);
    ASSERT_EQ(menu.Current(), PauseMenu::Screen::Controls);
    // The name function above says "Space", yet the line shows the word in the menu's language.
    // The pad names appear as they were given.
    EXPECT_EQ(menu.Lines()[4].Text, "Огонь:  пробел  ·  b0, b5") << "fire's key and pad inputs, in words where they have them";
    Go(menu, MenuKey::Down, 4);
    menu.Press(MenuKey::Choose);
    // Fatal, because the BindKey calls below only mean something while the menu waits for a key.
    ASSERT_TRUE(menu.Binding());
    EXPECT_EQ(menu.Title(), "НАЗНАЧИТЬ: Огонь");

    // A refused key returns None, stays unbound and puts its own name in the note. The menu goes
    // on waiting, so several refusals can follow one another.
    EXPECT_EQ(menu.BindKey('G'), MenuEvent::None);
    EXPECT_TRUE(menu.Binding()) << "a hidden key leaves the menu waiting";
    EXPECT_NE(menu.Note().find("G"), std::string::npos);
    EXPECT_EQ(menu.BindKey(vk::kF11), MenuEvent::None);
    EXPECT_NE(menu.Note().find("F11"), std::string::npos);
    // Escape is refused like the others and does not cancel the binding; Backspace is the key that
    // does.
    EXPECT_EQ(menu.BindKey(vk::kEscape), MenuEvent::None);
    EXPECT_NE(menu.Note().find("Esc"), std::string::npos);

    // An accepted key ends the wait and clears the last refusal from the note.
    EXPECT_EQ(menu.BindKey('F'), MenuEvent::Controls);
    EXPECT_FALSE(menu.Binding());
    EXPECT_TRUE(menu.Note().empty());
    // The new key replaces all the action had: F takes the first place and the other two are
    // empty.
    EXPECT_EQ(KeysOfAction(menu.Values().Keys, menu.Values().Commands, ControlAction::Fire), (ActionKeys{'F', 0, 0}));

    menu.Press(MenuKey::Choose);  // fire again, put off with Backspace
    EXPECT_EQ(menu.BindKey(vk::kBackspace), MenuEvent::None);
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Controls);

    menu.Press(MenuKey::Choose);
    // A pad button answers the same wait as a key would and lands in the action's first pad place.
    EXPECT_EQ(menu.BindPadButton(platform::kPadB), MenuEvent::Controls);
    EXPECT_EQ(menu.Values().Pad[static_cast<std::size_t>(ControlAction::Fire)][0],
              (platform::PadInput{platform::PadInput::Kind::Button, platform::kPadB}));

    // Fire is item 4, so three steps down reach item 7.
    Go(menu, MenuKey::Down, 3);  // "defaults"
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Controls);
    // Compared with freshly built values, which shows that the one item restores both the key and
    // the pad just bound.
    EXPECT_EQ(menu.Values().Keys, MenuValues{}.Keys);
    EXPECT_EQ(menu.Values().Pad, MenuValues{}.Pad);
}

TEST(PauseMenu, TheHallOfFameListsRowsAndWatchesOnlyAKeptRun) {
    PauseMenu menu = Menu();
    menu.Open();
    using Check = MenuHallRow::Check;
    Go(menu, MenuKey::Down, 6);
    // The event tells the caller that the screen is open and wants its rows. Until SetHall is
    // called the table counts as empty.
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::HallOpened);
    ASSERT_EQ(menu.Current(), PauseMenu::Screen::Hall);
    EXPECT_EQ(menu.Lines()[0].Text, kHallEmpty);
    // A row holds the name, frags, time in seconds and the new-row flag, then the state of its
    // check, whether its run is kept, and the server's word. 3600 seconds read as 1:00 and 600 as
    // 0:10.
    menu.SetHall({{{"ann", 40, 3600, false}, Check::Running, true, {}}, {{"bob", 12, 600, false}, Check::Failed, false, {}}}, "");
    EXPECT_EQ(menu.Lines()[0].Text, "1. ann   фраги: 40   1:00   проверяется…");
    // The rows are replaced while the screen is open, as happens when a check finishes: the line
    // must change from being checked to verified.
    menu.SetHall({{{"ann", 40, 3600, false}, Check::Verified, true, {}}, {{"bob", 12, 600, false}, Check::Failed, false, {}}}, "");
    const auto lines = menu.Lines();
    // Two rows and the way back.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text, "1. ann   фраги: 40   1:00   проверена");
    EXPECT_EQ(lines[1].Text, "2. bob   фраги: 12   0:10   не проверена");
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::None) << "bob's run is not kept";
    // The refusal must be explained in the note, not just ignored.
    EXPECT_FALSE(menu.Note().empty());
    menu.Press(MenuKey::Up);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Watch);
    EXPECT_EQ(menu.Watched(), 0);
}

// Right sends a kept row to the shared hall of fame, only once a server is set; the key line says so,
// and the row shows what the server said of it.
TEST(PauseMenu, AHallRowIsSentOnlyWhenAServerIsSet) {
    using Check = MenuHallRow::Check;
    for (const bool sending : {false, true}) {
        SCOPED_TRACE(sending ? "a server set" : "no server");
        PauseMenu menu = Menu();
        // Set before the menu is opened, so the hint read further down already reflects it.
        menu.AllowSending(sending);
        menu.Open();
        Go(menu, MenuKey::Down, 6);
        menu.Press(MenuKey::Choose);
        menu.SetHall({{{"ann", 40, 3600, false}, Check::Verified, true, "сервер: принята, фраги 40, 1:00"},
                      {{"bob", 12, 600, false}, Check::Failed, false, ""}},
                     "");
        // Compares two truth values: the hint must offer sending when a server is set and must not
        // mention it otherwise.
        EXPECT_EQ(std::string(menu.KeysHint()).find("вправо — отправить") != std::string::npos, sending);
        // The server's word is shown in both rounds, since it belongs to the row and not to the
        // setting.
        EXPECT_EQ(menu.Lines()[0].Text, "1. ann   фраги: 40   1:00   проверена   · сервер: принята, фраги 40, 1:00");
        EXPECT_EQ(menu.Press(MenuKey::Left), MenuEvent::None);
        EXPECT_EQ(menu.Press(MenuKey::Right), sending ? MenuEvent::Send : MenuEvent::None);
        // The index of the sent row is read only after a Send event, which is what gives it a
        // meaning.
        if (sending) {
            EXPECT_EQ(menu.Sent(), 0);
        }
        menu.Press(MenuKey::Down);
        EXPECT_EQ(menu.Press(MenuKey::Right), MenuEvent::None) << "bob's run is not kept";
        // With a server, the refusal for a run that is not kept is explained. Without one, Right
        // does nothing on any row and leaves no note.
        EXPECT_EQ(menu.Note().empty(), !sending);
        menu.Press(MenuKey::Down);
        EXPECT_EQ(menu.Press(MenuKey::Right), MenuEvent::None) << "on Назад";
        EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall);
    }
}

// A table of a hundred rows: the rows shown follow the selection down to "Назад" and back, every
// line drawn stays above the weapon line, and the screen says how many rows there are.
TEST(PauseMenu, ALongHallScrollsWithTheSelection) {
    PauseMenu menu = Menu();
    menu.Open();
    Go(menu, MenuKey::Down, 6);
    menu.Press(MenuKey::Choose);
    std::vector<MenuHallRow> rows;
    for (int i = 0; i < 100; ++i)
        rows.push_back({{"a name of thirty-two letters..." + std::to_string(i % 10), 999, 99999, false},
                        MenuHallRow::Check::Verified,
                        true,
                        {}});
    menu.SetHall(rows, kHallChecking);
    // The title gives the full count, because only part of the rows fits on the screen.
    EXPECT_NE(menu.Title().find("записей: 100"), std::string::npos) << menu.Title();
    const auto walk = [&](MenuKey key, int steps) {
        // Checks one position more than it presses: 100 steps visit 101 positions, the hundred
        // rows and the way back. The last round presses nothing, so the second walk begins where
        // the first ended.
        for (int step = 0; step <= steps; ++step) {
            SCOPED_TRACE("row " + std::to_string(menu.Selected() + 1));
            const std::vector<PauseMenu::Line> lines = menu.Lines();
            const auto selected =
                std::find_if(lines.begin(), lines.end(), [](const PauseMenu::Line& l) { return l.Selected; });
            ASSERT_NE(selected, lines.end()) << "the selection is off the screen";
            // Position 100 is the way back; every other shows its number counted from one. The dot
            // and space keep "1. " from matching row 10.
            const std::string expected =
                menu.Selected() == 100 ? "Назад" : std::to_string(menu.Selected() + 1) + ". ";
            EXPECT_EQ(selected->Text.substr(0, expected.size()), expected);
            platform::RecordingCanvas canvas;
            TDirectDrawSurface surface(800, 600);
            DrawPauseMenu(surface, canvas, menu, 114);
            canvas.Release();
            for (const platform::CanvasCall& call : canvas.LastFrame()) {
                if (call.What != platform::CanvasCall::Kind::Text) continue;
                // A line is taken as 24 pixels high, so the lowest may start at 544 and end at
                // 568, just above the weapon line at 570.
                EXPECT_LE(call.Y + 24, 568) << call.Text;
            }
            if (step < steps) menu.Press(key);
        }
    };
    walk(MenuKey::Down, 100);
    // Eleven rows are shown at a time: 90 to 100 at the bottom, 1 to 11 at the top.
    EXPECT_EQ(menu.Lines().front().Text, "строки 90–100 из 100");
    walk(MenuKey::Up, 100);
    EXPECT_EQ(menu.Lines().front().Text, "строки 1–11 из 100");
}

// Watching ends the game being played: only after the player says so, and the choice offered
// first is to go back, so an Enter pressed twice ends nothing.
TEST(PauseMenu, WatchingWhileAGameIsPlayedAsksFirst) {
    PauseMenu menu = Menu();
    // This is what puts the question in between; with it off, the same Choose reports Watch at
    // once, as checked further down.
    menu.SetGameInProgress(true);
    menu.Open();
    Go(menu, MenuKey::Down, 6);
    menu.Press(MenuKey::Choose);
    menu.SetHall({{{"ann", 40, 3600, false}, MenuHallRow::Check::Verified, true, {}},
                  {{"bob", 12, 600, false}, MenuHallRow::Check::Verified, true, {}}},
                 "");
    menu.Press(MenuKey::Down);
    // No event yet: the menu only changes to its own question, so the caller cannot end the game
    // too early.
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::None);
    ASSERT_EQ(menu.Current(), PauseMenu::Screen::ConfirmWatch);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::None) << "Enter at once goes back";
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall);
    // The question must hand back the row it was asked about, not the first one.
    EXPECT_EQ(menu.Selected(), 1) << "on the row asked for";
    menu.Press(MenuKey::Choose);
    menu.Press(MenuKey::Back);
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall) << "Back as well";
    menu.Press(MenuKey::Choose);
    // Going back is the choice selected first, so agreeing takes a deliberate move.
    menu.Press(MenuKey::Up);
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Watch);
    // Moving about in the question must not change the row that was asked for, number 1.
    EXPECT_EQ(menu.Watched(), 1);
    // Called after the menu has already reported Watch, so it has to undo that step: back to the
    // table, on the same row, with the reason as the note.
    menu.RefuseWatch("unreadable");  // its file could not be read: nothing ends
    EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall) << "not left on the question";
    EXPECT_EQ(menu.Selected(), 1);
    EXPECT_EQ(menu.Note(), "unreadable");

    menu.SetGameInProgress(false);  // the ship gone: nothing to end, nothing to ask
    menu.OpenOnHall();
    // OpenOnHall goes straight to the table with a row selected, so a single Choose is enough.
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Watch);

    // the game goes to --record's file: no watch, and the word says why, with or without a game
    for (const bool playing : {true, false}) {
        // With a game in progress the question would normally come first. The refusal must win
        // over it, or the player would agree to something that then does not happen.
        menu.SetGameInProgress(playing);
        menu.RefuseWatches(kMenuNoWatchWhileRecording);
        menu.OpenOnHall();
        EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::None);
        EXPECT_EQ(menu.Current(), PauseMenu::Screen::Hall);
        EXPECT_EQ(menu.Note(), kMenuNoWatchWhileRecording);
    }
}

TEST(PauseMenu, EveryLineIsDrawnInTheHudsBlueWithItsHaloAboveTheWeaponLine) {
    // where the session puts each screen: the top one under the pause word in the middle, the
    // others under the word moved up
    struct Case {
        const char* what;
        int downs;  // from the top screen's first item to the one that opens it; -1: the top screen
        int top;
    };
    // The number of steps down is also the item's position on the top screen: 3 controls, 4 the
    // screen, 6 the hall.
    const Case cases[] = {{"top", -1, 308}, {"controls", 3, 114}, {"screen", 4, 114}, {"hall", 6, 114}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PauseMenu menu = Menu();
        menu.Open();
        // Ten rows with long names and large figures, so the widest and tallest contents are what
        // gets measured.
        std::vector<MenuHallRow> rows(
            10, MenuHallRow{{"a name of thirty-two letters....", 999, 99999, false}, MenuHallRow::Check::Running, true, {}});
        menu.SetHall(rows, "");
        if (c.downs >= 0) {
            Go(menu, MenuKey::Down, c.downs);
            menu.Press(MenuKey::Choose);
        }
        platform::RecordingCanvas canvas;
        TDirectDrawSurface surface(800, 600);
        surface.Fill(kSky);
        DrawPauseMenu(surface, canvas, menu, c.top);
        canvas.Release();
        // Colour and halo are canvas state, so the loop keeps the last values set and compares
        // them at each text call.
        platform::TextColor color{}, halo{};
        int haloPx = 0, texts = 0;
        for (const platform::CanvasCall& call : canvas.LastFrame()) {
            if (call.What == platform::CanvasCall::Kind::Color) color = call.Color;
            // The comma joins both assignments into one statement, so the width is taken under the
            // same condition as the colour.
            if (call.What == platform::CanvasCall::Kind::Halo) halo = call.Color, haloPx = call.HaloPx;
            if (call.What != platform::CanvasCall::Kind::Text) continue;
            ++texts;
            EXPECT_TRUE(color.R == kHudBlue.R && color.G == kHudBlue.G && color.B == kHudBlue.B) << call.Text;
            EXPECT_TRUE(halo.R == kHudHalo.R && halo.G == kHudHalo.G && halo.B == kHudHalo.B) << call.Text;
            EXPECT_EQ(haloPx, kHudHaloPx) << call.Text;
            // The three pixels checked next lie ten rows into the line: two to the left of its
            // start, one inside it, and in the screen's middle column.
            EXPECT_LE(call.Y + 24, 568) << "over the weapon line: " << call.Text;
            // the filled box behind the line, at both its ends and its middle
            for (const int x : {call.X - 2, call.X + 1, 400})
                EXPECT_NE(surface.Pixel(x, call.Y + 10), kSky) << "no box behind " << call.Text << " at " << x;
        }
        // Limits how far the box may reach above its first line: with the top at 308, row 296 must
        // still be sky.
        EXPECT_EQ(surface.Pixel(400, c.top - 12), kSky) << "the box ends above the lines";
        // Only the top screen is held to this; the longer lines of the others may need a box that
        // reaches further out.
        if (c.downs < 0) {
            EXPECT_EQ(surface.Pixel(2, c.top + 10), kSky) << "and beside them";
        }
        // Without this, a screen that drew no text would pass, since the loop above would have
        // nothing to check.
        EXPECT_GE(texts, 4);
    }
}

}  // namespace

// The language, in both languages on the top screen: Left, Right and Enter go round the languages
// the program carries, the name of each in itself.
TEST(PauseMenu, TheLanguageGoesRoundTheCataloguesCarried) {
    // Menu, Go and SelectedText come from the unnamed namespace closed above, which stays visible
    // to the rest of the same source file.
    PauseMenu menu = Menu();
    menu.Open();
    Go(menu, MenuKey::Down, 8);
    EXPECT_EQ(SelectedText(menu), "Язык / Language: ‹ Русский ›");
    // With two languages carried, Right goes from ru to en, Choose steps on past the end to ru,
    // and Left from the first wraps round to en.
    EXPECT_EQ(menu.Press(MenuKey::Right), MenuEvent::Language);
    EXPECT_EQ(menu.Values().Language, "en");
    // The item's name keeps both languages whatever is chosen, so someone who cannot read the
    // current one still finds it; only the value changes.
    EXPECT_EQ(SelectedText(menu), "Язык / Language: ‹ English ›");
    EXPECT_EQ(menu.Press(MenuKey::Choose), MenuEvent::Language);
    EXPECT_EQ(menu.Values().Language, "ru") << "past the last, the first again";
    EXPECT_EQ(menu.Press(MenuKey::Left), MenuEvent::Language);
    EXPECT_EQ(menu.Values().Language, "en");
}
