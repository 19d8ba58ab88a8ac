// The game's texts in the player's language. Every player-facing text is written in Russian in the
// sources and passes through Tr: with no language chosen (or "ru") Tr gives it back as it stands, so
// the Russian game is what it always was; another language looks it up in that language's message
// catalogue (GNU gettext's .mo format, compiled from po/<code>.po and embedded into the program).
// A text a catalogue lacks stays Russian.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/message_catalogue.hpp"

// The language the game's own texts are written in, and the default.
inline constexpr const char* kNativeLanguage = "ru";

// The codes of the languages the program carries: "ru" first, then one per embedded catalogue.
std::vector<std::string> Languages();
// Chooses a language by its code ("en"; "ru" or "" for the texts as they stand). False, and the
// language unchanged, for a code the program carries no catalogue of.
bool SetLanguage(std::string_view code);
std::string_view CurrentLanguage();
// A language's name in that language: its catalogue's text for "Русский"; the code when it has none.
std::string LanguageName(std::string_view code);
// Whether a locale names a language other than Russian ("C", "POSIX" and none name no language).
bool LocaleAsksForAnotherLanguage(std::string_view locale);
// The system's locale as gettext reads it: LANGUAGE's first entry, else LC_ALL, LC_MESSAGES, LANG.
std::string SystemLocale();

// Marks a text for the catalogues where it is stored, to be passed through Tr where it is shown.
constexpr const char* N_(const char* russian) { return russian; }

// The text in the current language. The pointer stays valid until the language changes.
const char* Tr(const char* russian);
std::string Tr(const std::string& russian);
