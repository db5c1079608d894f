#pragma once
// The character set that typed text arrives in: UTF-8, or the locale's own character set
// (ISO-8859-1, KOI8-R, ...), which is converted with iconv. Either way a typed character
// ends up as the same CP437 byte: Ö is 0x99 whether it came as UTF-8 or as Latin-1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/posix/locale_charset.h"

namespace relevel {

class TypedCharset {
public:
    // codeset: a character set name as nl_langinfo(CODESET) gives it. A set that iconv
    // does not know types ASCII only.
    explicit TypedCharset(std::string_view codeset);
    ~TypedCharset();
    TypedCharset(const TypedCharset&) = delete;
    TypedCharset& operator=(const TypedCharset&) = delete;

    bool is_utf8() const { return utf8_; }
    // The length of the character at the front of `input`, which begins with a byte above
    // 127: 1-4 bytes, or 0 when the input ends inside it and more bytes are due. A byte
    // that begins no character is 1 long.
    std::size_t character_length(std::string_view input);
    // The CP437 byte of one whole character, or none when CP437 lacks it or it is malformed.
    std::optional<uint8_t> to_cp437(std::string_view character);

private:
    bool utf8_;
    iconv_t to_utf8_ = no_conversion;
};

}  // namespace relevel
