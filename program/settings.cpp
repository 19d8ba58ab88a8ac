#include "program/settings.hpp"

#include <ini.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "media/controls.hpp"
#include "media/translation.hpp"
#include "platform/text_file.hpp"
#include "program/kept_file.hpp"
#include "session/printable.hpp"
#include "session/whole_number.hpp"

namespace {

// One row per setting the game owns: where it stands in the file, which member holds it, and its
// limits; reading, checking and writing all go by this table. [keys] and [pad] hold the actions.
struct SettingRow {
    const char* Section;
    const char* Key;
    bool Settings::*Flag = nullptr;   // true or false
    int Settings::*Number = nullptr;  // a whole number from Low to High
    int Low = 0, High = 0;
    std::string Settings::*Text = nullptr;  // a name
    bool Address = false;                   // Text is a server's address instead, empty for none
    bool Language = false;                  // the Text is a language's code, one the program carries
};
const SettingRow kSettingRows[] = {
    {"display", "fullscreen", &Settings::FullScreen},
    {"display", "width", nullptr, &Settings::Width, kMinWindowSide, kMaxWindowSide},
    {"display", "height", nullptr, &Settings::Height, kMinWindowSide, kMaxWindowSide},
    {"player", "name", nullptr, nullptr, 0, 0, &Settings::Name},
    {"sound", "music", nullptr, &Settings::Music, 0, kMaxVolume},
    {"sound", "effects", nullptr, &Settings::Effects, 0, kMaxVolume},
    {"play", "pause_on_focus_loss", &Settings::PauseOnFocusLoss},
    {"display", "sharp_scaling", &Settings::SharpScaling},
    {"display", "language", nullptr, nullptr, 0, 0, &Settings::Language, false, true},
    {"online", "server", nullptr, nullptr, 0, 0, &Settings::Server, true},
};
constexpr const char* kActionSections[] = {"keys", "pad"};
constexpr std::size_t kShownInMessages = 40;  // a runaway value is cut, so its message stays one line
// inih's line buffer (INI_MAX_LINE, as Debian builds it): a longer line is left out
constexpr std::size_t kLongestSettingsLine = 198;

// A name shows as it is written: no control (C0, DEL, C1), nothing that turns text around, only
// well-formed UTF-8 (the escaping rule's own test; a backslash is a plain character here).
bool ShowsAsItIs(std::string_view text) {
    std::string plain(text);
    std::erase(plain, '\\');
    return Printable(plain, plain.size() + 1) == plain;
}

bool SameValue(const SettingRow& row, const Settings& a, const Settings& b) {
    if (row.Flag) return a.*row.Flag == b.*row.Flag;
    if (row.Number) return a.*row.Number == b.*row.Number;
    return a.*row.Text == b.*row.Text;
}

// What the reader hands inih: the file's text a line at a time, counting lines, so the handler
// knows which line it is given (Debian's inih is built without line numbers for handlers).
struct LineReader {
    std::string_view Rest;
    int Line = 0;
    int BadLine = 0;  // the first line that holds a NUL byte
    const char* BadWhat = nullptr;
    std::vector<int> LongLines;  // longer than inih's line buffer: left out, each said
};

char* ReadLine(char* out, int size, void* stream) {
    LineReader& reader = *static_cast<LineReader*>(stream);
    if (reader.Rest.empty()) return nullptr;
    const std::size_t end = reader.Rest.find('\n');
    std::string_view line = reader.Rest.substr(0, end);
    reader.Rest.remove_prefix(end == std::string_view::npos ? reader.Rest.size() : end + 1);
    ++reader.Line;
    const auto bad = [&](const char* what) {
        if (!reader.BadLine) reader.BadLine = reader.Line, reader.BadWhat = what;
        line = {};
    };
    if (line.find('\0') != std::string_view::npos) bad("the line holds a NUL byte");
    if (line.size() + 1 >= static_cast<std::size_t>(size)) {  // inih would take it for several lines
        reader.LongLines.push_back(reader.Line);
        line = {};
    }
    std::copy(line.begin(), line.end(), out);
    out[line.size()] = '\n';
    out[line.size() + 1] = '\0';
    return out;
}

struct ParseState {
    LineReader Reader;
    SettingsFile File;
};

int OnValue(void* user, const char* section, const char* name, const char* value) {
    ParseState& state = *static_cast<ParseState*>(user);
    SettingsFile& file = state.File;
    if (file.Sections.empty() || file.Sections.back().Name != section) {
        const auto found =
            std::find_if(file.Sections.begin(), file.Sections.end(), [&](const auto& s) { return s.Name == section; });
        if (found == file.Sections.end()) {
            file.Sections.push_back({section, {}});
        } else {  // a section given twice: its keys join the first
            std::rotate(found, found + 1, file.Sections.end());
        }
    }
    auto& keys = file.Sections.back().Keys;
    const auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == name; });
    if (key == keys.end()) {
        keys.push_back({name, {value, state.Reader.Line}});
    } else {
        key->second = {value, state.Reader.Line};  // given twice, or continued on the next line: the last one counts
    }
    return 1;
}

