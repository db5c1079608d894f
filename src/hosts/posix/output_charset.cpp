#include "hosts/posix/output_charset.h"

#include "hosts/posix/locale_charset.h"
#include "charset/cp437.h"

namespace relevel {

namespace {

// A byte an 8-bit terminal may take as a control: C0, DEL and C1.
bool control_byte(uint8_t b) { return b < 0x20 || (b >= 0x7F && b <= 0x9F); }

// The length of the whole UTF-8 sequence at the front of `text`; 0 when it is none.
std::size_t sequence_length(std::string_view text) {
    const auto length = static_cast<std::size_t>(utf8_sequence_length(static_cast<uint8_t>(text[0])));
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return 0;
    return length;
}

// The ASCII stand-in of a character: that of its CP437 glyph, or '?'.
char stand_in(std::string_view character) {
    const std::optional<uint8_t> cp437 = utf8_to_cp437(character);
    return cp437 ? cp437_to_ascii(*cp437) : '?';
}

}  // namespace

OutputCharset::OutputCharset(std::string_view codeset)
    : utf8_(names_utf8(codeset)),
      from_utf8_(utf8_ ? no_conversion : iconv_open(std::string(codeset).c_str(), "UTF-8")) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = cp437_to_utf8(static_cast<uint8_t>(b));
        std::string& shown = glyphs_[static_cast<std::size_t>(b)];
        if (utf8_) {
            shown = utf8;
        } else if (std::string own = in_set(utf8); own.size() == 1) {
            shown = own;
        } else {
            shown = std::string(1, cp437_to_ascii(static_cast<uint8_t>(b)));
        }
    }
}

OutputCharset::~OutputCharset() {
    if (from_utf8_ != no_conversion) iconv_close(from_utf8_);
}

std::string OutputCharset::in_set(std::string_view character) const {
    const auto lead = static_cast<uint8_t>(character[0]);
    if (lead < 0x80) return control_byte(lead) ? std::string() : std::string(character);
    std::string out;
    if (convert_character(from_utf8_, character, out) != Conversion::done) return {};
    // A shift state (ISO-2022) is written with ESC: that form is refused like a C1 byte.
    for (char c : out)
        if (control_byte(static_cast<uint8_t>(c))) return {};
    return out;
}

std::string OutputCharset::text(std::string_view utf8) const {
    if (utf8_) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto lead = static_cast<uint8_t>(utf8[0]);
        if (lead < 0x80) {
            out += utf8[0];  // ASCII, line ends and tabs included, is every set's own
            utf8.remove_prefix(1);
            continue;
        }
        const std::size_t length = sequence_length(utf8);
        if (length == 0) {
            out += '?';
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view character = utf8.substr(0, length);
        const std::string own = in_set(character);
        if (own.empty()) {
            out += stand_in(character);
        } else {
            out += own;
        }
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace relevel
