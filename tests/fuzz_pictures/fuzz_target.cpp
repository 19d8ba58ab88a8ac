// libFuzzer entry for the picture loading path (built by tools/fuzz-pictures with clang).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz_pictures/picture_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::LoadPictureBytes({data, size});
    return 0;
}
