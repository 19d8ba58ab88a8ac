// The menu under "ПАУЗА": what a player can change without leaving the game (volumes, keys and
// pad buttons, the screen, pausing on focus loss), the hall of fame, and quitting. A model the
// session drives with menu keys and reads back; it changes nothing of the game itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/hall_panel.hpp"
#include "media/controls.hpp"
#include "media/key_bindings.hpp"
#include "media/translation.hpp"
#include "platform/text_canvas.hpp"

enum class MenuKey { Up, Down, Left, Right, Choose, Back };

// What one press asked for or changed; the new values are the menu's Values().
enum class MenuEvent {
    None,
    Continue,
    Quit,
    Music,
    Effects,
    PauseOnFocusLoss,
    Controls,  // a key or pad button bound, or the defaults restored
    FullScreen,
    WindowSize,
    Scaling,
    Language,    // another language chosen: Values().Language
    HallOpened,  // the hall of fame's screen opened: its rows are due (SetHall)
    Watch,       // a row of the hall of fame chosen: Watched()
    Send,        // a row of the hall of fame to send to the shared one: Sent()
    DailyGame,   // a new game on the day's seed, the one every player has today
};

struct MenuValues {
    int Music = 100, Effects = 100;  // 0..100, in steps of 10
    bool PauseOnFocusLoss = true;
    bool FullScreen = true;
    std::vector<std::pair<int, int>> WindowSizes{{800, 600}};  // the presets, smallest first
    std::pair<int, int> WindowSize{800, 600};
    bool SharpScaling = false;
    std::string Language = std::string(CurrentLanguage());  // a code of Languages()
    KeyAssigns Keys = ReadKeyAssigns(StoredKeyAssigns());
    CommandKeys Commands;
    PadBindings Pad = DefaultPadBindings();
};

// A row of the hall of fame as the menu lists it: the panel's row and whether its run verified
// again now, as --scores checks it.
struct MenuHallRow {
    enum class Check { Running, Verified, Failed };
    HallPanelRow Row;
    Check Verified = Check::Running;
    bool Watchable = false;  // its run is kept
    std::string Online;      // what the shared hall of fame said of it; empty: never sent
};

class PauseMenu {
public:
    // The hall's rows on screen at once; a longer table scrolls with the selection, a line above
    // the rows saying which are shown of how many.
    static constexpr int kHallRowsShown = 11;
    // ConfirmWatch: a run chosen in the hall while a game is played, which watching ends.
    enum class Screen { Top, Controls, Display, Hall, Binding, ConfirmWatch };
    static constexpr int kVolumeStep = 10;

    // keyName: a key's name as the player reads it (SDL's); padName: a pad input's.
    PauseMenu(MenuValues values, std::function<std::string(std::uint16_t)> keyName,
              std::function<std::string(platform::PadInput)> padName);

    void Open();  // the top screen, its first item: what every pause starts with
    // Whether a game is being played (not the ship gone): watching a run asks first, as it ends it.
    void SetGameInProgress(bool playing) { m_gameInProgress = playing; }
    // The hall of fame's screen, Back leading to the top screen on its item: the pause taken while
    // the ship is gone, where the table already shows.
    MenuEvent OpenOnHall();
    MenuEvent Press(MenuKey key);
    // While binding: a key or pad button pressed. Backspace puts the binding off; a key that cannot
    // be bound leaves a note saying why and the menu waiting.
    MenuEvent BindKey(std::uint16_t virtualKey);
    MenuEvent BindPadButton(int button);
    bool Binding() const { return m_screen == Screen::Binding; }

    Screen Current() const { return m_screen; }
    int Selected() const { return m_selected; }
    const MenuValues& Values() const { return m_values; }
    MenuValues& Values() { return m_values; }  // what changed elsewhere (F11, a resized window)
    void SetHall(std::vector<MenuHallRow> rows, std::string note);
    int Watched() const { return m_watched; }
    // Whether a row can be sent to the shared hall of fame (a server is set): → on a row sends it.
    void AllowSending(bool allowed) { m_sending = allowed; }
    int Sent() const { return m_sent; }
    // The run chosen cannot be watched after all (its file cannot be read): the hall again, on its
    // row, with why under the lines.
    void RefuseWatch(std::string why);
    // No run can be watched in this program (the game goes to a file of the player's own, which a
    // watch would end): choosing a row says why under the lines; empty: watching is allowed.
    void RefuseWatches(std::string why) { m_watchRefused = std::move(why); }

    struct Line {
        std::string Text;
        bool Selected = false;
    };
    std::string Title() const;  // of the screen; empty on the top screen, under "ПАУЗА"
    std::vector<Line> Lines() const;
    std::string Note() const { return Tr(m_note); }  // a word under the lines: a refused key
    // The keys (and the pad's buttons) that work this screen, for the keys' line at the top.
    const char* KeysHint() const;

private:
    int ItemCount() const;
    MenuEvent Choose();
    MenuEvent SendSelected();
    MenuEvent Change(int direction);
    std::string KeysText(ControlAction action) const;
    std::string PadText(ControlAction action) const;

    MenuValues m_values;
    std::function<std::string(std::uint16_t)> m_keyName;
    std::function<std::string(platform::PadInput)> m_padName;
    Screen m_screen = Screen::Top;
    int m_selected = 0;
    int m_parentSelected = 0;  // the top screen's item to come back to
    ControlAction m_binding = ControlAction::Up;
    std::string m_note;
    std::vector<MenuHallRow> m_hall;
    std::string m_hallNote;
    int m_watched = -1;
    bool m_gameInProgress = false;
    std::string m_watchRefused;
    bool m_sending = false;
    int m_sent = -1;
};

// The texts the menu shows, in the game's Russian.
inline constexpr const char* kMenuContinue = N_("Продолжить");
inline constexpr const char* kMenuQuit = N_("Выход из игры");
inline constexpr const char* kMenuLanguage = "Язык / Language";
inline constexpr const char* kMenuDailyGame = N_("Игра дня");
inline constexpr const char* kMenuNoDailyWhileRecording = N_("с --record игра дня не начинается: игра пишется в файл");
inline constexpr const char* kMenuNoWatchWhileRecording = N_("с --record запись не смотрится: игра пишется в файл");

// Draws the menu over the held, dimmed pause frame in the HUD's blue with its pale halo, on a box
// filled as the hall of fame's is (so no ship or shot behind the lines competes with them): on the
// top screen under the pause word in the middle (top: where its lines begin), on the others from
// under the word moved up. The box reaches up to boxTop when given, for the word above to stand on
// it too. Leaves the canvas for the caller to release.
void DrawPauseMenu(TDirectDrawSurface& surface, platform::TextCanvas& canvas, const PauseMenu& menu, int top,
                   int boxTop = -1);
