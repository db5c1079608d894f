#pragma once
// Numbers as the platform writes them inside texts.
#include <string>

namespace relevel {

// Decimal, with one leading space when the value is not negative: " 5", "-5".
std::string basic_number_text(int value);

}  // namespace relevel
