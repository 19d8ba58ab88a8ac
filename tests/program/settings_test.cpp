// The settings file: values read with their defaults for anything wrong, a file that is not INI
// moved aside, the player's own lines kept when the game writes it, and the XDG folders.
#include "program/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "program/kept_file.hpp"
#include "program/xdg_paths.hpp"
#include "tests/program/kept_folder.hpp"

using keptrig::TempFolder;

namespace {

// Files are written into a fresh temporary folder, loaded, and judged by their values and by the
// exact wording of the messages; the tests that save also compare the resulting file byte for
// byte. Settings carries typed values such as Width beside File, the entries as they were read,
// and a save brings the two together: changed values go into the lines already there or are added.
// Saves that must fail run through RunAsPlayer, which hands back a number telling what happened.
// The folder lookup gets its environment as a function, so the process's own variables play no
// part.
struct Loaded {
    Settings Values;
    std::vector<std::string> Messages;
};

// A new message list is made for each load, so a count of Messages speaks of this load alone.
Loaded Load(const std::filesystem::path& path) {
    Loaded loaded;
    loaded.Values = LoadSettings(path, loaded.Messages);
    return loaded;
}

// Each message ends in a newline, so comparing the joined text checks the wording, the number and
// the order of the messages at once.
std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const auto& m : messages) text += m + "\n";
    return text;
}

TEST(Settings, AMissingFileGivesTheDefaultsQuietly) {
    TempFolder folder;
    const Loaded loaded = Load(folder.Path() / "settings.ini");
    EXPECT_EQ(loaded.Values, Settings{});
    // Spelled out because the comparison with Settings{} would still hold if a default itself were
    // changed.
    EXPECT_TRUE(loaded.Values.FullScreen);
    EXPECT_EQ(loaded.Values.Music, 100);
    EXPECT_TRUE(loaded.Messages.empty()) << Joined(loaded.Messages);
}

TEST(Settings, EveryValueIsRead) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    WriteText(path,
              "; the player's own comment\n"
              "[display]\nfullscreen = false\nwidth = 1024\nheight = 700\nlanguage = en\n"
              "[player]\nname = Ольга К.\n"
              "[sound]\nmusic = 0\neffects = 35\n"
              "[play]\npause_on_focus_loss = false\n"
              "[keys]\nfire = Space, Left Ctrl\n"
              "[online]\nserver = https://hall.example.org:8080\n");
    const Loaded loaded = Load(path);
    EXPECT_TRUE(loaded.Messages.empty()) << Joined(loaded.Messages);
    const Settings& s = loaded.Values;
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(s.Width, 1024);
    EXPECT_EQ(s.Height, 700);
    EXPECT_EQ(s.Name, "Ольга К.");
    EXPECT_EQ(s.Language, "en");
    EXPECT_EQ(s.Music, 0);
    EXPECT_EQ(s.Effects, 35);
    EXPECT_FALSE(s.PauseOnFocusLoss);
    EXPECT_EQ(s.Server, "https://hall.example.org:8080");
    const SettingsEntry* fire = s.File.Find("keys", "fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->Value, "Space, Left Ctrl");
    EXPECT_EQ(fire->Line, 15);
}

