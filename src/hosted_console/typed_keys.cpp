#include "hosted_console/typed_keys.h"

#include "charset/cp437.h"

namespace relevel {

Key key_of_character(char32_t ch) {
    switch (ch) {
        case U'\r': return {Key::Kind::carriage_return};
        case U'\n': return {Key::Kind::line_feed};
        case U'\x7f':
        case U'\b': return {Key::Kind::backspace};
        case U'\x1b': return {Key::Kind::other};
        default: break;
    }
    if (ch < 0x80) return {Key::Kind::character, static_cast<uint8_t>(ch)};
    if (std::optional<uint8_t> byte = unicode_to_cp437(ch)) return {Key::Kind::character, *byte};
    return {Key::Kind::unmapped};
}

}  // namespace relevel
