// Replays the committed seed corpus (and anything the fuzzer found and we kept) through the
// picture loading path, in the normal build: every file must load or fail with a clear error.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tests/fuzz_pictures/picture_input.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_corpus_replay <corpus dir>\n");
        return 2;
    }
    int files = 0, accepted = 0;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            const int ok = fuzzing::LoadPictureBytes(bytes);
            accepted += ok > 0;
            std::printf("%-40s %s\n", path.filename().c_str(), ok > 0 ? "decoded" : "refused");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: unexpected %s\n", path.c_str(), e.what());
            return 1;
        }
        ++files;
    }
    std::printf("%d files, %d decoded\n", files, accepted);
    // an empty corpus would make this test pass without looking at anything
    return files > 0 && accepted > 0 ? 0 : 1;
}
