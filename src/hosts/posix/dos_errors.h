#pragma once
// The POSIX host's table of errors: errno values as DOS error codes.
#include <cstdint>

#include "dos_emulation/dos_error_table.h"

namespace relevel {

// errno values and their DOS error codes; EIO is the device-level failure.
const DosErrorTable& errno_errors();

// The DOS error code for a host errno value (see errno_errors).
inline uint16_t dos_error_for_errno(int host_errno) {
    return errno_errors().dos_error(host_errno);
}

// Whether errno reports a device-level failure (DOS's critical-error case).
inline bool is_device_error(int host_errno) { return errno_errors().is_device_error(host_errno); }

}  // namespace relevel