TEST(Settings, AValueNotUnderstoodIsNamedWithItsLineAndKeepsTheDefault) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;  // after "<file>:"
    };
    const Case cases[] = {
        {"a volume above 100",
         "[sound]\nmusic = 140\n",
         "2: [sound] music = '140' is not a whole number from 0 to 100; 100 is used"},
        {"a volume with a unit",
         "[sound]\neffects = 50%\n",
         "2: [sound] effects = '50%' is not a whole number from 0 to 100; 100 is used"},
        {"a width too small",
         "[display]\nwidth = 20\n",
         "2: [display] width = '20' is not a whole number from 160 to 16384; 800 is used"},
        {"a negative height",
         "[display]\n\nheight = -600\n",
         "3: [display] height = '-600' is not a whole number from 160 to 16384; 600 is used"},
        {"yes for a switch",
         "[display]\nfullscreen = yes\n",
         "2: [display] fullscreen = 'yes' is not true or false; true is used"},
        {"an empty switch",
         "[play]\npause_on_focus_loss =\n",
         "2: [play] pause_on_focus_loss = '' is not true or false; true is used"},
        {"a name too long",
         "[player]\nname = ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n",
         "2: [player] name = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789' is not a name of 1 to 32 bytes; "
         "the login name is used"},
        {"a server that is no web address",
         "[online]\nserver = ftp://hall.example.org\n",
         "2: [online] server = 'ftp://hall.example.org' is not an http:// or https:// address; no server is used"},
        {"a server address with a space",
         "[online]\nserver = http://hall example\n",
         "2: [online] server = 'http://hall example' is not an http:// or https:// address; no server is used"},
        {"a language the game does not carry",
         "[display]\nlanguage = de\n",
         "2: [display] language = 'de' is not one of ru, en; ru is used"},
        {"an unknown key", "[sound]\nvolume = 3\n", "2: unknown key 'volume' in [sound] is ignored"},
        {"an unknown action", "[keys]\njump = Space\n", "2: unknown key 'jump' in [keys] is ignored"},
        {"an unknown section", "[graphics]\ngamma = 2\n", "2: unknown section [graphics] is ignored"},
        {"a value before any section", "music = 3\n", "1: a value before any [section] is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto path = folder.Path() / "settings.ini";
        WriteText(path, c.text);
        const Loaded loaded = Load(path);
        // Has to stop the test here, since the next check reads the first message.
        ASSERT_EQ(loaded.Messages.size(), 1u) << Joined(loaded.Messages);
        EXPECT_EQ(loaded.Messages[0], path.string() + ":" + c.message);
        EXPECT_EQ(loaded.Values, Settings{});
        EXPECT_EQ(ReadText(path), c.text) << "a file with a bad value stays where it is";
    }
}

TEST(Settings, AFileThatIsNotIniIsMovedAsideAndWhatCouldBeReadIsUsed) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // after "<file>:"
    };
    // The text with the NUL byte is built with an explicit length, because a string made from a
    // plain literal would end just before that byte. The oversized text passes the limit by its
    // comment alone: its first two lines are good, yet nothing of it is used.
    const Case cases[] = {
        {"a line that is no key, section or comment",
         "[sound]\nmusic = 40\nthis is not ini\n",
         "3: not a [section], a key = value or a comment"},
        {"an unclosed section", "[sound]\nmusic = 40\n[display\n", "3: not a [section], a key = value or a comment"},
        {"a NUL byte", std::string("[sound]\nmusic = 40\nname = a\0b\n", 28), "3: the line holds a NUL byte"},
        {"larger than a settings file can be",
         "[sound]\nmusic = 40\n;" + std::string(kMaxSettingsBytes, 'x') + "\n",
         "1: the file is larger than 64 KiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that a .bad file found below cannot be left over from the
        // case before.
        TempFolder folder;
        const auto path = folder.Path() / "settings.ini";
        WriteText(path, c.text);
        const Loaded loaded = Load(path);
        ASSERT_EQ(loaded.Messages.size(), 1u) << Joined(loaded.Messages);
        EXPECT_EQ(loaded.Messages[0],
                  path.string() + ":" + c.message + "; the file is moved aside to " + path.string() +
                      ".bad and what could be read is used");
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(ReadText(path.string() + ".bad"), c.text) << "moved aside as it was";
        if (c.text.size() > kMaxSettingsBytes) continue;  // nothing of it is read
        EXPECT_EQ(loaded.Values.Music, 40);

        // the next write makes a good file of what was read
        SaveSettings(loaded.Values, path);
        EXPECT_EQ(Load(path).Values.Music, 40);
        // The line that spoiled the file is not carried over: only the section and the value that
        // were understood are written.
        EXPECT_EQ(ReadText(path), "[sound]\nmusic = 40\n");
    }
}

