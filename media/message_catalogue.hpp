// GNU gettext's compiled message catalogues (.mo, as msgfmt writes them), read from bytes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>

// A catalogue that cannot be read: what was wrong, and where.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The translations of one .mo file, msgid → msgstr, the header entry (msgid "") left out. Throws
// CatalogueError on anything that is not a whole, well-formed catalogue; never reads past `bytes`.
std::map<std::string, std::string, std::less<>> ReadMessageCatalogue(std::span<const std::uint8_t> bytes);
