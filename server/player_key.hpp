// A name belongs to whoever first sent a run under it: that first answer carries a player key, and
// the server keeps only the key's SHA-256, so a stolen database gives no one else's key away.
#pragma once

#include <string>
#include <string_view>

namespace server {

// 32 hexadecimal digits: 128 bits from the system's random source (getrandom), never the game's.
std::string NewPlayerKey();
// SHA-256 in hexadecimal (OpenSSL's EVP): of a key, and of a run's bytes to know it when sent again.
std::string Sha256Hex(std::string_view bytes);

}  // namespace server