// A line longer than the INI reader takes costs that line only; a FIFO or a folder in the file's
// place is refused at once; what a message echoes from the file is escaped; a name must show as
// it is written.
TEST(Settings, LongLinesFifosAndControlBytesCostOnlyThemselves) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    const std::string text = "[sound]\nmusic = 40\n; " + std::string(300, 'x') + "\n[player]\nname = " +
                             std::string(250, 'n') + "\n[display]\nwidth = 1024\n";
    WriteText(path, text);
    Loaded loaded = Load(path);
    EXPECT_EQ(Joined(loaded.Messages), path.string() + ":3: the line is longer than 198 bytes; it is ignored\n" +
                                           path.string() + ":5: the line is longer than 198 bytes; it is ignored\n");
    EXPECT_EQ(loaded.Values.Music, 40);
    EXPECT_EQ(loaded.Values.Width, 1024) << "read past the long lines";
    EXPECT_EQ(ReadText(path), text) << "not moved aside";

    struct Case {
        const char* what;
        std::string text;
        std::string message;  // after "<file>:"
    };
    // The name with the C1 control is written as two literals because a hex escape takes in every
    // hex digit that follows: joined, the 3 and the 1 would become part of the \x9b. In the
    // expected messages the backslash is doubled, since the message holds the four visible
    // characters \x1b and not the byte.
    const Case cases[] = {
        {"a terminal title change in a value",
         "[sound]\nmusic = \x1b]0;owned\x07\n",
         "2: [sound] music = '\\x1b]0;owned\\x07' is not a whole number from 0 to 100; 100 is used"},
        {"a C1 control in a name",
         "[player]\nname = Eve\xc2\x9b" "31m\n",
         "2: [player] name = 'Eve\\xc2\\x9b31m' is not a name of 1 to 32 bytes; the login name is used"},
        {"a name that is not UTF-8", "[player]\nname = \xff\n",
         "2: [player] name = '\\xff' is not a name of 1 to 32 bytes; the login name is used"},
        {"an escape in an unknown key", "[sound]\nvol\x1b[2J = 3\n", "2: unknown key 'vol\\x1b[2J' in [sound] is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, c.text);
        loaded = Load(path);
        ASSERT_EQ(loaded.Messages.size(), 1u) << Joined(loaded.Messages);
        EXPECT_EQ(loaded.Messages[0], path.string() + ":" + c.message);
    }

    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a loader
    // that opened it in the plain way would hang the test. The message has no line number because
    // nothing was read.
    const auto fifo = folder.Path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    loaded = Load(fifo);
    EXPECT_EQ(Joined(loaded.Messages), fifo.string() + ": cannot be read (not a plain file); the default settings are used\n");
    EXPECT_EQ(loaded.Values, Settings{});
}

// The game writes the window's mode and size at exit over the file as it is then, so what the
// player changed in it meanwhile stays; a link to the file stays a link.
TEST(Settings, EditsMadeWhileTheGameRunsAndLinksAreKept) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    WriteText(path, "[sound]\nmusic = 40\n");
    std::vector<std::string> messages;
    // Three states are in play from here: the settings at the start, the same with what changed
    // during play, and the file as it stands at the end.
    const Settings atStart = LoadSettings(path, messages);
    Settings played = atStart;
    played.Width = 640, played.Height = 480;  // the player resized the window
    WriteText(path, "[sound]\nmusic = 10\n; turned down while playing\n[player]\nname = Ann\n");
    const std::optional<Settings> now = SettingsNow(path);
    ASSERT_TRUE(now.has_value());
    // Only what differs between atStart and played is carried over to the file's present state.
    // Width went from 800 to 640 and height from 600 to 480, so both are written; music is 40 in
    // both, so the 10 now in the file stays. Comparing played with the file instead would bring
    // the old 40 back.
    SaveSettings(WithChangesKept(*now, atStart, played), path);
    EXPECT_EQ(ReadText(path),
              "[sound]\nmusic = 10\n; turned down while playing\n[player]\nname = Ann\n\n[display]\nwidth = 640\n"
              "height = 480\n");

    WriteText(path, "[sound\n");
    // SettingsNow gives nothing for a file that is not INI and leaves it in place, unlike
    // LoadSettings, which moves such a file aside. The caller has to check for that before saving.
    EXPECT_FALSE(SettingsNow(path).has_value()) << "half edited: not written over";
    EXPECT_TRUE(std::filesystem::exists(path)) << "nor moved aside";

    const auto real = folder.Path() / "dotfiles" / "talverines.ini";
    std::filesystem::create_directory(folder.Path() / "dotfiles");
    WriteText(real, "[sound]\nmusic = 40\n");
    const auto link = folder.Path() / "linked.ini";
    std::filesystem::create_symlink(real, link);
    Settings values = LoadSettings(link, messages);
    values.Effects = 20;
    // The save must reach the file behind the link; renaming a new file over the link's own path
    // would replace the link and leave the real file as it was.
    SaveSettings(values, link);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    EXPECT_EQ(ReadText(real), "[sound]\nmusic = 40\neffects = 20\n");
}

