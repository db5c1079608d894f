#pragma once
// The DOS services on Windows: DOS handles over Windows file handles, DOS names resolved
// to host paths (see win_dos_names.h), Windows errors turned into DOS error codes
// (win_errors.h). The same rules as on POSIX (host/posix_dos.h), in Windows' terms:
//
// - Handles start at 5; the lowest free one is given out. Open never creates or
//   truncates. Access 0 read, 1 write, 2 read/write; other access codes and the sharing
//   modes 0x50 to 0x70 fail with 12.
// - The DOS sharing mode becomes the Windows share mode, so that Windows itself keeps
//   other programs out: deny-all shares nothing, deny-write shares reading, deny-read
//   shares writing, deny-none shares both. Compatibility mode shares reading when it opens
//   with write access (as deny-write) and both otherwise. A file another program holds in
//   a way the share mode refuses fails with 32 (sharing violation).
// - Only disk files open: a folder or a device gives 5, and so does a write open of a file
//   with the read-only attribute.
// - Each handle keeps its position; a read or a write is one positioned ReadFile or
//   WriteFile. A move whose result lies outside 0..4 GiB-1 fails with 131.
// - A handle with read access reads through a read-ahead (host_common/read_ahead.h).
// - A write lands whole or not at all: the bytes it replaces are taken first (from the
//   read-ahead, or read from the file), and when the disk fills part way they are put
//   back and the file cut back to its old end; only when that fails too does the write
//   stand as a short one, noted as possibly partial.
// - A close of a handle opened with write access calls FlushFileBuffers first; a failed
//   flush fails the close, but the handle is freed either way.
// - A device error calls the handler installed on interrupt 24h with its critical-error
//   code (not ready, write-protected) or the operation's (read fault, write fault,
//   general failure). Retry repeats the call a bounded number of times; every other
//   answer fails the service with 83.
// - Find matches DOS wildcards in the last component; the entries' DOS attributes are
//   their Windows attributes (read-only, hidden, system, directory, archive).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_common/dos_handles.h"
#include "host_common/find_records.h"
#include "host_common/host_dos.h"
#include "host_common/read_ahead.h"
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

class WinDos : public HostDos {
public:
    // Names resolved from the current directory with drive roots from the environment.
    WinDos();
    explicit WinDos(WinDosNames names, WinIo io = system_win_io());
    ~WinDos() override;
    WinDos(const WinDos&) = delete;
    WinDos& operator=(const WinDos&) = delete;

    void version(uint8_t& major, uint8_t& minor) override;
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override;
    DosResult close(uint16_t handle) override;
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override;
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override;
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override;
    void set_transfer_area(FindArea* area) override;
    DosResult find_first(std::string_view name, uint16_t attribute) override;
    DosResult find_next() override;
    CriticalErrorHandler* critical_vector() override;
    void set_critical_vector(CriticalErrorHandler* handler) override;
    void close_all_files() override;
    bool name_has_rivals(std::string_view name, char& drive) override;

    const WinDosNames& names() const override { return names_; }
    const DosNotes& notes() const override { return notes_; }
    // The system's message for a Windows error code.
    std::string host_error_text(long host_error) const override;
    // The path with backslashes, control characters as their glyphs.
    std::string shown_path(const std::string& host_path) const override;

private:
    struct OpenFile {
        HANDLE file = INVALID_HANDLE_VALUE;
        uint32_t position = 0;
        bool writable = false;
        std::string path;
        std::optional<ReadAhead> read_ahead = std::nullopt;  // for a handle with read access
    };

    ReadAhead read_ahead_on(HANDLE file);
    // The critical-error path for a device error met by an operation whose own critical
    // code is operation_code: true when the call is to be retried.
    bool retry_after_device_error(DWORD error, uint16_t operation_code, int& attempts);
    // Makes a call that gives false and GetLastError on failure, again after a retry
    // answer to a device error. Gives 0, or the DOS error code of the failure that stands,
    // with last_error_ set.
    uint16_t host_call(uint16_t operation_code, const std::function<bool()>& call);
    // Writes all of buffer at offset; gives the bytes that landed and, when fewer, the
    // error that stopped it.
    DWORD write_all(HANDLE file, const uint8_t* buffer, DWORD count, uint64_t offset,
                    DWORD& stopped_by);
    DosResult failed(uint16_t dos_error_code, const std::string& path, DWORD host_error);

    WinDosNames names_;
    WinIo io_;
    DosHandleTable<OpenFile> files_;
    CriticalErrorHandler* critical_handler_ = nullptr;
    FindArea default_area_;
    FindArea* transfer_area_ = &default_area_;
    FindSearches searches_;
    DosNotes notes_;
    DWORD last_error_ = 0;
    // The bytes a write replaces, when they are to be put back and the read-ahead does not
    // hold them; its room stays from write to write.
    std::vector<uint8_t> replaced_;
    SettledNames settled_;  // the user file a rivals query vouched for
};

}  // namespace relevel
