#pragma once
// Code page 437: the glyph of every byte in Unicode, its UTF-8 form, the way back from a
// typed character, and plain ASCII stand-ins for terminals without UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relevel {

// The Unicode character shown for a CP437 byte. Bytes 1-31 and 127 give their glyphs
// (U+263A, U+263B, U+2665 ... U+2302); byte 0 gives a space.
char32_t cp437_to_unicode(uint8_t byte);

// Appends the UTF-8 encoding of a Unicode character.
void append_utf8(std::string& out, char32_t ch);

// The UTF-8 form of the glyph of a CP437 byte.
std::string cp437_to_utf8(uint8_t byte);

// The CP437 byte of a printable Unicode character, or none when it has no CP437 form.
// Control characters (U+0000-U+001F, U+007F) give none: they are keys, not text.
std::optional<uint8_t> unicode_to_cp437(char32_t ch);

// The length of the UTF-8 sequence that starts with `lead`: 1-4, or 0 for a byte that
// cannot start one.
int utf8_sequence_length(uint8_t lead);

// Decodes one whole UTF-8 sequence (as long as utf8_sequence_length says) to its CP437
// byte; none when the sequence is malformed or the character has no CP437 form.
std::optional<uint8_t> utf8_to_cp437(std::string_view sequence);

// A UTF-8 text as CP437 bytes, for a DOS screen or file: ASCII (line ends included) as it
// is, every other character as its CP437 byte, or '?' where CP437 has none or the UTF-8 is
// malformed.
std::string utf8_text_to_cp437(std::string_view utf8);

// The UTF-8 glyphs of a CP437 text, byte by byte: control bytes become their glyphs and
// cannot act on a terminal.
std::string cp437_text_to_utf8(std::string_view bytes);

// A host text (a path) for a terminal: its UTF-8 characters as they are; control
// characters (C0, DEL, C1) and bytes that are no UTF-8 as the CP437 glyphs of their bytes;
// format characters that would change how the text around them is shown (U+202E, the
// right-to-left override; zero widths; the line separator) as visible escapes, <U+202E>.
std::string host_text_to_utf8(std::string_view bytes);

// A printable ASCII character standing in for a CP437 byte: itself for 32-126, '+' '-'
// '|' for the box-drawing characters, a space for 0 and '?' for everything else.
char cp437_to_ascii(uint8_t byte);

}  // namespace relevel
