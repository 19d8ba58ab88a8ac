// libFuzzer entry for the recorded-game reader (built by tools/fuzz-replay with clang).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/replay_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Replay replay = Replay::Parse({reinterpret_cast<const char*>(data), size}, "fuzz.rec");
        // a file the reader accepts must be walkable to its end
        for (ReplayCursor cursor(replay); !cursor.Done();) cursor.Advance();
    } catch (const ReplayError&) {
        // refused with a message: what a bad file should get
    }
    return 0;
}
