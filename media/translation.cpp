/*
 * Picks the translation table that later text lookups go through. The catalogues are parsed
 * together on first use and kept for the rest of the run; choosing a language points one shared
 * pointer at an entry of that list, and each lookup reads through it. A null pointer means
 * Russian, which needs no table.
 */
#include "media/translation.hpp"

#include <cstdlib>

#include "assets/catalogues.hpp"

namespace {

struct Catalogue {
    std::string Code;
    std::map<std::string, std::string, std::less<>> Texts;
};

// Parsing waits for the first call, and a CatalogueError from it reaches that caller, with the
// next call trying again. Once built, the vector must not change: g_current and the pointers Tr
// returns lead into it.
std::vector<Catalogue>& Loaded() {
    static std::vector<Catalogue> catalogues = [] {
        std::vector<Catalogue> all;
        for (const assets::MessageCatalogue& c : assets::Catalogues())
            all.push_back({c.Code, ReadMessageCatalogue(c.Bytes)});
        return all;
    }();
    return catalogues;
}

const Catalogue* g_current = nullptr;  // null: the texts as they stand

}  // namespace

std::vector<std::string> Languages() {
    std::vector<std::string> codes{kNativeLanguage};
    for (const Catalogue& c : Loaded()) codes.push_back(c.Code);
    return codes;
}

bool SetLanguage(std::string_view code) {
    if (code.empty() || code == kNativeLanguage) {
        g_current = nullptr;
        return true;
    }
    for (const Catalogue& c : Loaded())
        if (c.Code == code) {
            g_current = &c;
            return true;
        }
    return false;
}

std::string LanguageName(std::string_view code) {
    if (code.empty() || code == kNativeLanguage) return "Русский";
    for (const Catalogue& c : Loaded())
        if (c.Code == code) {
            // TRANSLATORS: not "Russian": the name of the language of this catalogue, in it ("English")
            const auto found = c.Texts.find(std::string_view(N_("Русский")));
            return found == c.Texts.end() || found->second.empty() ? c.Code : found->second;
        }
    return std::string(code);
}

std::string_view CurrentLanguage() { return g_current ? std::string_view(g_current->Code) : kNativeLanguage; }

bool LocaleAsksForAnotherLanguage(std::string_view locale) {
    // "en_US.UTF-8" gives "en", "ru@x" gives "ru"; with no separator the whole name is the code.
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    return !code.empty() && code != "C" && code != "POSIX" && code != kNativeLanguage;
}

std::string SystemLocale() {
    if (const char* language = std::getenv("LANGUAGE"); language && *language) {
        const std::string_view first(language);
        return std::string(first.substr(0, first.find(':')));
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

const char* Tr(const char* russian) {
    if (!g_current) return russian;
    // The map's transparent comparison takes the view, so no temporary string is built per lookup.
    // An empty translation counts as missing.
    const auto found = g_current->Texts.find(std::string_view(russian));
    return found == g_current->Texts.end() || found->second.empty() ? russian : found->second.c_str();
}

std::string Tr(const std::string& russian) { return Tr(russian.c_str()); }
