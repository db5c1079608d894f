#pragma once
// The Windows host's table of errors: Windows error codes as DOS error codes. Device
// errors (not ready, write-protected, CRC, sector not found, read and write faults) take
// the critical-error path.
#include <string>

#include "dos_emulation/dos_error_table.h"

namespace relevel {

const DosErrorTable& windows_errors();

// The system's message for a Windows error code, without its final full stop.
std::string windows_error_text(long error);

}  // namespace relevel
