#include "errors/number_text.h"

namespace relevel {

std::string basic_number_text(int value) {
    std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

}  // namespace relevel
