/*
 * Carries the pause menu's choices into the running program, and the program's state back into the
 * menu. Construction copies settings, bindings and screen into the menu's values; after that
 * Changed applies one event at a time, while Poll brings back what altered outside the menu. The
 * hall's lines go through ShowVerdicts, which refills m_rows beside the menu's rows so that an
 * index from the menu finds its entry. Leaving the game for a watch or the day's game is a
 * request: it is stored, the loop is told to end, and the loop's owner collects it with TakeWatch
 * or TakeDailyGame.
 */
#include "program/menu_host.hpp"

#include <cstdio>

#include "game/hall_panel.hpp"
#include "media/translation.hpp"
#include "platform/sdl_input.hpp"
#include "session/verify.hpp"

namespace {

constexpr const char* kRunUnreadable = N_("запись этой игры не читается");

std::string KeyName(std::uint16_t key) { return platform::VirtualKeyName(static_cast<std::uint8_t>(key)); }

MenuValues ValuesOf(const Settings& chosen, platform::SdlApplication& app, const Controls& controls) {
    MenuValues values;
    values.Music = chosen.Music;
    values.Effects = chosen.Effects;
    values.PauseOnFocusLoss = chosen.PauseOnFocusLoss;
    values.SharpScaling = chosen.SharpScaling;
    values.Language = std::string(CurrentLanguage());
    // Screen mode and window size are asked of the application, not of the settings, so the menu
    // opens on what is really on screen.
    values.FullScreen = app.CurrentScreenMode() == platform::ScreenMode::FullScreen;
    values.WindowSizes = app.WindowSizes();
    app.WindowSize(values.WindowSize.first, values.WindowSize.second);
    values.Keys = controls.Keys;
    values.Commands = controls.Commands;
    values.Pad = controls.Pad;
    return values;
}

}  // namespace

BindingNames NamesOfBindings(const MenuValues& values) {
    BindingNames names;
    for (int a = 0; a < kControlActionCount; ++a) {
        const auto action = static_cast<ControlAction>(a);
        const auto i = static_cast<std::size_t>(a);
        // Key 0 is an empty slot. Empty slots and keys without a name are skipped before the comma
        // is added, so a nameless key between "Left" and "A" still gives "Left, A".
        for (const std::uint16_t key : KeysOfAction(values.Keys, values.Commands, action)) {
            const std::string name = key == 0 ? std::string() : KeyName(key);
            if (!name.empty()) names.Keys[i] += (names.Keys[i].empty() ? "" : ", ") + name;
        }
        for (const platform::PadInput& input : values.Pad[i]) {
            const std::string name =
                input.Is == platform::PadInput::Kind::None ? std::string() : platform::PadInputName(input);
            if (!name.empty()) names.Pad[i] += (names.Pad[i].empty() ? "" : ", ") + name;
        }
    }
    return names;
}

// Keys and pad are judged separately for each action. Since atStart is a copy from before any
// change, a key changed and then changed back gets its first line again, even if chosen was
// rewritten in between.
void KeepBindingNames(const BindingNames& now, const BindingNames& before, const Settings& atStart, Settings& chosen) {
    for (std::size_t a = 0; a < now.Keys.size(); ++a) {
        chosen.KeyNames[a] = now.Keys[a] == before.Keys[a] ? atStart.KeyNames[a] : now.Keys[a];
        chosen.PadNames[a] = now.Pad[a] == before.Pad[a] ? atStart.PadNames[a] : now.Pad[a];
    }
}

// Menu is declared first in the class, so it is built before m_namesAtStart reads its values. The
// application, session, controls, settings and hall are held by reference or pointer and must
// outlive the host.
MenuHost::MenuHost(platform::SdlApplication& app, PlaySession& session, Controls& controls, Settings& chosen,
                   std::filesystem::path dataFolder, HallService* hall, std::function<void()> keep)
    : Menu(ValuesOf(chosen, app, controls), KeyName, platform::PadInputName),
      m_app(app),
      m_session(session),
      m_controls(controls),
      m_chosen(chosen),
      m_data(std::move(dataFolder)),
      m_keep(std::move(keep)),
      m_hall(hall),
      m_namesAtStart(NamesOfBindings(Menu.Values())),
      m_atStart(chosen) {
    app.SetSharpScaling(chosen.SharpScaling);
}

// Withdraws the menu from the hall even if the hall's screen was still open; the hall is used
// here, so it must still exist.
MenuHost::~MenuHost() {
    if (m_hall) m_hall->Show(HallService::kMenu, false);
}

