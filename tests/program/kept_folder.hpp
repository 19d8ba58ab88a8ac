// A temporary folder for the files the game keeps, and a way to run a step the way a player
// without write access (or with a full disk) would: in a child process that is not root and,
// when asked, may not grow a file past a few bytes.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/common/text_file.hpp"

namespace keptrig {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talv-kept-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        std::filesystem::permissions(m_path, std::filesystem::perms(0755));  // the unprivileged child reads it
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::all, ignored);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
            std::filesystem::permissions(
                entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Names in the folder, sorted, one per line: shows a temporary file left behind.
inline std::string Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& n : names) text += n + "\n";
    return text;
}

enum class Limit { None, DiskFullAfter16Bytes };

// Runs step in a child process as an ordinary user (root writes anywhere) and returns its exit
// status; the step returns the status itself.
inline int RunAsPlayer(const std::function<int()>& step, Limit limit = Limit::None) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        if (limit == Limit::DiskFullAfter16Bytes) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
            const rlimit small{16, 16};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(91);
        }
        int status = 92;
        try {
            status = step();
        } catch (...) {
            status = 93;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace keptrig
