#include "host/key_input.h"

#include <cstdint>

#include "host_common/cp437.h"

namespace relevel {

namespace {

constexpr char escape = '\x1b';

std::size_t csi_length(std::string_view input) {
    // ESC [ then parameter bytes 30-3F, intermediate bytes 20-2F, one final byte 40-7E.
    // The Linux console's function keys send ESC [ [ A to ESC [ [ E.
    if (input.size() >= 3 && input[2] == '[') return input.size() >= 4 ? 4 : 0;
    std::size_t i = 2;
    while (i < input.size()) {
        auto b = static_cast<uint8_t>(input[i]);
        if (b >= 0x40 && b <= 0x7E) return i + 1;
        if (b < 0x20 || b > 0x3F) return i;  // broken off: the sequence ends before it
        ++i;
    }
    return 0;
}

}  // namespace

std::size_t key_length(std::string_view input, bool utf8) {
    if (input.empty()) return 0;
    auto lead = static_cast<uint8_t>(input[0]);
    if (input[0] == escape) {
        if (input.size() < 2) return 0;
        if (input[1] == '[') return csi_length(input);
        if (input[1] == 'O') return input.size() >= 3 ? 3 : 0;
        if (input[1] == escape) return 1;
        return 2;  // Alt and a key
    }
    if (utf8 && lead >= 0x80) {
        int length = utf8_sequence_length(lead);
        if (length == 0) return 1;
        for (int i = 1; i < length; ++i) {
            if (static_cast<std::size_t>(i) >= input.size()) return 0;
            if ((static_cast<uint8_t>(input[i]) & 0xC0) != 0x80) return static_cast<std::size_t>(i);
        }
        return static_cast<std::size_t>(length);
    }
    return 1;
}

}  // namespace relevel
