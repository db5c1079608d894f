#include "hosts/posix/key_input.h"

#include <cstdint>

namespace relevel {

namespace {

constexpr char escape = '\x1b';
// A sequence that goes on longer is broken off here, so endless parameter bytes cost no
// more than any other key.
constexpr std::size_t longest_sequence = 32;
// A control string is broken off here (a report of the window title may run long).
constexpr std::size_t longest_string = 512;

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS).
bool is_string_introducer(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

std::size_t csi_length(std::string_view input) {
    // ESC [ then parameter bytes 30-3F, intermediate bytes 20-2F, one final byte 40-7E.
    // The Linux console's function keys send ESC [ [ A to ESC [ [ E.
    if (input.size() >= 3 && input[2] == '[') return input.size() >= 4 ? 4 : 0;
    std::size_t i = 2;
    while (i < input.size()) {
        auto b = static_cast<uint8_t>(input[i]);
        if (b >= 0x40 && b <= 0x7E) return i + 1;
        if (b < 0x20 || b > 0x3F) return i;  // broken off: the sequence ends before it
        if (++i == longest_sequence) return i;
    }
    return 0;
}

// The Alt key that ESC and a string introducer also are: the two bytes alone.
constexpr std::size_t alt_key = 2;

// A control string, as a terminal's reports may be (OSC, DCS, APC, PM, SOS): ESC and its
// introducer, then anything up to BEL or ST (ESC \). One that a CR or LF, or an ESC that
// begins no ST, breaks off is no report: its ESC and introducer were typed as an Alt key,
// and the keys after them stay typed.
std::size_t string_length(std::string_view input) {
    for (std::size_t i = 2; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\a') return i + 1;
        if (c == '\r' || c == '\n') return alt_key;
        if (c == escape) {
            if (i + 1 == input.size()) return 0;
            return input[i + 1] == '\\' ? i + 2 : alt_key;
        }
        if (i + 1 == longest_string) return i + 1;
    }
    return 0;
}

}  // namespace

bool begins_control_sequence(char introducer) {
    return introducer == '[' || is_string_introducer(introducer);
}

std::size_t unfinished_key_length(std::string_view input) {
    if (input.size() > alt_key && input[0] == escape && is_string_introducer(input[1]))
        return alt_key;
    return input.size();
}

std::size_t key_length(std::string_view input, TypedCharset& charset) {
    if (input.empty()) return 0;
    if (input[0] == escape) {
        if (input.size() < 2) return 0;
        if (input[1] == '[') return csi_length(input);
        if (is_string_introducer(input[1])) return string_length(input);
        if (input[1] == 'O') return input.size() >= 3 ? 3 : 0;
        if (input[1] == escape) return 1;
        return 2;  // Alt and a key
    }
    if (static_cast<uint8_t>(input[0]) < 0x80) return 1;
    return charset.character_length(input);
}

Key classify_key(std::string_view key, TypedCharset& charset) {
    if (key.empty()) return {Key::Kind::other};
    if (key.size() == 1 && static_cast<uint8_t>(key[0]) < 0x80) return key_of_character(key[0]);
    if (key[0] == escape) return {Key::Kind::other};
    if (std::optional<uint8_t> ch = charset.to_cp437(key)) return {Key::Kind::character, *ch};
    return {Key::Kind::unmapped};
}

}  // namespace relevel
