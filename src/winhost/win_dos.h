#pragma once
// The DOS services on Windows: the DOS services of every host (hosted_dos/dos_core.h)
// over Windows file handles, DOS names resolved to host paths (see win_dos_names.h),
// Windows errors turned into DOS error codes (win_errors.h). In Windows' terms:
//
// - The DOS sharing mode becomes the Windows share mode, so that Windows itself keeps
//   other programs out: deny-all shares nothing, deny-write shares reading, deny-read
//   shares writing, deny-none shares both. Compatibility mode shares reading when it opens
//   with write access (as deny-write) and both otherwise. A write open takes an exclusive
//   LockFileEx lock over the whole file besides, released at its close, as the POSIX host
//   takes its record lock. A file another program holds in a way the share mode refuses,
//   or holds a byte-range lock on, fails with 32 (sharing violation).
// - Only disk files open: a folder or a device gives 5. The entries' DOS attributes are
//   their Windows attributes (read-only, hidden, system, directory, archive).
// - Reads and writes are ReadFile and WriteFile at explicit offsets. Nothing is allocated
//   ahead: the bytes a write replaces are always kept to be put back.
// - The size of an open file is GetFileSizeEx. A file is at its path while the path opens
//   to the same volume serial number and file index.
// - The flush of a close is FlushFileBuffers; a file that cannot be flushed
//   (ERROR_INVALID_FUNCTION) has nothing to flush.
// - The device errors (not ready, write-protected, CRC, sector not found, read and write
//   faults) take the critical-error path, with DOS's critical-error code where it has one.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "hosted_dos/dos_core.h"
#include "winhost/win_dos_names.h"

namespace relevel {

// The calls on open file handles, and the clock the read-ahead is aged by; replaceable
// for tests. The transfers and the flush give false with the error in GetLastError.
struct WinIo {
    // Reads up to count bytes at offset; moved gets the bytes read (0 at the end).
    std::function<bool(HANDLE file, void* buffer, DWORD count, uint64_t offset, DWORD& moved)>
        read;
    // Writes count bytes at offset; moved gets the bytes that landed, also on a failure.
    std::function<bool(HANDLE file, const void* buffer, DWORD count, uint64_t offset,
                       DWORD& moved)>
        write;
    std::function<bool(HANDLE file)> flush;
    // Milliseconds of a monotonic clock.
    std::function<uint64_t()> monotonic_ms;
};

WinIo system_win_io();

class WinDos : public DosCore {
public:
    // Names resolved from the current directory with drive roots from the environment.
    WinDos();
    explicit WinDos(WinDosNames names, WinIo io = system_win_io());
};

}  // namespace relevel
