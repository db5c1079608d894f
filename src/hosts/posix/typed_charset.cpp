/*
 * Splits typed bytes into characters and turns each into a CP437 byte, by the UTF-8 bit patterns
 * or, for other sets, through one iconv descriptor that lives as long as the object. A caller gets
 * the length first, then passes that many bytes to to_cp437.
 */
#include "hosts/posix/typed_charset.h"

#include "charset/cp437.h"

namespace relevel {

namespace {

// No character set that iconv speaks has longer characters than this.
constexpr std::size_t longest_character = 4;

}  // namespace

TypedCharset::TypedCharset(std::string_view codeset) : utf8_(names_utf8(codeset)) {
    if (!utf8_) to_utf8_ = iconv_open("UTF-8", std::string(codeset).c_str());
}

TypedCharset::~TypedCharset() {
    if (to_utf8_ != no_conversion) iconv_close(to_utf8_);
}

std::size_t TypedCharset::character_length(std::string_view input) {
    if (input.empty()) return 0;
    if (utf8_) {
        const int length = utf8_sequence_length(static_cast<uint8_t>(input[0]));
        if (length == 0) return 1;
        for (int i = 1; i < length; ++i) {
            if (static_cast<std::size_t>(i) >= input.size()) return 0;
            // The broken character ends before the byte that does not continue it, so that byte is
            // kept: E2 41 gives 1, and 41 is then read as "A".
            if ((static_cast<uint8_t>(input[i]) & 0xC0) != 0x80) return static_cast<std::size_t>(i);
        }
        return static_cast<std::size_t>(length);
    }
    std::string ignored;
    // Tries ever longer prefixes until one converts whole; running out of input first means more
    // bytes are due.
    for (std::size_t n = 1; n <= longest_character; ++n) {
        if (n > input.size()) return 0;
        switch (convert_character(to_utf8_, input.substr(0, n), ignored)) {
            case Conversion::done: return n;
            case Conversion::invalid: return 1;
            case Conversion::incomplete: break;
        }
    }
    return 1;
}

std::optional<uint8_t> TypedCharset::to_cp437(std::string_view character) {
    if (utf8_) return utf8_to_cp437(character);
    std::string utf8;
    if (convert_character(to_utf8_, character, utf8) != Conversion::done) return std::nullopt;
    return utf8_to_cp437(utf8);
}


}  // namespace relevel
