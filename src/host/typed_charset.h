#pragma once
// The character set that typed text arrives in: UTF-8, or the locale's own character set
// (ISO-8859-1, KOI8-R, ...), which is converted with iconv. Either way a typed character
// ends up as the same CP437 byte: Ö is 0x99 whether it came as UTF-8 or as Latin-1.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    enum class Conversion { done, incomplete, invalid };
    // Converts all of `bytes` to UTF-8 in `out`, from a fresh conversion state.
    Conversion convert(std::string_view bytes, std::string& out);

    bool utf8_;
    iconv_t to_utf8_ = reinterpret_cast<iconv_t>(-1);
};

// The character set of the locale in force (after setlocale(LC_ALL, "")).
std::string locale_codeset();

// True when a character set name (as locale_codeset gives it) names UTF-8.
bool names_utf8(std::string_view codeset);

}  // namespace relevel
