#include "media/message_catalogue.hpp"

namespace {

constexpr std::uint32_t kMagic = 0x950412de;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t Word(std::size_t at) const {
        if (at > m_bytes.size() || m_bytes.size() - at < 4)
            throw CatalogueError("message catalogue: a field at byte " + std::to_string(at) + " runs past its end (" +
                                 std::to_string(m_bytes.size()) + " bytes)");
        const std::uint8_t* p = m_bytes.data() + at;
        return m_swapped ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                         : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    void SetSwapped(bool swapped) { m_swapped = swapped; }

    // The string of a table's entry: its length and offset, then the NUL the format puts after it.
    std::string String(std::size_t table, std::uint32_t index, const char* what) const {
        const std::size_t entry = table + std::size_t{index} * 8;
        const std::uint32_t length = Word(entry), offset = Word(entry + 4);
        if (offset > m_bytes.size() || m_bytes.size() - offset <= length)
            throw CatalogueError(std::string("message catalogue: ") + what + " " + std::to_string(index) + " (offset " +
                                 std::to_string(offset) + ", length " + std::to_string(length) + ") runs past its end");
        if (m_bytes[offset + length] != 0)
            throw CatalogueError(std::string("message catalogue: ") + what + " " + std::to_string(index) +
                                 " is not followed by a NUL");
        return {reinterpret_cast<const char*>(m_bytes.data() + offset), length};
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_swapped = false;
};

}  // namespace

std::map<std::string, std::string, std::less<>> ReadMessageCatalogue(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    if (bytes.size() < 28)
        throw CatalogueError("message catalogue: " + std::to_string(bytes.size()) + " bytes, too short for its header");
    if (r.Word(0) != kMagic) {
        r.SetSwapped(true);
        if (r.Word(0) != kMagic) throw CatalogueError("message catalogue: not a .mo file (wrong magic number)");
    }
    if (r.Word(4) >> 16 > 1)
        throw CatalogueError("message catalogue: format revision " + std::to_string(r.Word(4) >> 16) + " unknown");
    const std::uint32_t count = r.Word(8), originals = r.Word(12), translations = r.Word(16);
    // Each entry takes 8 bytes of a table: a count the file cannot hold is refused before any reading.
    if (count > bytes.size() / 8)
        throw CatalogueError("message catalogue: " + std::to_string(count) + " messages cannot fit in " +
                             std::to_string(bytes.size()) + " bytes");
    std::map<std::string, std::string, std::less<>> texts;
    // msgfmt writes each string once: strings that add up past the file share their bytes, and a
    // file built so would cost time in the square of its size
    std::size_t read = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id = r.String(originals, i, "message");
        std::string text = r.String(translations, i, "translation");
        read += id.size() + text.size() + 2;
        if (read > bytes.size())
            throw CatalogueError("message catalogue: its strings overlap (message " + std::to_string(i) + ")");
        if (id.empty()) continue;  // the header
        // A plural entry carries its forms after NULs; the game has none, and the first form serves.
        texts.insert_or_assign(id.substr(0, id.find('\0')), text.substr(0, text.find('\0')));
    }
    return texts;
}
