// The game's screens played through in each language the program carries: every text written on
// the canvas in a language other than Russian holds no Russian letter (the menu's bilingual
// "Язык / Language" aside), and the Russian game writes its texts as they stand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/hall_panel.hpp"
#include "game/hud.hpp"
#include "game/keys_hint.hpp"
#include "game/pause_menu.hpp"
#include "media/translation.hpp"
#include "platform/virtual_keys.hpp"
#include "rules/state.hpp"
#include "session/session.hpp"
#include "tests/session/session_rig.hpp"

namespace {

using testrig::Rig;
using testrig::TempFile;

// Cyrillic letters are U+0400..U+04FF: two bytes in UTF-8, led by 0xD0..0xD3.
bool HasCyrillic(std::string_view text) {
    for (const char c : text)
        if (const auto byte = static_cast<unsigned char>(c); byte >= 0xD0 && byte <= 0xD3) return true;
    return false;
}

std::string WithoutBilingual(std::string text) {
    for (const std::string_view both : {std::string_view(kMenuLanguage), std::string_view("меню / menu")})
        for (std::size_t at; (at = text.find(both)) != std::string::npos;) text.erase(at, both.size());
    return text;
}

struct LanguageGuard {
    ~LanguageGuard() { SetLanguage(kNativeLanguage); }
};

// Every text of the last frame, kept across frames.
struct Texts {
    std::vector<std::string> All;
    void Take(const Rig& rig) {
        for (const platform::CanvasCall& call : rig.Display->Recording()->LastFrame())
            if (call.What == platform::CanvasCall::Kind::Text) All.push_back(call.Text);
    }
    void Take(const std::string& text) { All.push_back(text); }
};

MenuHallRow HallRow(int place, MenuHallRow::Check check, bool watchable) {
    MenuHallRow row;
    row.Row.Name = "pilot" + std::to_string(place);
    row.Row.Frags = 100 - place;
    row.Row.Ticks = 3600 + place;
    row.Verified = check;
    row.Watchable = watchable;
    return row;
}

// The screens a player meets: play with the keys' line (offering the language), the pause with
// every screen of the menu, a refused key, the hall with a long table, the question before a watch,
// a pad pulled out, the ship gone, a recorded game watched to its end.
Texts PlayThrough(std::string_view language) {
    LanguageGuard guard;
    EXPECT_TRUE(SetLanguage(language));
    Texts texts;
    Rig rig(21);
    PlaySession session(*rig.Form);
    PauseMenu menu({}, [](std::uint16_t key) { return key == vk::kUp ? std::string("Up") : std::string(1, char(key)); },
                   [](platform::PadInput) { return std::string("dpup"); });
    session.SetMenu(&menu);
    session.SetPauseKeyName("P");
    session.OfferLanguage();
    session.ShowKeysHintFor(PlaySession::kKeysHintTicks);
    for (const char* weapon : {"ПЛАЗМОГАН", "РОКЕТ", "ЛУЧЕМЁТ", "ЭЛЕКТРО"}) {
        Game.WeaponName = weapon;
        session.Idle(16);
        texts.Take(rig);
    }
    const auto press = [&](std::initializer_list<std::uint16_t> keys) {
        for (const std::uint16_t key : keys) session.KeyPressed(key);
        session.Idle(16);
        texts.Take(rig);
    };
    press({'P'});                                                          // the top screen
    press({vk::kDown, vk::kDown, vk::kDown, vk::kReturn});                 // controls
    press({vk::kReturn});                                                  // binding up
    texts.Take(menu.Title());
    menu.BindKey(vk::kEscape);                                             // refused, with a note
    texts.Take(menu.Note());
    menu.BindKey(vk::kF11);
    texts.Take(menu.Note());
    press({vk::kBackspace, vk::kBackspace, vk::kDown, vk::kReturn});       // the screen
    press({vk::kBackspace, vk::kDown, vk::kDown, vk::kReturn});            // the hall of fame
    std::vector<MenuHallRow> rows;
    for (int i = 1; i <= PauseMenu::kHallRowsShown + 2; ++i)
        rows.push_back(HallRow(i, static_cast<MenuHallRow::Check>(i % 3), i != 1));
    menu.SetHall(rows, kHallChecking);
    session.Idle(16);
    texts.Take(rig);
    press({vk::kReturn});  // the first row's run was not kept: a note says so
    texts.Take(menu.Note());
    menu.SetGameInProgress(true);
    press({vk::kDown, vk::kReturn});  // a kept run while a game is played: asked first
    press({vk::kBackspace, vk::kBackspace, 'P'});
    session.PadLost();
    session.Idle(16);
    texts.Take(rig);
    session.KeyPressed('P');
    Game.RespawnsUsed = 5;  // the last respawn taken: the ship's next step kills it
    for (int i = 0; i < 3; ++i) session.Idle(16);
    texts.Take(rig);
    texts.Take(HallHint("P"));
    texts.Take(Tr(kHallTitle));
    texts.Take(Tr(kHallEmpty));
    texts.Take(Tr(kHallNotSaved));

    TempFile file("language_test.rec");
    {
        Rig recorded(22);
        ReplayWriter writer(file.Path, 22);
        PlaySession game(*recorded.Form, {&writer, recorded.Sounds});
        for (int i = 0; i < 30; ++i) game.Idle(16);
        writer.Close();
    }
    const Replay replay = Replay::Load(file.Path);
    Rig watched(replay.Seed, true);
    PlaySession watch(*watched.Form, {nullptr, watched.Sounds}, {&replay, watched.Replaying});
    watch.SetPauseKeyName("P");
    watch.ShowWatchLine();
    watch.Idle(16);
    texts.Take(watched);
    while (!watch.PlaybackDone()) watch.Idle(16);
    watch.Idle(16);
    texts.Take(watched);
    return texts;
}

TEST(Language, EveryScreenInEachLanguageShowsNoUntranslatedText) {
    const std::vector<std::string> languages = Languages();
    ASSERT_GE(languages.size(), 2u) << "at least one catalogue besides Russian is carried";
    for (const std::string& language : languages) {
        if (language == kNativeLanguage) continue;
        SCOPED_TRACE(language);
        const Texts texts = PlayThrough(language);
        ASSERT_GT(texts.All.size(), 40u);
        for (const std::string& text : texts.All)
            EXPECT_FALSE(HasCyrillic(WithoutBilingual(text))) << "untranslated: " << text;
    }
}

TEST(Language, TheRussianGameWritesItsTextsAsTheyStand) {
    const Texts texts = PlayThrough(kNativeLanguage);
    const auto wrote = [&](std::string_view text) {
        for (const std::string& t : texts.All)
            if (t == text) return true;
        return false;
    };
    for (const char* text : {"ПАУЗА", "Управление", "УПРАВЛЕНИЕ", "ЭКРАН", kHudNewGame, "Геймпад отключён",
                             "ЗАПИСЬ ОКОНЧЕНА", "Язык / Language: Русский", "Оружие: ЛУЧЕМЁТ"})
        EXPECT_TRUE(wrote(text)) << text;
    EXPECT_TRUE(wrote(std::string(kKeysHint) + "     Язык / Language: P — меню / menu"));
}

TEST(Language, EnglishIsChosenByCodeAndTheLocaleOffersItOnce) {
    LanguageGuard guard;
    EXPECT_FALSE(SetLanguage("xx")) << "a language the program does not carry";
    EXPECT_EQ(CurrentLanguage(), kNativeLanguage);
    ASSERT_TRUE(SetLanguage("en"));
    EXPECT_STREQ(Tr("ПАУЗА"), "PAUSE");
    EXPECT_STREQ(Tr("нет такого текста"), "нет такого текста") << "a text the catalogue lacks stays as it is";
    EXPECT_EQ(LanguageName("en"), "English");
    EXPECT_EQ(LanguageName("ru"), "Русский");
    SetLanguage("");
    EXPECT_STREQ(Tr("ПАУЗА"), "ПАУЗА");

    const struct {
        const char* locale;
        bool offers;
    } cases[] = {{"en_GB.UTF-8", true}, {"de_DE", true}, {"en", true},   {"ru_RU.UTF-8", false},
                 {"ru", false},         {"C", false},    {"POSIX", false}, {"C.UTF-8", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(LocaleAsksForAnotherLanguage(c.locale), c.offers) << c.locale;
}

}  // namespace
