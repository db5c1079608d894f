#pragma once
// The locale's character set, and the one-character iconv conversion that the typed and
// the written text share.
#include <iconv.h>

#include <string>
#include <string_view>

namespace relevel {

// The character set of the locale in force (after setlocale(LC_ALL, "")), as
// nl_langinfo(CODESET) names it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" in the C locale.
std::string locale_codeset();

// True when a character set name (as locale_codeset gives it) names UTF-8.
bool names_utf8(std::string_view codeset);

// What iconv makes of one character.
enum class Conversion {
    done,
    incomplete,  // the bytes end inside a character
    invalid,     // no character of the set, or none of the other set (or no conversion)
};

// The conversion descriptor of iconv_open that failed: no conversion.
inline const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

// Converts all of `bytes`, one character, with `cd` into `out`, from the first shift
// state and back to it (so a set with shift states writes them out too).
Conversion convert_character(iconv_t cd, std::string_view bytes, std::string& out);

}  // namespace relevel
