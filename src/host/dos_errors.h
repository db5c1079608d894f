#pragma once
// The one table that turns host errno values into DOS error codes.
#include <cstdint>

namespace relevel {

namespace dos_err {
constexpr uint16_t general_failure = 31;  // a host error with no closer DOS counterpart
}  // namespace dos_err

// The DOS error code for a host errno value. EIO is not in the table: a device-level
// failure goes through the critical-error path instead (see is_device_error).
uint16_t dos_error_for_errno(int host_errno);

// Whether errno reports a device-level failure (DOS's critical-error case).
bool is_device_error(int host_errno);

}  // namespace relevel
