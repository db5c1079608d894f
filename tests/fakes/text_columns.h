#pragma once
// The columns of a UTF-8 text as the line after the run counts them: one a character.
#include <cstddef>
#include <string_view>

namespace relevel::fakes {

inline std::size_t columns_of(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace relevel::fakes
