#pragma once
// The shape of a host's table of errors: each row turns one host error number (errno on
// POSIX, a Windows error code) into a DOS error code, or marks it a device-level failure,
// which takes the critical-error path instead. Each host lists its own rows.
#include <cstdint>
#include <span>

namespace relevel {

namespace dos_err {
constexpr uint16_t general_failure = 31;  // a host error with no closer DOS counterpart
}  // namespace dos_err

struct HostErrorRow {
    long host;      // the host's error number
    uint16_t dos;   // its DOS error code; 0 for a device-level failure
    // For a device-level failure: its critical-error code (critical_err), or -1 for the
    // code of the operation that met it (read fault, write fault, general failure).
    int critical = -1;
};

class DosErrorTable {
public:
    constexpr explicit DosErrorTable(std::span<const HostErrorRow> rows) : rows_(rows) {}

    // The DOS error code of a host error; 31 for one the table lacks. A device-level
    // failure gives 83, the code of a critical error that was failed.
    uint16_t dos_error(long host) const;
    // Whether a host error is a device-level failure (DOS's critical-error case).
    bool is_device_error(long host) const;
    // The critical-error code of a device-level failure that an operation met, whose own
    // code is operation_code.
    uint16_t critical_code(long host, uint16_t operation_code) const;

private:
    const HostErrorRow* row(long host) const;

    std::span<const HostErrorRow> rows_;
};

}  // namespace relevel
