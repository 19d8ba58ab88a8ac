/*
 * Runs the pause menu as a small state machine: a press moves the selection, changes the screen or
 * edits the held values, and returns a MenuEvent telling the caller what to act on. Press hands
 * Left and Right to Change and Enter to Choose, while the Binding screen waits for BindKey or
 * BindPadButton. The selection counts the selectable items of the current screen, so a change of
 * screen must leave it valid for the new one. Lines turns the same state into text, which
 * DrawPauseMenu measures, boxes and writes without altering the menu.
 */
#include "game/pause_menu.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/hud.hpp"

namespace {

// The values are the selection's indices on the top screen, so their order must be the order in
// which Lines adds the texts; a new item goes into both places. The last one is the count.
enum TopItem {
    kContinue,
    kMusic,
    kEffects,
    kControls,
    kDisplay,
    kFocusPause,
    kHall,
    kDaily,
    kLanguage,
    kQuit,
    kTopItems
};
// Bound to the order in Lines in the same way as the top items.
enum DisplayItem { kMode, kSize, kScaling, kDisplayBack, kDisplayItems };
// These count selectable items only: the warning that Lines puts above them has no index.
enum ConfirmItem { kConfirmWatch, kConfirmBack, kConfirmItems };
// The two rows after the actions; an index below kControlsDefaults is therefore a ControlAction.
constexpr int kControlsDefaults = kControlActionCount, kControlsBack = kControlActionCount + 1;

// Indexed by ControlAction, so the order must follow that enum. N_ leaves the text as it is and Tr
// translates it where it is shown, so a change of language takes effect at once.
constexpr std::array<const char*, kControlActionCount> kActionTexts = {
    N_("Вверх"), N_("Вниз"), N_("Влево"), N_("Вправо"), N_("Огонь"), N_("Пауза"), N_("Новая игра")};

constexpr int kLinePx = 26;
constexpr int kTitleGapPx = 10;
constexpr int kBoxPadPx = 16;  // the filled box around the lines, beyond their halo

// SDL's names of the keys a player meets most, in the game's language; the rest as SDL has them
std::string KeyWords(const std::string& name) {
    static constexpr std::pair<std::string_view, const char*> kWords[] = {
        {"Up", N_("стрелка вверх")},
        {"Down", N_("стрелка вниз")},
        {"Left", N_("стрелка влево")},
        {"Right", N_("стрелка вправо")},
        {"Space", N_("пробел")},
        {"Return", "Enter"},
    };
    for (const auto& [sdl, words] : kWords)
        if (name == sdl) return Tr(words);
    return name;
}

// The names are those of SDL's gamepad mappings, where a sign picks half of an axis: the vertical
// axis grows downwards, so "-lefty" is the stick pushed up. The match is exact, and an unlisted
// name comes back unchanged.
std::string PadWords(const std::string& name) {
    static constexpr std::pair<std::string_view, const char*> kWords[] = {
        {"a", "A"},
        {"b", "B"},
        {"x", "X"},
        {"y", "Y"},
        {"back", "Back"},
        {"guide", "Guide"},
        {"start", "Start"},
        {"leftstick", "L3"},
        {"rightstick", "R3"},
        {"leftshoulder", "LB"},
        {"rightshoulder", "RB"},
        {"dpup", N_("крестовина вверх")},
        {"dpdown", N_("крестовина вниз")},
        {"dpleft", N_("крестовина влево")},
        {"dpright", N_("крестовина вправо")},
        {"-lefty", N_("стик вверх")},
        {"+lefty", N_("стик вниз")},
        {"-leftx", N_("стик влево")},
        {"+leftx", N_("стик вправо")},
        {"-righty", N_("правый стик вверх")},
        {"+righty", N_("правый стик вниз")},
        {"-rightx", N_("правый стик влево")},
        {"+rightx", N_("правый стик вправо")},
        {"lefttrigger", N_("левый курок")},
        {"righttrigger", N_("правый курок")},
    };
    for (const auto& [sdl, words] : kWords)
        if (name == sdl) return Tr(words);
    return name;
}

std::string OnOff(bool on) { return on ? Tr("да") : Tr("нет"); }

// a value the player changes with Left and Right, marked so while its line is chosen
std::string Value(const std::string& text, bool selected) { return selected ? "‹ " + text + " ›" : text; }

}  // namespace

