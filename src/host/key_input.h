#pragma once
// Splitting terminal input into keys.
#include <cstddef>
#include <string_view>

namespace relevel {

// The length of the key at the front of `input`: one byte, one UTF-8 character (when
// utf8), or one whole escape sequence (CSI, SS3, the Linux console's ESC [ [ x, or ESC
// with one character). 0 when the input ends inside the key, so more bytes are due.
std::size_t key_length(std::string_view input, bool utf8);

}  // namespace relevel