std::string Where(const SettingsFile& file, int line) {
    return Printable(file.Path.string()) + ":" + std::to_string(line) + ": ";
}

struct ValueReader {
    const SettingsFile& File;
    std::vector<std::string>& Messages;

    void Reject(const char* section, const char* key, const SettingsEntry& entry, const char* expected,
                const std::string& kept) const {
        Messages.push_back(Where(File, entry.Line) + "[" + section + "] " + key + " = " + Quoted(entry.Value) +
                           " is not " + expected + "; " + kept + " is used");
    }
    void Bool(const char* section, const char* key, bool& out) const {
        const SettingsEntry* entry = File.Find(section, key);
        if (!entry) return;
        if (entry->Value == "true")
            out = true;
        else if (entry->Value == "false")
            out = false;
        else
            Reject(section, key, *entry, "true or false", out ? "true" : "false");
    }
    void Int(const char* section, const char* key, int low, int high, int& out) const {
        const SettingsEntry* entry = File.Find(section, key);
        if (!entry) return;
        int value = 0;
        const std::string& text = entry->Value;
        if (!ParseWhole(text, value) || value < low || value > high)
            Reject(section,
                   key,
                   *entry,
                   ("a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str(),
                   std::to_string(out));
        else
            out = value;
    }
    void Name(const char* section, const char* key, std::string& out) const {
        const SettingsEntry* entry = File.Find(section, key);
        if (!entry) return;
        const std::string& text = entry->Value;
        if (text.empty() || text.size() > kMaxNameBytes || !ShowsAsItIs(text))
            Reject(section,
                   key,
                   *entry,
                   ("a name of 1 to " + std::to_string(kMaxNameBytes) + " bytes").c_str(),
                   out.empty() ? std::string("the login name") : Quoted(out));
        else
            out = text;
    }
    // Empty (nothing is ever sent), or where the shared hall of fame answers.
    void Address(const char* section, const char* key, std::string& out) const {
        const SettingsEntry* entry = File.Find(section, key);
        if (!entry) return;
        const std::string& text = entry->Value;
        const bool web = text.starts_with("http://") || text.starts_with("https://");
        if (!text.empty() && (!web || text.size() > kMaxServerAddressBytes || !ShowsAsItIs(text) ||
                              text.find_first_of(" \\\"<>`{}|^") != std::string::npos))
            Reject(section, key, *entry, "an http:// or https:// address", "no server");
        else
            out = text;
    }
    void Language(const char* section, const char* key, std::string& out) const {
        const SettingsEntry* entry = File.Find(section, key);
        if (!entry) return;
        const std::vector<std::string> codes = Languages();
        if (std::find(codes.begin(), codes.end(), entry->Value) != codes.end()) {
            out = entry->Value;
            return;
        }
        std::string known;
        for (const std::string& code : codes) known += (known.empty() ? "" : ", ") + code;
        Reject(section, key, *entry, ("one of " + known).c_str(), out.empty() ? std::string(kNativeLanguage) : out);
    }
};

// Keys the game knows, per section; anything else is named in a message.
bool Known(std::string_view section, std::string_view key) {
    if (std::any_of(
            std::begin(kActionSections), std::end(kActionSections), [&](const char* s) { return section == s; }))
        return ControlActionOfName(key).has_value();
    return std::any_of(std::begin(kSettingRows), std::end(kSettingRows), [&](const SettingRow& row) {
        return section == row.Section && key == row.Key;
    });
}

bool KnownSection(std::string_view section) {
    return std::any_of(std::begin(kSettingRows),
                       std::end(kSettingRows),
                       [&](const SettingRow& row) { return section == row.Section; }) ||
           std::any_of(
               std::begin(kActionSections), std::end(kActionSections), [&](const char* s) { return section == s; });
}

// The file's text; nothing (present false) when there is none or it cannot be read, which is said.
// A file larger than the cap is present with no text and tooLarge set.
std::string ReadWholeFile(const std::filesystem::path& path, std::vector<std::string>& messages, bool& present,
                          bool& tooLarge) {
    present = false, tooLarge = false;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > kMaxSettingsBytes &&
        !error) {
        present = tooLarge = true;
        return {};
    }
    try {
        // refused at once when it is a FIFO, a device or a folder: start-up never waits on it
        std::optional<std::string> text = platform::ReadTextFile(path.string(), kMaxSettingsBytes);
        present = text.has_value();
        return text.value_or("");
    } catch (const platform::TextFileError& e) {
        messages.push_back(Printable(path.string()) + ": cannot be read (" + e.what() +
                           "); the default settings are used");
        return {};
    }
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

// "key = value", or "key =" for an empty value
std::string Assignment(std::string_view key, std::string_view value) {
    return std::string(key) + (value.empty() ? " =" : " = " + std::string(value));
}

}  // namespace