TEST(Settings, WritingKeepsThePlayersLinesAndChangesOnlyTheValues) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    WriteText(path,
              "# kept by hand\n"
              "[display]\n"
              "fullscreen = true ; switched with F11\n"
              "\n"
              "[keys]\n"
              "fire = Space\n");
    Loaded loaded = Load(path);
    ASSERT_TRUE(loaded.Messages.empty()) << Joined(loaded.Messages);
    // The three changes cover three cases: a key that has a line, a key missing from a section
    // that is there, and a key whose section is missing.
    loaded.Values.FullScreen = false;
    loaded.Values.Width = 1280;
    loaded.Values.Effects = 20;
    SaveSettings(loaded.Values, path);
    // A changed value is replaced on its own line, and the comment behind it goes with the old
    // value. The new width follows the last entry of [display], before the blank line, and [sound]
    // is added at the end after a blank line. Height has no line because it is still at its
    // default and was not in the file.
    EXPECT_EQ(ReadText(path),
              "# kept by hand\n"
              "[display]\n"
              "fullscreen = false\n"
              "width = 1280\n"
              "\n"
              "[keys]\n"
              "fire = Space\n"
              "\n"
              "[sound]\n"
              "effects = 20\n");
    const Loaded again = Load(path);
    EXPECT_TRUE(again.Messages.empty()) << Joined(again.Messages);
    EXPECT_EQ(again.Values, loaded.Values);
    EXPECT_EQ(keptrig::Listing(folder.Path()), "settings.ini\n") << "no temporary file is left";
}

TEST(Settings, TheMenusChoicesAreWrittenAndReadBack) {
    TempFolder folder;
    const auto path = folder.Path() / "settings.ini";
    WriteText(path,
              "[keys]\n"
              "fire = Space ; the player's\n"
              "[display]\n"
              "sharp_scaling = sometimes\n");
    Loaded loaded = Load(path);
    // A bad switch costs one message, and its line stays in File, so the save below can correct it
    // where it stands.
    ASSERT_EQ(loaded.Messages.size(), 1u);
    EXPECT_NE(loaded.Messages[0].find("settings.ini:4: [display] sharp_scaling = 'sometimes' is not true or false"),
              std::string::npos)
        << loaded.Messages[0];
    loaded.Values.SharpScaling = true;
    // The position in the list decides the action: up, down, left, right, fire, pause, new_game,
    // the same for keys and pad. The fifth name, "F", therefore becomes "fire = F".
    loaded.Values.KeyNames = {"Up", "Down", "Left", "Right", "F", "P, Pause", "Return"};
    loaded.Values.PadNames = {"dpup, -lefty", "dpdown, +lefty", "dpleft, -leftx", "dpright, +leftx", "y, righttrigger",
                              "start", "back"};
    SaveSettings(loaded.Values, path);
    // The line for fire keeps its place at the top of [keys] and the other actions follow in list
    // order. [pad] had no section, so there fire comes fifth.
    EXPECT_EQ(ReadText(path),
              "[keys]\n"
              "fire = F\n"
              "up = Up\n"
              "down = Down\n"
              "left = Left\n"
              "right = Right\n"
              "pause = P, Pause\n"
              "new_game = Return\n"
              "[display]\n"
              "sharp_scaling = true\n"
              "\n"
              "[pad]\n"
              "up = dpup, -lefty\n"
              "down = dpdown, +lefty\n"
              "left = dpleft, -leftx\n"
              "right = dpright, +leftx\n"
              "fire = y, righttrigger\n"
              "pause = start\n"
              "new_game = back\n");
    const Loaded again = Load(path);
    // The value that was complained about at the first load has been overwritten, so the second
    // load has nothing to report.
    EXPECT_TRUE(again.Messages.empty()) << Joined(again.Messages);
    EXPECT_TRUE(again.Values.SharpScaling);
    EXPECT_EQ(again.Values.File.Find("keys", "fire")->Value, "F");
    EXPECT_EQ(again.Values.File.Find("pad", "fire")->Value, "y, righttrigger");
}

