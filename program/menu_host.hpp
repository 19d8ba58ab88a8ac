// The pause menu's side that is the program's: the screen, what is kept in settings.ini, the hall
// of fame with its runs checked again as --scores checks them, and watching one.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/pause_menu.hpp"
#include "platform/sdl_app.hpp"
#include "program/controls.hpp"
#include "program/hall_of_fame.hpp"
#include "program/hall_service.hpp"
#include "program/online_runs.hpp"
#include "program/run_check.hpp"
#include "program/settings.hpp"
#include "session/replay_file.hpp"
#include "session/session.hpp"

// A kept run the player chose to watch from the hall of fame, read and ready: the window's loop
// ends the game being played and shows it, up to the end of that game.
struct WatchRequest {
    Replay Run;
    std::string File;
    std::int64_t Until = 0;
};

// The [keys] and [pad] lines of the menu's bindings, per action in ControlAction's order, as SDL
// names them: what the reader gives back as the same bindings. A pad line is empty for an action
// left with no pad input; a key line never is, since binding a key swaps.
struct BindingNames {
    std::array<std::string, kControlActionCount> Keys, Pad;
};
BindingNames NamesOfBindings(const MenuValues& values);
// Into chosen, the lines for the bindings now: an action bound as it was before (the names it had
// then, with atStart's lines) keeps the line it had, or none, so one binding chosen writes its own
// lines and not all seven.
void KeepBindingNames(const BindingNames& now, const BindingNames& before, const Settings& atStart, Settings& chosen);

class MenuHost {
public:
    // controls and chosen: the bindings and settings as they are now, which the menu changes (for
    // keep() to save, and for the game after a watch).
    // hall: the program's hall of fame, null when there is no data folder.
    MenuHost(platform::SdlApplication& app, PlaySession& session, Controls& controls, Settings& chosen,
             std::filesystem::path dataFolder, HallService* hall, std::function<void()> keep);
    ~MenuHost();
    MenuHost(const MenuHost&) = delete;
    MenuHost& operator=(const MenuHost&) = delete;

    void Changed(MenuEvent event);
    // Every idle pass: F11 and a dragged window change what the menu shows, and checks end.
    void Poll(bool paused);
    // The run chosen to watch, once: the loop has been asked to end for it.
    std::optional<WatchRequest> TakeWatch() { return std::exchange(m_watch, std::nullopt); }
    // Whether the day's game was chosen, once: the loop has been asked to end for it.
    bool TakeDailyGame() { return std::exchange(m_daily, false); }
    // Where the hall's rows are sent when the player asks ([online] server); null: nowhere.
    void SendTo(OnlineRuns* online);

    PauseMenu Menu;

private:
    void OpenHall();  // the table as on disk now, its lines checked by the hall's one queue
    void ShowVerdicts();

    platform::SdlApplication& m_app;
    PlaySession& m_session;
    Controls& m_controls;
    Settings& m_chosen;
    std::filesystem::path m_data;
    std::function<void()> m_keep;
    HallService* m_hall;
    std::vector<HallEntry> m_rows;  // the hall's lines as the menu lists them now
    unsigned m_hallChanges = 0;
    bool m_hallShown = false;
    BindingNames m_namesAtStart;  // of the bindings the menu opened with, and their lines in m_atStart
    Settings m_atStart;
    std::string m_note;
    std::optional<WatchRequest> m_watch;
    bool m_daily = false;
    OnlineRuns* m_online = nullptr;
    unsigned m_onlineChanges = 0;
};
