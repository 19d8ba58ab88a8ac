// libFuzzer entry for the message catalogue reader (built by tools/fuzz-catalogue with clang).
#include <cstddef>
#include <cstdint>

#include "media/message_catalogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        ReadMessageCatalogue({data, size});
    } catch (const CatalogueError&) {
    }
    return 0;
}