TEST(Settings, AFolderThatCannotBeWrittenLeavesTheOldFileWhole) {
    struct Case {
        const char* what;
        keptrig::Limit limit;
        bool readOnly;
    };
    // The two cases fail at different points: in the read-only folder no new file can be made
    // beside the old one, while on the full disk the writing itself breaks off.
    const Case cases[] = {
        {"a read-only folder", keptrig::Limit::None, true},
        {"a full disk", keptrig::Limit::DiskFullAfter16Bytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto config = folder.Path() / "talverines";
        std::filesystem::create_directory(config);
        const auto path = config / "settings.ini";
        const std::string old = "[display]\nfullscreen = true\n[player]\nname = Ann\n";
        WriteText(path, old);
        if (c.readOnly) {
            // Root is not held back by permission bits, which is why the save below is made
            // through RunAsPlayer and not in the test's own process.
            std::filesystem::permissions(config, std::filesystem::perms(0555));
        } else {
            ::chown(config.c_str(), 65534, 65534);  // the unprivileged child may write here
        }
        const int status = keptrig::RunAsPlayer(
            [&] {
                std::vector<std::string> messages;
                Settings s = LoadSettings(path, messages);
                s.FullScreen = false;
                // Makes the new text longer than the old, so a file written over in place and cut
                // off would not equal the old text.
                s.Name = "Somebody with a long name";
                try {
                    SaveSettings(s, path);
                } catch (const KeepError& e) {
                    const std::string text = e.what();
                    return text.starts_with(path.string() + ": cannot be written: ") ? 0 : 2;
                }
                // Reached only if SaveSettings came back without throwing.
                return 1;
            },
            c.limit);
        EXPECT_EQ(status, 0) << "0: refused with the file named; 1: claimed to be written; 2: another message";
        EXPECT_EQ(ReadText(path), old);
        // The old file must be the only thing in the folder: a half-written temporary file would
        // be listed here.
        EXPECT_EQ(keptrig::Listing(config), "settings.ini\n");
    }
}

TEST(Settings, AFolderThatIsMissingIsMade) {
    TempFolder folder;
    // Two levels are missing, config and talverines, and both have to be made; the mode is checked
    // on the inner one.
    const auto path = folder.Path() / "config" / "talverines" / "settings.ini";
    Settings s;
    s.Name = "Ann";
    SaveSettings(s, path);
    // Only the name differs from the defaults, so it is the only line written.
    EXPECT_EQ(ReadText(path), "[player]\nname = Ann\n");
    // The mask keeps the nine permission bits, so a set-group-ID bit taken over from the parent
    // folder does not upset the comparison.
    EXPECT_EQ(std::filesystem::status(path.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0700));
}

TEST(XdgFolders, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        const char* config;
        const char* data;
    };
    // A variable set to an empty string and one that is missing reach the lookup differently, as a
    // pointer to "" and as null, yet both must fall back to the home folder. A relative path falls
    // back as well, and only for its own folder. With neither a home nor XDG folders both results
    // are empty strings.
    const Case cases[] = {
        {"only a home", {{"HOME", "/home/ann"}}, "/home/ann/.config/talverines", "/home/ann/.local/share/talverines"},
        {"both XDG folders",
         {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}},
         "/cfg/talverines",
         "/data/talverines"},
        {"an empty XDG folder counts as unset",
         {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}},
         "/home/ann/.config/talverines",
         "/home/ann/.local/share/talverines"},
        {"a relative XDG folder is ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}},
         "/home/ann/.config/talverines",
         "/home/ann/.local/share/talverines"},
        {"no home, but XDG folders",
         {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}},
         "/cfg/talverines",
         "/data/talverines"},
        {"nowhere at all", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers as getenv does, with null for a name that is not set. The pointer leads into the
        // case's own map, which is const and outlives the call.
        const XdgFolders folders = FindXdgFolders([&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(folders.Config, c.config);
        EXPECT_EQ(folders.Data, c.data);
    }
}

}  // namespace