const SettingsFile::Section* SettingsFile::FindSection(std::string_view name) const {
    for (const Section& s : Sections)
        if (s.Name == name) return &s;
    return nullptr;
}

const SettingsEntry* SettingsFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const auto& [name, entry] : s->Keys)
        if (name == key) return &entry;
    return nullptr;
}

namespace {

// moveAside: a file that is not INI is moved out of the way (at start-up); otherwise it is left,
// and notIni says so.
Settings Load(const std::filesystem::path& path, std::vector<std::string>& messages, bool moveAside, bool& notIni) {
    Settings settings;
    settings.File.Path = path;
    notIni = false;
    bool present = false, tooLarge = false;
    const std::string text = ReadWholeFile(path, messages, present, tooLarge);
    if (!present) return settings;

    ParseState state;
    state.File.Path = path;
    state.Reader.Rest = text;
    const int syntaxLine = ini_parse_stream(ReadLine, &state.Reader, OnValue, &state);
    settings.File = std::move(state.File);

    // a file that is not INI at all (a line that is no section, key or comment, a NUL byte, an
    // endless line) is moved aside: rewriting it would lose whatever the player meant
    int badLine = state.Reader.BadLine;
    std::string badWhat = state.Reader.BadWhat ? state.Reader.BadWhat : "";
    if (syntaxLine > 0 && (!badLine || syntaxLine < badLine))
        badLine = syntaxLine, badWhat = "not a [section], a key = value or a comment";
    if (tooLarge) badLine = 1, badWhat = "the file is larger than 64 KiB";
    for (const int line : state.Reader.LongLines)
        if (!badLine || line < badLine)
            messages.push_back(Where(settings.File, line) + "the line is longer than " +
                               std::to_string(kLongestSettingsLine) + " bytes; it is ignored");
    if (badLine) {
        notIni = true;
        if (!moveAside) return settings;
        std::string message = Where(settings.File, badLine) + badWhat + "; ";
        try {
            message +=
                "the file is moved aside to " + Printable(MoveAside(path).string()) + " and what could be read is used";
        } catch (const KeepError& e) {
            message += std::string("it cannot be moved aside (") + e.what() + ") and what could be read is used";
        }
        messages.push_back(std::move(message));
    } else {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) settings.File.Lines.push_back(line);
    }

