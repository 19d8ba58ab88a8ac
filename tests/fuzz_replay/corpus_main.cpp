// Replays the committed corpus of recorded games (and anything the fuzzer found and we kept)
// through the reader in the normal build: every file is read to its end or refused with a
// message naming the file and line; "accept-" files must be accepted, "refuse-" files refused.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/replay_file.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay_corpus <corpus dir>\n");
        return 2;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    int files = 0, accepted = 0, wrong = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string name = path.filename().string();
        bool ok = false;
        std::string message;
        try {
            const Replay replay = Replay::Parse(text.str(), name);
            for (ReplayCursor cursor(replay); !cursor.Done();) cursor.Advance();
            ok = true;
        } catch (const ReplayError& e) {
            message = e.what();
            if (message.rfind(name + ":", 0) != 0) {
                std::fprintf(stderr, "%s: the message does not name the file and line: %s\n", name.c_str(), e.what());
                ++wrong;
            }
        }
        const bool expectAccept = name.rfind("accept-", 0) == 0, expectRefuse = name.rfind("refuse-", 0) == 0;
        if ((expectAccept && !ok) || (expectRefuse && ok)) {
            std::fprintf(stderr,
                         "%s: %s, which it should not be %s\n",
                         name.c_str(),
                         ok ? "accepted" : "refused",
                         message.c_str());
            ++wrong;
        }
        std::printf("%-40s %s\n", name.c_str(), ok ? "accepted" : message.c_str());
        accepted += ok;
        ++files;
    }
    std::printf("%d files, %d accepted\n", files, accepted);
    // an empty corpus would make this test pass without looking at anything
    return files > 0 && accepted > 0 && wrong == 0 ? 0 : 1;
}