// Both functions are called without a check when the Controls screen builds its lines, so they
// must hold a callable target.
PauseMenu::PauseMenu(MenuValues values, std::function<std::string(std::uint16_t)> keyName,
                     std::function<std::string(platform::PadInput)> padName)
    : m_values(std::move(values)), m_keyName(std::move(keyName)), m_padName(std::move(padName)) {}

// Resets where the player is, not what was set: the values and the hall's rows stay as they are.
void PauseMenu::Open() {
    m_screen = Screen::Top;
    m_selected = 0;
    m_note.clear();
}

// Takes the same path as a player choosing the item, so m_parentSelected is set and Back returns
// to the hall's line on the top screen.
MenuEvent PauseMenu::OpenOnHall() {
    Open();
    m_selected = kHall;
    return Choose();
}

// The table may shrink while it is on screen. With ten rows and Back selected (index 10), a new
// table of four rows has five items, and the selection drops to 4, again Back. On other screens
// the selection counts other items and is left alone.
void PauseMenu::SetHall(std::vector<MenuHallRow> rows, std::string note) {
    m_hall = std::move(rows);
    m_hallNote = std::move(note);
    if (m_screen == Screen::Hall) m_selected = std::min(m_selected, ItemCount() - 1);
}

// Returns to the row the watch was asked for. The screen must be set before ItemCount is called,
// which counts for the current screen; the clamp covers a table that has become shorter since.
void PauseMenu::RefuseWatch(std::string why) {
    m_screen = Screen::Hall;
    m_selected = std::clamp(m_watched, 0, ItemCount() - 1);
    m_note = std::move(why);
}

// Counts what can be selected, not the lines shown: captions, notes and warnings are left out. The
// hall has one more than its rows, for Back, so it is never zero there even with an empty table.
int PauseMenu::ItemCount() const {
    switch (m_screen) {
        case Screen::Top: return kTopItems;
        case Screen::Controls: return kControlsBack + 1;
        case Screen::Display: return kDisplayItems;
        case Screen::Hall: return static_cast<int>(m_hall.size()) + 1;
        case Screen::Binding: return 0;
        case Screen::ConfirmWatch: return kConfirmItems;
    }
    return 0;
}

MenuEvent PauseMenu::Press(MenuKey key) {
    // Handled before the rest because this screen has no items: the modulo below would divide by
    // zero. Leaving it keeps m_selected, which still points at the action whose binding was asked
    // for.
    if (m_screen == Screen::Binding) {
        if (key == MenuKey::Back) {
            m_screen = Screen::Controls;
            m_note.clear();
        }
        return MenuEvent::None;
    }
    const int count = ItemCount();
    switch (key) {
        // Adding count - 1 steps back without going negative: from item 0 of 10, (0 + 9) % 10
        // gives 9, the last.
        case MenuKey::Up: m_selected = (m_selected + count - 1) % count; break;
        case MenuKey::Down: m_selected = (m_selected + 1) % count; break;
        case MenuKey::Left: return Change(-1);
        case MenuKey::Right: return Change(+1);
        case MenuKey::Choose: return Choose();
        case MenuKey::Back:
            if (m_screen == Screen::Top) return MenuEvent::Continue;
            if (m_screen == Screen::ConfirmWatch) {  // to the row it was asked for
                m_screen = Screen::Hall;
                m_selected = std::min(m_watched, ItemCount() - 1);
                break;
            }
            m_screen = Screen::Top;
            m_selected = m_parentSelected;
            m_note.clear();
            break;
    }
    // Reached by moves and by Back from a confirmation. Left, Right and Choose have returned by
    // now, so a note they set stays until the next move.
    m_note.clear();
    return MenuEvent::None;
}

