#pragma once
// The DOS open mode of the two configuration files.
#include <cstdint>

namespace relevel {

// DOS 3.00 and later (dos_class 4) open them read-only with sharing allowed (0x40);
// earlier versions know no sharing modes and get read/write, compatibility (2).
constexpr uint16_t configuration_open_mode(int16_t dos_class) {
    return dos_class == 4 ? 0x40 : 2;
}

}  // namespace relevel
