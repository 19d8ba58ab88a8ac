// Replays the committed seed corpus through the message catalogue reader in the normal build:
// every file is read or refused with a CatalogueError, never anything else.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/message_catalogue.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue_corpus_replay <corpus dir>\n");
        return 2;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    int read = 0;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            const auto texts = ReadMessageCatalogue(bytes);
            ++read;
            std::printf("%-32s %zu texts\n", path.filename().c_str(), texts.size());
        } catch (const CatalogueError& e) {
            std::printf("%-32s refused: %s\n", path.filename().c_str(), e.what());
        }
    }
    std::printf("%zu files, %d read\n", paths.size(), read);
    // an empty corpus, or one with no good catalogue, would look at nothing
    return read > 0 && static_cast<std::size_t>(read) < paths.size() ? 0 : 1;
}
