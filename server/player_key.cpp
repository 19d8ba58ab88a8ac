/*
 * Makes random keys and SHA-256 digests, both written as lowercase hexadecimal through one helper.
 * When the system call or OpenSSL fails, a std::runtime_error leaves the function, so no partial
 * text is returned.
 */
#include "server/player_key.hpp"

#include <openssl/evp.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace server {
namespace {

constexpr std::size_t kKeyBytes = 16;

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // The high half comes first: byte 0xa7 gives a, then 7.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

}  // namespace

std::string NewPlayerKey() {
    std::array<unsigned char, kKeyBytes> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may return fewer bytes than asked, so each turn asks for the rest only.
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("getrandom failed: no player key can be made");
        got += static_cast<std::size_t>(n);
    }
    return Hex(bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // size comes back as 32 of the array's bytes, hence 64 digits.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest.data(), size);
}

}  // namespace server