// Applies one step to the selected value, direction being -1 or +1, and returns the event for it;
// the new value is already in m_values by then. The two-way switches ignore the direction.
MenuEvent PauseMenu::Change(int direction) {
    // The event follows even when the volume already stands at 0 or 100 and the clamp leaves it
    // there.
    const auto volume = [direction](int& v) { v = std::clamp(v + direction * kVolumeStep, 0, 100); };
    if (m_screen == Screen::Top) {
        switch (m_selected) {
            case kMusic: volume(m_values.Music); return MenuEvent::Music;
            case kEffects: volume(m_values.Effects); return MenuEvent::Effects;
            case kFocusPause:
                m_values.PauseOnFocusLoss = !m_values.PauseOnFocusLoss;
                return MenuEvent::PauseOnFocusLoss;
            case kLanguage: {
                const std::vector<std::string> codes = Languages();
                const auto at = std::find(codes.begin(), codes.end(), m_values.Language);
                // A code that is not in the list counts as the first. Adding count before the
                // modulo lets Left wrap: with three languages, from 0 it gives (0 - 1 + 3) % 3 =
                // 2. The list must not be empty.
                const int now = at == codes.end() ? 0 : static_cast<int>(at - codes.begin());
                const int count = static_cast<int>(codes.size());
                m_values.Language = codes[static_cast<std::size_t>((now + direction + count) % count)];
                return MenuEvent::Language;
            }
            default: return MenuEvent::None;
        }
    }
    // Right sends the selected row and Left does nothing, as the hall has no values to change.
    if (m_screen == Screen::Hall) return direction > 0 ? SendSelected() : MenuEvent::None;
    if (m_screen != Screen::Display) return MenuEvent::None;
    switch (m_selected) {
        case kMode: m_values.FullScreen = !m_values.FullScreen; return MenuEvent::FullScreen;
        case kScaling: m_values.SharpScaling = !m_values.SharpScaling; return MenuEvent::Scaling;
        case kSize: {
            const auto& sizes = m_values.WindowSizes;
            if (sizes.empty()) return MenuEvent::None;
            // the preset nearest below or at the size now, then one step
            int at = 0;
            // Compares widths only and keeps the last match, so the presets have to be in
            // ascending order of width for it to be the nearest.
            for (int i = 0; i < static_cast<int>(sizes.size()); ++i)
                if (sizes[static_cast<std::size_t>(i)].first <= m_values.WindowSize.first) at = i;
            // A window dragged to a size between presets must not skip one. With widths 800, 1200
            // and 1600 and a window of 1000, at is 0: Left goes to 800 itself and Right to 1200.
            // From exactly 1200, Left goes to 800.
            const bool exact = sizes[static_cast<std::size_t>(at)] == m_values.WindowSize;
            const int next =
                std::clamp(direction < 0 && !exact ? at : at + direction, 0, static_cast<int>(sizes.size()) - 1);
            // At either end of the list the step changes nothing, and no event asks for a resize.
            if (sizes[static_cast<std::size_t>(next)] == m_values.WindowSize) return MenuEvent::None;
            m_values.WindowSize = sizes[static_cast<std::size_t>(next)];
            return MenuEvent::WindowSize;
        }
        default: return MenuEvent::None;
    }
}

// The first test also rejects the Back row, whose index equals the number of rows, before m_hall
// is indexed. m_sent keeps the row the event is about.
MenuEvent PauseMenu::SendSelected() {
    if (!m_sending || m_selected >= static_cast<int>(m_hall.size())) return MenuEvent::None;
    if (!m_hall[static_cast<std::size_t>(m_selected)].Watchable) {
        m_note = "запись этой игры не сохранилась";
        return MenuEvent::None;
    }
    m_sent = m_selected;
    return MenuEvent::Send;
}

MenuEvent PauseMenu::Choose() {
    switch (m_screen) {
        case Screen::Top:
            switch (m_selected) {
                case kContinue: return MenuEvent::Continue;
                case kControls:
                case kDisplay:
                case kHall:
                    // Kept before the selection is reset to 0, so Back can return to the line the
                    // player came from.
                    m_parentSelected = m_selected;
                    m_screen = m_selected == kControls  ? Screen::Controls
                               : m_selected == kDisplay ? Screen::Display
                                                        : Screen::Hall;
                    m_selected = 0;
                    return m_screen == Screen::Hall ? MenuEvent::HallOpened : MenuEvent::None;
                // Enter acts as Right here, so it flips the switch or goes on to the next
                // language.
                case kFocusPause:
                case kLanguage: return Change(+1);
                case kDaily:
                    // as a watch would, it ends the game --record writes
                    if (!m_watchRefused.empty()) {
                        m_note = kMenuNoDailyWhileRecording;
                        return MenuEvent::None;
                    }
                    return MenuEvent::DailyGame;
                case kQuit: return MenuEvent::Quit;
                default: return MenuEvent::None;  // a volume: Left and Right
            }
        case Screen::Controls:
            if (m_selected == kControlsBack) return Press(MenuKey::Back);
            if (m_selected == kControlsDefaults) {
                // Default-constructed values supply the bindings. Only the three binding members
                // are copied: volumes, display settings and language stay as the player has them.
                const MenuValues defaults;
                m_values.Keys = defaults.Keys;
                m_values.Commands = defaults.Commands;
                m_values.Pad = defaults.Pad;
                return MenuEvent::Controls;
            }
            // The row's index is the action's value, since the two rows after the actions have
            // been dealt with above. m_selected stays, so the player comes back to the same row
            // once the key is bound.
            m_binding = static_cast<ControlAction>(m_selected);
            m_screen = Screen::Binding;
            m_note.clear();
            return MenuEvent::None;
        case Screen::Display:
            if (m_selected == kDisplayBack) return Press(MenuKey::Back);
            return Change(+1);
        case Screen::Hall: {
            // Must come before the row is read: Back's index is one past the last row.
            if (m_selected == static_cast<int>(m_hall.size())) return Press(MenuKey::Back);
            const MenuHallRow& row = m_hall[static_cast<std::size_t>(m_selected)];
            if (!row.Watchable) {
                m_note = N_("запись этой игры не сохранилась");
                return MenuEvent::None;
            }
            // Tested after the row's own recording, so a row without one gives that reason even
            // while watching is refused altogether.
            if (!m_watchRefused.empty()) {
                m_note = m_watchRefused;
                return MenuEvent::None;
            }
            // Kept on both paths: RefuseWatch and Back from the confirmation use it to find the
            // row again, since m_selected then counts the confirmation's items.
            m_watched = m_selected;
            if (!m_gameInProgress) return MenuEvent::Watch;
            m_screen = Screen::ConfirmWatch;
            m_selected = kConfirmBack;  // the game is not ended by a second Enter pressed too soon
            return MenuEvent::None;
        }
        case Screen::ConfirmWatch:
            if (m_selected == kConfirmBack) return Press(MenuKey::Back);
            return MenuEvent::Watch;
        case Screen::Binding: break;
    }
    return MenuEvent::None;
}

