#pragma once
// Flag words: true is -1, false is 0.
#include <cstdint>

namespace relevel {

using Flag = int16_t;
constexpr Flag flag_false = 0;
constexpr Flag flag_true = static_cast<Flag>(~flag_false);

}  // namespace relevel
