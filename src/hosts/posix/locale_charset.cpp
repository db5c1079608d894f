/*
 * Names the locale's character set and converts one character at a time through iconv, reporting a
 * failed conversion as a Conversion value.
 */
#include "hosts/posix/locale_charset.h"

#include <langinfo.h>

#include <cerrno>

namespace relevel {

std::string locale_codeset() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr ? codeset : "";
}

bool names_utf8(std::string_view codeset) {
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "utf-8" || codeset == "UTF8";
}

Conversion convert_character(iconv_t cd, std::string_view bytes, std::string& out) {
    if (cd == no_conversion) return Conversion::invalid;
    // Clears any shift state an earlier, failed character left in cd.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // No character of any set iconv speaks comes to more than this, shift states included.
    char buffer[16];
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    // EINVAL means the input stopped mid-character: from UTF-8, C3 alone is incomplete, while FF
    // is invalid.
    if (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<std::size_t>(-1))
        return errno == EINVAL ? Conversion::incomplete : Conversion::invalid;
    // Appends the return to the first shift state, if the set needs one, after the character's
    // bytes.
    if (iconv(cd, nullptr, nullptr, &to, &to_left) == static_cast<std::size_t>(-1))
        return Conversion::invalid;
    // Reached only on success, so a failure leaves out untouched.
    out.assign(buffer, static_cast<std::size_t>(to - buffer));
    return Conversion::done;
}

}  // namespace relevel