MenuEvent PauseMenu::BindKey(std::uint16_t virtualKey) {
    if (m_screen != Screen::Binding) return MenuEvent::None;
    // Backspace is the way out of this screen, so it is caught before the refusals and can never
    // be bound here.
    if (virtualKey == vk::kBackspace) return Press(MenuKey::Back);
    // A refused key leaves the Binding screen open with the reason as its note, so the player can
    // press another at once.
    switch (RefusedKey(virtualKey)) {
        case KeyRefusal::None: break;
        case KeyRefusal::Hidden:
            m_note = KeyWords(m_keyName(virtualKey)) + Tr(" — клавиша для тестов, её не назначить");
            return MenuEvent::None;
        case KeyRefusal::Quits: m_note = Tr("Esc — выход из игры, его не назначить"); return MenuEvent::None;
        case KeyRefusal::SwitchesScreen: m_note = Tr("F11 переключает экран, её не назначить"); return MenuEvent::None;
    }
    BindKeyByPress(m_values.Keys, m_values.Commands, m_binding, virtualKey);
    m_screen = Screen::Controls;
    m_note.clear();
    return MenuEvent::Controls;
}

// Unlike a key, a button in range is bound without a refusal check; one out of range, or pressed
// on another screen, is ignored.
MenuEvent PauseMenu::BindPadButton(int button) {
    if (m_screen != Screen::Binding || button < 0 || button >= platform::kPadButtonCount) return MenuEvent::None;
    BindPadButtonByPress(m_values.Pad, m_binding, button);
    m_screen = Screen::Controls;
    m_note.clear();
    return MenuEvent::Controls;
}

// A zero is an empty slot and is skipped, so the comma depends on the text so far and not on the
// position: slots holding 0 and W give "W" with no comma before it. A dash stands for no key at
// all.
std::string PauseMenu::KeysText(ControlAction action) const {
    std::string text;
    for (const std::uint16_t key : KeysOfAction(m_values.Keys, m_values.Commands, action)) {
        if (key == 0) continue;
        if (!text.empty()) text += ", ";
        text += KeyWords(m_keyName(key));
    }
    return text.empty() ? "—" : text;
}

std::string PauseMenu::PadText(ControlAction action) const {
    std::string text;
    for (const platform::PadInput& input : m_values.Pad[static_cast<std::size_t>(action)]) {
        if (input.Is == platform::PadInput::Kind::None) continue;
        if (!text.empty()) text += ", ";
        text += PadWords(m_padName(input));
    }
    return text.empty() ? "—" : text;
}

