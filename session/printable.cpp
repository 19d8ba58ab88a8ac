#include "session/printable.hpp"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at the start of text and its code point; 0 when
// the bytes there are not one (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, code = lead & 0x1fu, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, code = lead & 0x0fu, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

// Characters a terminal acts on or that change how the rest of the line reads, though they show
// nothing: controls, line and paragraph separators, the marks and overrides of text direction,
// the byte-order mark, and the noncharacters.
bool Shown(char32_t code) {
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) return false;
    if (code == 0x061c || code == 0x200e || code == 0x200f || code == 0x2028 || code == 0x2029) return false;
    if ((code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069)) return false;
    if (code == 0xfeff || (code >= 0xfff9 && code <= 0xfffb)) return false;
    if ((code >= 0xfdd0 && code <= 0xfdef) || (code & 0xfffe) == 0xfffe) return false;
    return true;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t most) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        if (shown == most) return out + "...";
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text.substr(at), code);
        if (code == '\\' && length == 1) {
            out += "\\\\";
        } else if (length > 0 && Shown(code)) {
            out.append(text.substr(at, length));
        } else {
            // a character escaped whole, or one byte that starts nothing well-formed
            for (std::size_t i = 0; i < (length > 0 ? length : 1); ++i) {
                const auto byte = static_cast<unsigned char>(text[at + i]);
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            }
        }
        at += length > 0 ? length : 1;
    }
    return out;
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // appended to, never put in front of: that makes GCC 12 at -O3 warn of an overlap that cannot
    // happen (-Wrestrict)
    std::string quoted(1, '\'');
    quoted.append(Printable(text, kShown));
    quoted.push_back('\'');
    return quoted;
}