    for (const SettingsFile::Section& section : settings.File.Sections) {
        if (!KnownSection(section.Name)) {
            messages.push_back(Where(settings.File, section.Keys.front().second.Line) +
                               (section.Name.empty()
                                    ? std::string("a value before any [section]")
                                    : "unknown section [" + Printable(section.Name, kShownInMessages) + "]") +
                               " is ignored");
            continue;
        }
        for (const auto& [key, entry] : section.Keys)
            if (!Known(section.Name, key))
                messages.push_back(Where(settings.File, entry.Line) + "unknown key " + Quoted(key) + " in [" +
                                   section.Name + "] is ignored");
    }
    const ValueReader read{settings.File, messages};
    for (const SettingRow& row : kSettingRows) {
        if (row.Flag) read.Bool(row.Section, row.Key, settings.*row.Flag);
        if (row.Number) read.Int(row.Section, row.Key, row.Low, row.High, settings.*row.Number);
        if (row.Text && row.Address)
            read.Address(row.Section, row.Key, settings.*row.Text);
        else if (row.Text && row.Language)
            read.Language(row.Section, row.Key, settings.*row.Text);
        else if (row.Text)
            read.Name(row.Section, row.Key, settings.*row.Text);
    }
    return settings;
}

}  // namespace

Settings LoadSettings(const std::filesystem::path& path, std::vector<std::string>& messages) {
    bool notIni = false;
    return Load(path, messages, true, notIni);
}

std::optional<Settings> SettingsNow(const std::filesystem::path& path) {
    std::vector<std::string> ignored;  // said at start-up already, or the player's edit in progress
    bool notIni = false;
    Settings settings = Load(path, ignored, false, notIni);
    if (notIni) return std::nullopt;
    return settings;
}

Settings WithChangesKept(const Settings& now, const Settings& atStart, const Settings& played) {
    Settings kept = now;
    for (const SettingRow& row : kSettingRows) {
        if (SameValue(row, atStart, played)) continue;
        if (row.Flag) kept.*row.Flag = played.*row.Flag;
        if (row.Number) kept.*row.Number = played.*row.Number;
        if (row.Text) kept.*row.Text = played.*row.Text;
    }
    // the window's size is one choice: a height edited by hand does not join a width the game set
    if (played.Width != atStart.Width || played.Height != atStart.Height) {
        kept.Width = played.Width;
        kept.Height = played.Height;
    }
    for (std::size_t a = 0; a < kept.KeyNames.size(); ++a) {
        if (played.KeyNames[a] != atStart.KeyNames[a]) kept.KeyNames[a] = played.KeyNames[a];
        if (played.PadNames[a] != atStart.PadNames[a]) kept.PadNames[a] = played.PadNames[a];
    }
    return kept;
}

bool operator==(const Settings& a, const Settings& b) {
    return std::all_of(std::begin(kSettingRows),
                       std::end(kSettingRows),
                       [&](const SettingRow& row) { return SameValue(row, a, b); }) &&
           a.KeyNames == b.KeyNames && a.PadNames == b.PadNames;
}