const char* PauseMenu::KeysHint() const {
    switch (m_screen) {
        case Screen::Top:
        case Screen::Display:
            return Tr("Стрелки/крестовина — выбор и значения,  Enter/A — выбрать,  Backspace/B — назад,  Esc — выход");
        case Screen::Controls:
            return Tr("Стрелки/крестовина — выбор,  Enter/A — назначить,  Backspace/B — назад,  Esc — выход");
        case Screen::Hall:
            // Right is named as a key only while sending is on, because SendSelected does nothing
            // otherwise.
            return m_sending ? Tr("Стрелки/крестовина — выбор,  Enter/A — смотреть,  вправо — отправить,  "
                                  "Backspace/B — назад,  Esc — выход")
                             : Tr("Стрелки/крестовина — выбор,  Enter/A — смотреть запись,  Backspace/B — назад,  Esc "
                                  "— выход");
        case Screen::ConfirmWatch:
            return Tr("Стрелки/крестовина — выбор,  Enter/A — выбрать,  Backspace/B — назад,  Esc — выход");
        case Screen::Binding: return Tr("Backspace — оставить как было,  Esc — выход");
    }
    return "";
}

// Empty on the top screen, which makes DrawPauseMenu leave out both the title and the gap below
// it.
std::string PauseMenu::Title() const {
    switch (m_screen) {
        case Screen::Top: return "";
        case Screen::Controls: return Tr("УПРАВЛЕНИЕ");
        case Screen::Display: return Tr("ЭКРАН");
        case Screen::Hall:
            return m_hall.empty() ? Tr(kHallTitle)
                                  : std::string(Tr(kHallTitle)) + Tr(" · записей: ") + std::to_string(m_hall.size());
        case Screen::Binding:
            return std::string(Tr("НАЗНАЧИТЬ: ")) + Tr(kActionTexts[static_cast<std::size_t>(m_binding)]);
        case Screen::ConfirmWatch: return Tr("СМОТРЕТЬ ЗАПИСЬ?");
    }
    return "";
}

std::vector<PauseMenu::Line> PauseMenu::Lines() const {
    std::vector<Line> lines;
    // Takes the line's position as its item index, which holds only while each line before it is
    // selectable. The screens with captions or warnings push their lines directly and set the mark
    // themselves.
    const auto add = [&](std::string text) {
        const bool selected = static_cast<int>(lines.size()) == m_selected;
        lines.push_back({std::move(text), selected});
    };
    const auto selectedIs = [&](int item) { return m_selected == item; };
    switch (m_screen) {
        case Screen::Top:
            add(Tr(kMenuContinue));
            add(Tr("Музыка: ") + Value(std::to_string(m_values.Music), selectedIs(kMusic)));
            add(Tr("Эффекты: ") + Value(std::to_string(m_values.Effects), selectedIs(kEffects)));
            add(Tr("Управление"));
            add(Tr("Экран"));
            add(Tr("Пауза при потере фокуса: ") + Value(OnOff(m_values.PauseOnFocusLoss), selectedIs(kFocusPause)));
            add(Tr("Зал славы"));
            add(Tr(kMenuDailyGame));
            // in both languages, so a player who cannot read the one shown still finds it
            add(std::string(kMenuLanguage) + ": " + Value(LanguageName(m_values.Language), selectedIs(kLanguage)));
            add(Tr(kMenuQuit));
            break;
        case Screen::Controls:
            for (int a = 0; a < kControlActionCount; ++a) {
                const auto action = static_cast<ControlAction>(a);
                add(std::string(Tr(kActionTexts[static_cast<std::size_t>(a)])) + ":  " + KeysText(action) + "  ·  " +
                    PadText(action));
            }
            add(Tr("Всё по умолчанию"));
            add(Tr("Назад"));
            break;
        case Screen::Display: {
            add(Tr("Режим: ") + Value(m_values.FullScreen ? Tr("полный экран") : Tr("окно"), selectedIs(kMode)));
            add(Tr("Размер окна: ") +
                Value(std::to_string(m_values.WindowSize.first) + " × " + std::to_string(m_values.WindowSize.second),
                      selectedIs(kSize)));
            add(Tr("Масштаб: ") + Value(m_values.SharpScaling ? Tr("целые кратные, чёткие пиксели")
                                        : m_values.FullScreen ? Tr("на весь экран, 4:3")
                                                              : Tr("на всё окно, 4:3"),
                                        selectedIs(kScaling)));
            add(Tr("Назад"));
            break;
        }
        case Screen::Hall: {
            // a window of rows that follows the selection: a long table stays above the weapon line
            const int count = static_cast<int>(m_hall.size());
            // If ten rows were shown of 30, row index 20 would give first = clamp(15, 0, 20) = 15
            // and the caption 16–25. With Back selected (index 30) the clamp stops at 20, so the
            // last ten rows stay in view.
            const int shown = std::min(count, kHallRowsShown);
            int first = 0;
            if (count > kHallRowsShown) {
                first = std::clamp(m_selected - kHallRowsShown / 2, 0, count - kHallRowsShown);
                lines.push_back({Tr("строки ") + std::to_string(first + 1) + "–" + std::to_string(first + shown) +
                                     Tr(" из ") + std::to_string(count),
                                 false});
            }
            for (int i = first; i < first + shown; ++i) {
                const MenuHallRow& row = m_hall[static_cast<std::size_t>(i)];
                // Sixty ticks make a second: 3905 ticks are 65 seconds, shown as 1:05.
                const long long seconds = row.Row.Ticks / 60;
                const std::string time =
                    std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
                lines.push_back({std::to_string(i + 1) + ". " + row.Row.Name + Tr("   фраги: ") +
                                     std::to_string(row.Row.Frags) + "   " + time + "   " +
                                     (row.Verified == MenuHallRow::Check::Running    ? Tr("проверяется…")
                                      : row.Verified == MenuHallRow::Check::Verified ? Tr("проверена")
                                                                                     : Tr("не проверена")) +
                                     (row.Online.empty() ? "" : "   · " + row.Online),
                                 i == m_selected});
            }
            if (m_hall.empty()) lines.push_back({Tr(kHallEmpty), false});
            if (!m_hallNote.empty()) lines.push_back({Tr(m_hallNote), false});
            lines.push_back({Tr("Назад"), m_selected == static_cast<int>(m_hall.size())});
            break;
        }
        case Screen::ConfirmWatch:
            lines.push_back({Tr("Игра, которая идёт, на этом закончится"), false});
            lines.push_back({Tr("Смотреть, игру закончить"), m_selected == kConfirmWatch});
            lines.push_back({Tr("Назад, к игре"), m_selected == kConfirmBack});
            break;
        case Screen::Binding:
            lines.push_back({Tr("Нажмите клавишу или кнопку геймпада"), false});
            lines.push_back({Tr("Backspace — оставить как было"), false});
            lines.push_back({Tr("Esc (выход), F11 (экран) и клавиши для тестов не назначаются"), false});
            break;
    }
    return lines;
}

