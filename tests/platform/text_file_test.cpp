// The player's small text files are read whole or refused at once with the reason: a FIFO in a
// settings file's place must not hang start-up, nor a folder, a device or a huge file be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text_file.hpp"

namespace {

using platform::ReadTextFile;
using platform::TextFileError;

// Runs ReadTextFile against real files in a scratch folder and pins down its three outcomes: the
// text when a plain file fits the cap, nullopt when the path leads to nothing, and a TextFileError
// carrying the reason when something is there but will not be read. SetUp makes the folder before
// each test and TearDown removes it with all it holds, so no test sees another's files.
class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("text_file_test." + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    std::string Write(const char* name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before a reader gets the path.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    std::filesystem::path m_dir;
};

TEST_F(TextFileTest, APlainFileIsReadWholeNothingThereIsNoFile) {
    const std::string line(5000, 'x');  // far past any fixed line buffer
    EXPECT_EQ(ReadTextFile(Write("long.ini", "[a]\nb = " + line + "\n"), 1 << 16), "[a]\nb = " + line + "\n");
    EXPECT_EQ(ReadTextFile(Write("empty.ini", ""), 10), std::string());
    EXPECT_EQ(ReadTextFile(Write("cap.ini", "0123456789"), 10), "0123456789") << "exactly the cap";
    EXPECT_EQ(ReadTextFile(Path("missing.ini"), 10), std::nullopt);
    // The link itself exists but its target does not: that counts as no file, not as a refusal.
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling.ini"));
    EXPECT_EQ(ReadTextFile(Path("dangling.ini"), 10), std::nullopt);
}

TEST_F(TextFileTest, AnythingButAPlainFileOrTooMuchIsRefusedAtOnce) {
    // With no writer, an ordinary blocking open for reading would wait here for ever.
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder.ini"));
    struct Case {
        const char* what;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"a FIFO nobody writes to: refused, not waited on", Path("fifo.ini"), "not a plain file"},
        {"a folder", Path("folder.ini"), "not a plain file"},
        {"a device", "/dev/zero", "not a plain file"},
        {"one byte over the cap", Write("big.ini", std::string(11, 'a')), "larger than 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadTextFile(c.path, 10);
            ADD_FAILURE() << "read";
        } catch (const TextFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
    if (geteuid() != 0) {  // root reads anything
        const std::string locked = Write("locked.ini", "[a]\n");
        // Mode 0 bars the owner too; TearDown can still delete the file, since that takes write
        // permission on the folder.
        chmod(locked.c_str(), 0);
        EXPECT_THROW(ReadTextFile(locked, 10), TextFileError);
    }
}

}  // namespace