std::string SettingsText(const Settings& settings) {
    const SettingsFile& file = settings.File;
    struct Owned {
        const char* Section;
        const char* Key;
        std::string Value;
        bool IsDefault;
        bool MayBeEmpty = false;  // a pad line naming nothing; an empty name would not read back
        bool Written() const { return MayBeEmpty || !Value.empty(); }
    };
    const Settings defaults;
    std::vector<Owned> owned;
    for (const SettingRow& row : kSettingRows) {
        const std::string value = row.Flag     ? BoolText(settings.*row.Flag)
                                  : row.Number ? std::to_string(settings.*row.Number)
                                               : settings.*row.Text;
        owned.push_back({row.Section, row.Key, value, SameValue(row, settings, defaults)});
    }
    // the menu's bindings: every action's line once one was chosen, the defaults' names included
    for (int a = 0; a < kControlActionCount; ++a) {
        const char* action = ControlActionName(static_cast<ControlAction>(a));
        const std::size_t i = static_cast<std::size_t>(a);
        if (settings.KeyNames[i]) owned.push_back({"keys", action, *settings.KeyNames[i], false});
        if (settings.PadNames[i]) owned.push_back({"pad", action, *settings.PadNames[i], false, true});
    }

    if (file.Lines.empty()) {
        // no file, or one moved aside: written afresh from what was read, with the values set
        std::vector<SettingsFile::Section> sections;
        for (const SettingsFile::Section& s : file.Sections)
            if (!s.Name.empty()) sections.push_back(s);
        for (const Owned& o : owned) {
            auto section =
                std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.Name == o.Section; });
            if (section == sections.end()) section = sections.insert(sections.end(), {o.Section, {}});
            auto& keys = section->Keys;
            const auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == o.Key; });
            if (key != keys.end()) {
                if (o.Written()) key->second.Value = o.Value;
            } else if (!o.IsDefault) {
                keys.push_back({o.Key, {o.Value, 0}});
            }
        }
        std::string text;
        for (const SettingsFile::Section& s : sections) {
            if (s.Keys.empty()) continue;
            if (!text.empty()) text += "\n";
            text += "[" + s.Name + "]\n";
            for (const auto& [key, entry] : s.Keys) text += Assignment(key, entry.Value) + "\n";
        }
        return text;
    }

    // the file as the player left it, comments and all, with the values' lines replaced; a value
    // not in the file joins the end of its section, or a new section at the end
    std::vector<std::string> lines = file.Lines;
    std::vector<std::vector<std::string>> after(lines.size() + 1);  // lines inserted after line i
    std::vector<std::pair<std::string, std::vector<std::string>>> newSections;
    for (const Owned& o : owned) {
        const std::string line = Assignment(o.Key, o.Value);
        if (const SettingsEntry* entry = file.Find(o.Section, o.Key)) {
            if (entry->Value != o.Value && o.Written()) lines[static_cast<std::size_t>(entry->Line - 1)] = line;
            continue;
        }
        if (o.IsDefault) continue;  // a default is written only once the player has changed it
        const SettingsFile::Section* section = file.FindSection(o.Section);
        if (section && !section->Keys.empty()) {
            int last = 0;
            for (const auto& [key, entry] : section->Keys) last = std::max(last, entry.Line);
            after[static_cast<std::size_t>(last)].push_back(line);
            continue;
        }
        auto found =
            std::find_if(newSections.begin(), newSections.end(), [&](const auto& s) { return s.first == o.Section; });
        if (found == newSections.end()) found = newSections.insert(newSections.end(), {o.Section, {}});
        found->second.push_back(line);
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i] + "\n";
        for (const std::string& l : after[i + 1]) text += l + "\n";
    }
    for (const auto& [name, keys] : newSections) {
        if (!text.empty()) text += "\n";
        text += "[" + name + "]\n";
        for (const std::string& l : keys) text += l + "\n";
    }
    return text;
}

void SaveSettings(const Settings& settings, const std::filesystem::path& path) {
    // a link is followed, as --record --force follows one: the file it names is replaced, the link stays
    std::error_code error;
    std::filesystem::path target = path;
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path real = std::filesystem::canonical(path, error);
        if (!error) target = real;
    }
    MakeFolder(target.parent_path());
    WriteFileAtomically(target, SettingsText(settings));
}

std::string LoginName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name && entry->pw_name[0])
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user && user[0]) return user;
    return "player";
}
