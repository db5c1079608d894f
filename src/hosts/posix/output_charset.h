#pragma once
// The character set that text goes out in: UTF-8, or the locale's own (ISO-8859-1,
// KOI8-R, ...) through iconv. The programs build their texts in UTF-8, CP437 texts as
// their glyphs; under any other set each character goes out as that set writes it, or as
// a printable ASCII stand-in where it has none. Outside UTF-8 no byte 0x80-0x9F is ever
// written: an 8-bit terminal takes those as C1 controls (0x9B CSI, 0x9D OSC, 0x9C ST), so
// a character whose form holds one, or any other control byte, goes out as its stand-in.
#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace relevel {

class OutputCharset {
public:
    // codeset: a character set name as nl_langinfo(CODESET) gives it. A set that iconv
    // does not know writes ASCII only.
    explicit OutputCharset(std::string_view codeset);
    ~OutputCharset();
    OutputCharset(const OutputCharset&) = delete;
    OutputCharset& operator=(const OutputCharset&) = delete;

    // The bytes that show the glyph of a CP437 byte in one screen cell: its UTF-8 form; or
    // the one byte the set has for it; or its ASCII stand-in (cp437_to_ascii). A
    // character the set writes in more bytes than one takes its stand-in too, so that no
    // cell can come out two columns wide.
    const std::string& glyph(uint8_t cp437) const { return glyphs_[cp437]; }
    // UTF-8 text in the set. Line ends and tabs stay; a character the set lacks becomes
    // the ASCII stand-in of its CP437 glyph, or '?'; so does each byte that is no UTF-8.
    std::string text(std::string_view utf8) const;

private:
    // The set's bytes for one whole UTF-8 character, or empty when it has none that may
    // be written (see above).
    std::string in_set(std::string_view character) const;

    bool utf8_;
    iconv_t from_utf8_;
    std::array<std::string, 256> glyphs_;
};

}  // namespace relevel
