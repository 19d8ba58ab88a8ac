#include "program/menu_host.hpp"

#include <cstdio>

#include "game/hall_panel.hpp"
#include "platform/sdl_input.hpp"
#include "session/verify.hpp"

namespace {

constexpr const char* kRunUnreadable = "запись этой игры не читается";

std::string KeyName(std::uint16_t key) { return platform::VirtualKeyName(static_cast<std::uint8_t>(key)); }

MenuValues ValuesOf(const Settings& chosen, platform::SdlApplication& app, const Controls& controls) {
    MenuValues values;
    values.Music = chosen.Music;
    values.Effects = chosen.Effects;
    values.PauseOnFocusLoss = chosen.PauseOnFocusLoss;
    values.SharpScaling = chosen.SharpScaling;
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

void KeepBindingNames(const BindingNames& now, const BindingNames& before, const Settings& atStart, Settings& chosen) {
    for (std::size_t a = 0; a < now.Keys.size(); ++a) {
        chosen.KeyNames[a] = now.Keys[a] == before.Keys[a] ? atStart.KeyNames[a] : now.Keys[a];
        chosen.PadNames[a] = now.Pad[a] == before.Pad[a] ? atStart.PadNames[a] : now.Pad[a];
    }
}

MenuHost::MenuHost(platform::SdlApplication& app, PlaySession& session, Controls& controls, Settings& chosen,
                   std::filesystem::path dataFolder, std::function<void()> keep)
    : Menu(ValuesOf(chosen, app, controls), KeyName, platform::PadInputName),
      m_app(app),
      m_session(session),
      m_controls(controls),
      m_chosen(chosen),
      m_data(std::move(dataFolder)),
      m_keep(std::move(keep)),
      m_namesAtStart(NamesOfBindings(Menu.Values())),
      m_atStart(chosen) {
    app.SetSharpScaling(chosen.SharpScaling);
}

MenuHost::~MenuHost() {
    for (std::optional<RunCheck>& check : m_checks)
        if (check) check->Detach();  // quitting waits for none
}

void MenuHost::Changed(MenuEvent event) {
    const MenuValues& values = Menu.Values();
    switch (event) {
        case MenuEvent::Music: m_chosen.Music = values.Music; break;
        case MenuEvent::Effects: m_chosen.Effects = values.Effects; break;
        case MenuEvent::PauseOnFocusLoss: m_chosen.PauseOnFocusLoss = values.PauseOnFocusLoss; break;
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
            m_controls = {values.Keys, values.Commands, values.Pad};
            // the keys' line names the pause key bound now
            m_session.SetPauseKeyName(KeyName(values.Commands.Pause[0]));
            break;
        }
        case MenuEvent::Continue: m_keep(); break;  // kept as the pause ends, not only at the end of the run
        case MenuEvent::HallOpened: OpenHall(); break;
        case MenuEvent::Watch: {
            if (m_watch) break;  // asked for already: the loop ends once
            const HallEntry& entry = m_hall.at(static_cast<std::size_t>(Menu.Watched()));
            const std::string file = (m_data / kRunsFolderName / entry.RunFile).string();
            // read before the game is ended for it: a run that cannot be watched ends nothing
            try {
                m_watch = WatchRequest{Replay::Load(file), file, entry.EndTick};
                m_app.Terminate();
            } catch (const ReplayError& e) {
                std::fprintf(stderr, "talverines: %s\n", e.what());
                Menu.RefuseWatch(kRunUnreadable);
            }
            break;
        }
        default: break;
    }
}

void MenuHost::Poll(bool paused) {
    if (!paused) return;
    MenuValues& values = Menu.Values();
    values.FullScreen = m_app.CurrentScreenMode() == platform::ScreenMode::FullScreen;
    if (!values.FullScreen) m_app.WindowSize(values.WindowSize.first, values.WindowSize.second);
    bool ended = false;
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        if (!m_checks[i] || m_status[i]) continue;
        m_status[i] = m_checks[i]->Poll();
        ended = ended || m_status[i].has_value();
    }
    if (ended) ShowVerdicts();
}

void MenuHost::OpenHall() {
    for (std::optional<RunCheck>& check : m_checks)
        if (check) check->Detach();
    m_checks.clear();
    m_status.clear();
    m_hall.clear();
    m_note.clear();
    if (m_data.empty()) {
        m_note = kHallNotSaved;
    } else {
        std::vector<std::string> messages;
        m_hall = ReadHall(m_data, messages);
        for (const std::string& m : messages) std::fprintf(stderr, "talverines: %s\n", m.c_str());
    }
    for (const HallEntry& e : m_hall) {
        std::error_code error;
        const bool kept = std::filesystem::exists(m_data / kRunsFolderName / e.RunFile, error);
        m_checks.emplace_back();
        if (kept) m_checks.back().emplace(RunCheck::ExistingEntry{}, m_data, e);  // its seal and its run, as --scores
        m_status.push_back(kept ? std::nullopt : std::optional<int>(kUnreadable));
    }
    ShowVerdicts();
}

// As --scores says it: verified only when the entry's seal holds, its run replays to its figures,
// and no line above that verified names the same game.
void MenuHost::ShowVerdicts() {
    std::vector<MenuHallRow> rows;
    for (std::size_t i = 0; i < m_hall.size(); ++i) {
        const HallEntry& e = m_hall[i];
        MenuHallRow::Check check = MenuHallRow::Check::Running;
        if (m_status[i]) {
            bool copy = false;
            for (std::size_t j = 0; j < i; ++j)
                copy = copy || (m_status[j] == kVerified && SameGame(m_hall[j], e));
            check = *m_status[i] == kVerified && !copy ? MenuHallRow::Check::Verified : MenuHallRow::Check::Failed;
        }
        rows.push_back({{e.Name, e.Frags, e.Ticks, false}, check, m_checks[i].has_value()});
    }
    Menu.SetHall(std::move(rows), m_note);
}
