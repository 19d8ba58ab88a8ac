// The message catalogues, compiled by msgfmt from po/<code>.po at build time and embedded.
#pragma once

#include <cstdint>
#include <span>

namespace assets {
struct MessageCatalogue {
    const char* Code;
    std::span<const std::uint8_t> Bytes;
};
std::span<const MessageCatalogue> Catalogues();  // one per po/*.po, in the order of their codes
}  // namespace assets
