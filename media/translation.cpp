#include "media/translation.hpp"

#include <cstdlib>
#include <cstring>

#include "assets/assets.hpp"

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t Word(std::size_t at) const {
        if (at > m_bytes.size() || m_bytes.size() - at < 4)
            throw CatalogueError("message catalogue: a field at byte " + std::to_string(at) + " runs past its end (" +
                                 std::to_string(m_bytes.size()) + " bytes)");
        const std::uint8_t* p = m_bytes.data() + at;
        return m_swapped ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                         : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    void SetSwapped(bool swapped) { m_swapped = swapped; }

    // The string of a table's entry: its length and offset, then the NUL the format puts after it.
    std::string String(std::size_t table, std::uint32_t index, const char* what) const {
        const std::size_t entry = table + std::size_t{index} * 8;
        const std::uint32_t length = Word(entry), offset = Word(entry + 4);
        if (offset > m_bytes.size() || m_bytes.size() - offset <= length)
            throw CatalogueError(std::string("message catalogue: ") + what + " " + std::to_string(index) +
                                 " (offset " + std::to_string(offset) + ", length " + std::to_string(length) +
                                 ") runs past its end");
        if (m_bytes[offset + length] != 0)
            throw CatalogueError(std::string("message catalogue: ") + what + " " + std::to_string(index) +
                                 " is not followed by a NUL");
        return {reinterpret_cast<const char*>(m_bytes.data() + offset), length};
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_swapped = false;
};

struct Catalogue {
    std::string Code;
    std::map<std::string, std::string, std::less<>> Texts;
};

std::vector<Catalogue>& Loaded() {
    static std::vector<Catalogue> catalogues = [] {
        std::vector<Catalogue> all;
        for (const assets::MessageCatalogue& c : assets::Catalogues()) all.push_back({c.Code, ReadMessageCatalogue(c.Bytes)});
        return all;
    }();
    return catalogues;
}

const Catalogue* g_current = nullptr;  // null: the texts as they stand

}  // namespace

std::map<std::string, std::string, std::less<>> ReadMessageCatalogue(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    if (bytes.size() < 28) throw CatalogueError("message catalogue: " + std::to_string(bytes.size()) + " bytes, too short for its header");
    if (r.Word(0) != kMagic) {
        r.SetSwapped(true);
        if (r.Word(0) != kMagic) throw CatalogueError("message catalogue: not a .mo file (wrong magic number)");
    }
    if (r.Word(4) >> 16 > 1) throw CatalogueError("message catalogue: format revision " + std::to_string(r.Word(4) >> 16) + " unknown");
    const std::uint32_t count = r.Word(8), originals = r.Word(12), translations = r.Word(16);
    // Each entry takes 8 bytes of a table: a count the file cannot hold is refused before any reading.
    if (count > bytes.size() / 8) throw CatalogueError("message catalogue: " + std::to_string(count) + " messages cannot fit in " + std::to_string(bytes.size()) + " bytes");
    std::map<std::string, std::string, std::less<>> texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id = r.String(originals, i, "message");
        std::string text = r.String(translations, i, "translation");
        if (id.empty()) continue;  // the header
        // A plural entry carries its forms after NULs; the game has none, and the first form serves.
        texts.insert_or_assign(id.substr(0, id.find('\0')), text.substr(0, text.find('\0')));
    }
    return texts;
}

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

std::string LanguageOfLocale(std::string_view locale) {
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const std::string& known : Languages())
        if (code == known) return known;
    return {};
}

bool LocaleAsksForAnotherLanguage(std::string_view locale) {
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
    const auto found = g_current->Texts.find(std::string_view(russian));
    return found == g_current->Texts.end() || found->second.empty() ? russian : found->second.c_str();
}

std::string Tr(const std::string& russian) { return Tr(russian.c_str()); }
