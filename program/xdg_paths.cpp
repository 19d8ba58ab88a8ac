/*
 * Builds each folder from an absolute base, the XDG variable's or a default under the home, with
 * the game's folder name added; nothing is created or looked up on disk.
 */
#include "program/xdg_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kFolderName = "talverines";

std::filesystem::path AbsoluteOrEmpty(const char* value) {
    if (!value || value[0] != '/') return {};
    return value;
}

}  // namespace

XdgFolders FindXdgFolders(const EnvironmentLookup& lookup) {
    const auto get = [&](const char* name) -> const char* { return lookup ? lookup(name) : std::getenv(name); };
    std::filesystem::path home = AbsoluteOrEmpty(get("HOME"));
    // With a lookup given the password database is not asked, so the result depends on the lookup
    // alone.
    if (home.empty() && !lookup) {
        if (const passwd* entry = ::getpwuid(::getuid())) home = AbsoluteOrEmpty(entry->pw_dir);
    }
    const auto folder = [&](const char* variable, const char* underHome) -> std::filesystem::path {
        std::filesystem::path base = AbsoluteOrEmpty(get(variable));
        if (base.empty()) {
            // Stays empty: adding the folder name here would make a path relative to the working
            // directory.
            if (home.empty()) return {};
            base = home / underHome;
        }
        return base / kFolderName;
    };
    return {folder("XDG_CONFIG_HOME", ".config"), folder("XDG_DATA_HOME", ".local/share")};
}