// Measures everything first, fills the box, then writes, as the fill would cover text drawn
// earlier. The canvas is not released here, so the caller can go on drawing with it.
void DrawPauseMenu(TDirectDrawSurface& surface, platform::TextCanvas& canvas, const PauseMenu& menu, int top,
                   int boxTop) {
    const int screenWidth = surface.Width();
    canvas.SetColor(kHudBlue);
    canvas.SetHalo(kHudHalo, kHudHaloPx);
    canvas.SetSizePt(kHudSizePt);
    std::vector<std::string> texts;
    int height = 0;
    if (!menu.Title().empty()) height += kLinePx + kTitleGapPx;
    for (const PauseMenu::Line& line : menu.Lines()) {
        // The marks are added before measuring, so the box is wide enough for the selected line
        // too.
        texts.push_back(line.Selected ? "»  " + line.Text + "  «" : line.Text);
        height += kLinePx;
    }
    // The height must add up the same steps as y takes below. A title, three lines and no note
    // give 26 + 10 + 78 = 114, to which the box adds 16.
    if (!menu.Note().empty()) height += kTitleGapPx + kLinePx;
    int width = std::max(canvas.TextSize(menu.Title()).Width, canvas.TextSize(menu.Note()).Width);
    for (const std::string& text : texts) width = std::max(width, canvas.TextSize(text).Width);
    width += 2 * kBoxPadPx;
    // A boxTop of zero or more can only extend the box upwards, over something drawn above the
    // menu; the text still starts at top. With boxTop 100 and top 140 the box starts at 92 and its
    // height grows by 40, so its lower edge stays where it was.
    const int from = boxTop >= 0 ? std::min(boxTop, top) : top;
    DarkenBox(surface, (screenWidth - width) / 2, from - kBoxPadPx / 2, width, height + (top - from) + kBoxPadPx);
    int y = top;
    const auto centred = [&](const std::string& text) {
        canvas.TextOut((screenWidth - canvas.TextSize(text).Width) / 2, y, text);
        y += kLinePx;
    };
    const std::string title = menu.Title();
    if (!title.empty()) {
        centred(title);
        y += kTitleGapPx;
    }
    for (const std::string& text : texts) centred(text);
    if (!menu.Note().empty()) {
        y += kTitleGapPx;
        centred(menu.Note());
    }
}
