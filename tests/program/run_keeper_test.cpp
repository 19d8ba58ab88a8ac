// Runs kept where the data folder cannot take them: the game plays on, says so once, the table on
// screen says it was not saved, and nothing stored before is touched.
#include "program/run_keeper.hpp"

#include <gtest/gtest.h>

#include "program/kept_file.hpp"
#include "tests/program/kept_folder.hpp"

using keptrig::TempFolder;

namespace {

const std::string kTable = "talverines-scores 1\n5 100 2026-12-17T10:00:00 1.0.0 200 a.rec Ann\n";

TEST(RunKeeper, AFolderThatCannotTakeARunCostsOnlyThatRun) {
    struct Case {
        const char* what;
        bool readOnly;   // the data folder exists with a table, but may not be written
        bool underFile;  // the data folder would have to be made below a plain file
    };
    const Case cases[] = {
        {"a read-only data folder", true, false},
        {"a data folder that cannot be made", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::filesystem::path data = folder.Path() / "talverines";
        if (c.underFile) {
            WriteText(folder.Path() / "file", "x");
            data = folder.Path() / "file" / "talverines";
        } else {
            std::filesystem::create_directory(data);
            WriteText(data / kHallFileName, kTable);
        }
        if (c.readOnly) std::filesystem::permissions(data, std::filesystem::perms(0555));
        const int status = keptrig::RunAsPlayer([&] {
            RunKeeper keeper(data, "Ann");
            if (keeper.OpenRun(1)) return 1;
            if (keeper.Saved()) return 2;
            if (keeper.Panel().Note != kHallNotSaved) return 3;
            // the stored entry has no seal (a table of an older version): read, kept, never shown
            if (!c.underFile && (!keeper.Panel().Rows.empty() || keeper.Checking())) return 4;
            return 0;
        });
        EXPECT_EQ(status, 0) << "1: a run opened; 2: said to be saved; 3: the panel's note; 4: an unsealed entry shown";
        if (!c.underFile) {
            EXPECT_EQ(ReadText(data / kHallFileName), kTable);
            EXPECT_EQ(keptrig::Listing(data), std::string(kHallFileName) + "\n");
        }
    }
}

TEST(RunKeeper, AFullDiskLeavesTheOldTableWhole) {
    TempFolder folder;
    const auto data = folder.Path() / "talverines";
    std::filesystem::create_directory(data);
    WriteText(data / kHallFileName, kTable);
    WriteText(data / "scores.lock", "");
    ::chown(data.c_str(), 65534, 65534);
    ::chown((data / "scores.lock").c_str(), 65534, 65534);
    const int status = keptrig::RunAsPlayer(
        [&] {
            std::vector<std::string> messages;
            try {
                AdmitToHall(data, {"Bob", 50, 900, "2026-12-17T11:00:00", "1.0.0", 900, "b.rec", 0, ""}, messages);
            } catch (const KeepError& e) {
                return std::string(e.what()).find("cannot be written") != std::string::npos ? 0 : 2;
            }
            return 1;
        },
        keptrig::Limit::DiskFullAfter16Bytes);
    EXPECT_EQ(status, 0) << "1: claimed to be written; 2: another message";
    EXPECT_EQ(ReadText(data / kHallFileName), kTable);
    EXPECT_EQ(keptrig::Listing(data), "scores.lock\nscores.txt\n") << "no temporary file is left";
}

}  // namespace
