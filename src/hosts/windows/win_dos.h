#pragma once
// WinDos: the DOS services on Windows, DosCore over Windows file handles, DOS names
// resolved to host paths (win_dos_names.h) and Windows errors turned into DOS error
// codes (win_errors.h). How it keeps DOS's rules in Windows terms: docs/dos-services.md.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "dos_emulation/dos_core.h"
#include "hosts/windows/win_dos_names.h"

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
