#include "charset/cp437.h"

#include <array>

namespace relevel {

namespace {

// Bytes 0-31, then 127, then 128-255; 32-126 are ASCII.
constexpr std::array<char16_t, 32> low_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t house_glyph = 0x2302;

constexpr std::array<char16_t, 128> high_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
    if (byte < 32) return low_glyphs[byte];
    if (byte == 127) return house_glyph;
    if (byte < 128) return byte;
    return high_glyphs[byte - 128];
}

void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string cp437_to_utf8(uint8_t byte) {
    std::string out;
    append_utf8(out, cp437_to_unicode(byte));
    return out;
}

std::optional<uint8_t> unicode_to_cp437(char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) return std::nullopt;
    if (ch < 0x80) return static_cast<uint8_t>(ch);
    for (int b = 0; b < 128; ++b) {
        if (high_glyphs[b] == ch) return static_cast<uint8_t>(128 + b);
    }
    for (int b = 1; b < 32; ++b) {
        if (low_glyphs[b] == ch) return static_cast<uint8_t>(b);
    }
    if (ch == house_glyph) return uint8_t{127};
    return std::nullopt;
}

int utf8_sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

namespace {

// The character of one whole UTF-8 sequence; none when it is malformed.
std::optional<char32_t> decode_utf8(std::string_view sequence) {
    if (sequence.empty()) return std::nullopt;
    auto lead = static_cast<uint8_t>(sequence[0]);
    int length = utf8_sequence_length(lead);
    if (length == 0 || static_cast<int>(sequence.size()) != length) return std::nullopt;
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto next = static_cast<uint8_t>(sequence[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < least[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
        return std::nullopt;
    }
    return ch;
}

}  // namespace

std::optional<uint8_t> utf8_to_cp437(std::string_view sequence) {
    std::optional<char32_t> ch = decode_utf8(sequence);
    if (!ch) return std::nullopt;
    return unicode_to_cp437(*ch);
}

std::string utf8_text_to_cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        if (lead < 0x80) {
            out += utf8[i++];
            continue;
        }
        const int length = utf8_sequence_length(lead);
        const std::size_t taken = length > 0 ? static_cast<std::size_t>(length) : 1;
        const std::optional<uint8_t> ch = utf8_to_cp437(utf8.substr(i, taken));
        out += ch ? static_cast<char>(*ch) : '?';
        i += taken;
    }
    return out;
}

std::string cp437_text_to_utf8(std::string_view bytes) {
    std::string out;
    for (char b : bytes) out += cp437_to_utf8(static_cast<uint8_t>(b));
    return out;
}

namespace {

// The characters that are shown as no glyph of their own but change how text around them
// is shown: Unicode's format characters (the bidirectional overrides and isolates, zero
// widths, the soft hyphen, tags, ...) and the line and paragraph separators.
bool invisible_format(char32_t ch) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const Range& r : ranges)
        if (ch >= r.first && ch <= r.last) return true;
    return false;
}

// <U+202E>: a character written out by its number.
std::string visible_escape(char32_t ch) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (char32_t n = ch; n != 0 || hex.size() < 4; n >>= 4) hex.insert(hex.begin(), digits[n & 15]);
    return "<U+" + hex + ">";
}

}  // namespace

std::string host_text_to_utf8(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        const auto length = static_cast<std::size_t>(utf8_sequence_length(lead));
        std::optional<char32_t> ch;
        if (length > 0 && i + length <= bytes.size()) ch = decode_utf8(bytes.substr(i, length));
        const bool control = ch && (*ch < 0x20 || (*ch >= 0x7F && *ch <= 0x9F));
        if (ch && invisible_format(*ch)) {
            out += visible_escape(*ch);
            i += length;
        } else if (ch && !control) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += cp437_to_utf8(lead);
            ++i;
        }
    }
    return out;
}

char cp437_to_ascii(uint8_t byte) {
    if (byte >= 32 && byte < 127) return static_cast<char>(byte);
    if (byte == 0) return ' ';
    switch (byte) {
    case 179: case 186: return '|';
    case 196: case 205: return '-';
    default: break;
    }
    if (byte >= 179 && byte <= 218) return '+';
    return '?';
}

}  // namespace relevel
