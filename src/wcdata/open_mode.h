#pragma once
// The DOS open mode of the two configuration files.
#include <cstdint>

#include "platform/dos_services.h"

namespace relevel {

// DOS 3.00 and later (dos_class 4) open them read-only with sharing allowed; earlier
// versions know no sharing modes and get read/write, compatibility.
constexpr uint16_t configuration_open_mode(int16_t dos_class) {
    return dos_class == 4 ? dos_mode::read_shared : dos_mode::read_write_compatible;
}

}  // namespace relevel