// The menu's values already hold the new choice when the event arrives; the event tells which of
// them to carry over.
void MenuHost::Changed(MenuEvent event) {
    const MenuValues& values = Menu.Values();
    switch (event) {
        case MenuEvent::Music: m_chosen.Music = values.Music; break;
        case MenuEvent::Effects: m_chosen.Effects = values.Effects; break;
        case MenuEvent::PauseOnFocusLoss: m_chosen.PauseOnFocusLoss = values.PauseOnFocusLoss; break;
        case MenuEvent::Language: m_chosen.Language = values.Language; break;
        case MenuEvent::Scaling:
            m_chosen.SharpScaling = values.SharpScaling;
            m_app.SetSharpScaling(values.SharpScaling);
            break;
        case MenuEvent::FullScreen:
            m_app.SetScreenMode(values.FullScreen ? platform::ScreenMode::FullScreen : platform::ScreenMode::Window);
            break;
        case MenuEvent::WindowSize: m_app.SetWindowSize(values.WindowSize.first, values.WindowSize.second); break;
        case MenuEvent::Controls: {
            KeepBindingNames(NamesOfBindings(values), m_namesAtStart, m_atStart, m_chosen);
            // The whole set is replaced, because binding one key can swap another action's.
            m_controls = {values.Keys, values.Commands, values.Pad};
            // the keys' line names the pause key bound now
            m_session.SetPauseKeyName(KeyName(values.Commands.Pause[0]));
            break;
        }
        case MenuEvent::Continue: m_keep(); break;  // kept as the pause ends, not only at the end of the run
        case MenuEvent::HallOpened: OpenHall(); break;
        case MenuEvent::Watch: {
            if (m_watch) break;  // asked for already: the loop ends once
            const HallEntry& entry = m_rows.at(static_cast<std::size_t>(Menu.Watched()));
            const std::string file = (m_data / kRunsFolderName / entry.RunFile).string();
            // read before the game is ended for it: a run that cannot be watched ends nothing
            try {
                // Load throws before m_watch is assigned, so an unreadable run leaves no request
                // behind and the game goes on with the refusal shown in the menu.
                m_watch = WatchRequest{Replay::Load(file), file, entry.EndTick};
                m_app.Terminate();
            } catch (const ReplayError& e) {
                std::fprintf(stderr, "talverines: %s\n", e.what());
                Menu.RefuseWatch(kRunUnreadable);
            }
            break;
        }
        case MenuEvent::DailyGame:
            // With a watch pending, m_daily is left unset; a second choice of the day's game finds
            // it already true and does not end the loop again.
            if (!m_watch && !std::exchange(m_daily, true)) m_app.Terminate();
            break;
        case MenuEvent::Send: {
            if (!m_online) break;
            const HallEntry& entry = m_rows.at(static_cast<std::size_t>(Menu.Sent()));
            m_online->Send(entry, m_data / kRunsFolderName / entry.RunFile);
            // This comes last: it clears m_rows, which entry refers to. It also puts the run's new
            // status on its line at once.
            ShowVerdicts();
            break;
        }
        default: break;
    }
}

void MenuHost::SendTo(OnlineRuns* online) {
    m_online = online;
    Menu.AllowSending(online != nullptr);
}

void MenuHost::Poll(bool paused) {
    // the hall's checks run for as long as its screen shows (or the ship-gone table): no longer
    const bool hallShown =
        paused && (Menu.Current() == PauseMenu::Screen::Hall || Menu.Current() == PauseMenu::Screen::ConfirmWatch);
    // Told only when the state flips, and ahead of the return below, so that resuming play with
    // the hall open still stops its checks.
    if (m_hall && hallShown != m_hallShown) m_hall->Show(HallService::kMenu, hallShown);
    m_hallShown = hallShown;
    if (!paused) return;
    MenuValues& values = Menu.Values();
    values.FullScreen = m_app.CurrentScreenMode() == platform::ScreenMode::FullScreen;
    // In full screen the last windowed size is kept, not overwritten with the screen's.
    if (!values.FullScreen) m_app.WindowSize(values.WindowSize.first, values.WindowSize.second);
    if (m_hall && hallShown) {
        m_hall->Poll();
        // The table is rebuilt only when a change count differs from the one last shown.
        if (m_hall->Changes() != m_hallChanges || (m_online && m_online->Changes() != m_onlineChanges)) ShowVerdicts();
    }
}

void MenuHost::OpenHall() {
    m_note.clear();
    if (!m_hall) {
        m_note = kHallNotSaved;
    } else {
        m_hall->Reload();  // as on disk now: a game's check may have admitted one meanwhile
        m_hall->Show(HallService::kMenu, true);
        // Recorded here so that the next Poll sees no flip and does not announce the hall twice.
        m_hallShown = true;
    }
    ShowVerdicts();
}

// Each line as the hall of fame has it: its verdict is the one --scores prints.
void MenuHost::ShowVerdicts() {
    std::vector<MenuHallRow> rows;
    m_rows.clear();
    if (m_hall) {
        // The counts are taken before the rows are read: a change landing in between costs one
        // more rebuild instead of being missed.
        m_hallChanges = m_hall->Changes();
        if (m_online) m_onlineChanges = m_online->Changes();
        for (const HallService::Row& r : m_hall->Rows()) {
            m_rows.push_back(r.Entry);
            // Whatever is neither still being checked nor verified is shown as failed.
            const MenuHallRow::Check check = r.Verdict == HallVerdict::Checking   ? MenuHallRow::Check::Running
                                             : r.Verdict == HallVerdict::Verified ? MenuHallRow::Check::Verified
                                                                                  : MenuHallRow::Check::Failed;
            rows.push_back({{r.Entry.Name, r.Entry.Frags, r.Entry.Ticks, false}, check, r.RunKept, {}});
            if (m_online)
                if (const std::optional<OnlineRuns::Status> sent = m_online->StatusOf(r.Entry))
                    rows.back().Online = sent->Text;
        }
    }
    // Without a hall the list is empty and the note stands alone.
    Menu.SetHall(std::move(rows), m_note);
}
