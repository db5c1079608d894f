#pragma once
// The DOS services on a POSIX host: DOS handles over host descriptors, DOS names resolved
// to host paths (see dos_names.h), host errors turned into DOS error codes.
//
// - Handles start at 5 (0 to 4 are DOS's devices); the lowest free one is given out.
// - Open never creates or truncates. Access 0 read, 1 write, 2 read/write; other access
//   codes and the undefined sharing modes 0x50 to 0x70 fail with 12. An open with write
//   access in compatibility, deny-all, deny-write or deny-read mode takes an exclusive
//   advisory lock over the whole file, both a flock and an open-file-description fcntl
//   write lock, so that programs using either kind see it; it fails with 32 while another
//   program holds a lock of either kind. Deny-none takes none. Only regular files open: a
//   directory or a device gives 5, and so does a write open of a file without the owner's
//   write permission (the read-only attribute).
// - Each handle keeps its position: a move is bookkeeping, a write is one positioned host
//   call. A move whose result lies outside 0..4 GiB-1 fails with 131 (negative seek) and
//   leaves the position as it was.
// - A handle with read access reads through a read-ahead (host_common/read_ahead.h): reads
//   going forward through the file are served from one host read of 256 KiB, and what a
//   write puts in the file is put in the buffer too. Other reads are one host call each.
// - A write lands whole or not at all: the blocks of its range are allocated first (unless
//   the file had no holes there), so a full disk fails it (39) before any byte moves;
//   where that cannot be assured and the disk fills part way, the bytes that landed are
//   put back and the write fails. Only when that fails too does the write stand as a
//   short one, noted as possibly partial.
// - A close of a handle opened with write access flushes the file to stable storage first;
//   a failed flush fails the close, but the handle is freed either way.
// - A device-level failure (EIO) calls the handler installed on interrupt 24h with read
//   fault (0Bh) on read, write fault (0Ah) on write or on the flush of a close, general
//   failure (0Ch) otherwise. Retry (1) repeats the host call, a bounded number of times;
//   every other answer, and the platform default without a handler, fails the service
//   with 83.
// - A name whose rivals query found exactly one file means that file from then on: a later
//   open of the same name opens it, or fails with 2 when it is gone, even if a file that
//   would be found first has appeared meanwhile (a backup unpacked during the dialogue).
// - Find matches DOS wildcards in the last component. Search attribute bits 1 (hidden,
//   the host's dot files), 2 (system) and 4 (directory) admit those entries; plain files
//   always match; `.` and `..` never do. The name field is cut to 12 bytes.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_names.h"
#include "host_common/dos_handles.h"
#include "host_common/find_records.h"
#include "host_common/host_dos.h"
#include "host_common/read_ahead.h"

namespace relevel {

// The host calls on open descriptors (transfers, allocation, flush, status), and the
// clock the read-ahead is aged by; replaceable for tests.
struct HostIo {
    std::function<ssize_t(int fd, void* buf, size_t count, off_t offset)> pread;
    std::function<ssize_t(int fd, const void* buf, size_t count, off_t offset)> pwrite;
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, struct stat* st)> fstat;
    // Milliseconds of a coarse monotonic clock.
    std::function<uint64_t()> monotonic_ms;
};

HostIo system_io();

class PosixDos : public HostDos {
public:
    // Names resolved from getcwd with drive roots from the process environment.
    PosixDos();
    explicit PosixDos(DosNames names, HostIo io = system_io());
    ~PosixDos() override;
    PosixDos(const PosixDos&) = delete;
    PosixDos& operator=(const PosixDos&) = delete;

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

    const DosNames& names() const override { return names_; }
    const DosNotes& notes() const override { return notes_; }
    // strerror's words for an errno value.
    std::string host_error_text(long host_error) const override;
    // The path's UTF-8 characters as they are, other bytes as CP437 glyphs.
    std::string shown_path(const std::string& host_path) const override;

    static constexpr uint16_t first_handle = DosHandleTable<int>::first_handle;
    static constexpr uint16_t handle_limit = DosHandleTable<int>::handle_limit;

private:
    struct OpenFile {
        int fd = -1;
        uint32_t position = 0;
        bool writable = false;
        std::string path;
        std::optional<ReadAhead> read_ahead = std::nullopt;  // for a handle with read access
        // The blocks up to here were all there when it was opened (a file without holes).
        off_t allocated_to = 0;
    };

    // The read-ahead of a handle on fd: its reads go through io_.pread, again after EINTR.
    ReadAhead read_ahead_on(int fd);
    // The critical-error path for a device-level failure: true when the call is to be retried.
    bool retry_after_device_error(uint16_t critical_code, int& attempts);
    // Makes a host call that gives -1 and errno on failure, again after EINTR or a retry
    // answer; a device-level failure goes through the critical-error path with
    // critical_code. Gives 0, or the DOS error code of the failure that stands.
    uint16_t host_call(uint16_t critical_code, const std::function<int()>& call);
    // Writes all of buffer at offset, again after EINTR; gives the bytes that landed and,
    // when fewer, the errno that stopped it (ENOSPC for a write that moved nothing).
    size_t write_at(int fd, const uint8_t* buffer, size_t count, off_t offset, int& stopped_by);
    // Gives the DOS error of a failed call on path, noting path and the host error for the
    // line after the run.
    DosResult failed(uint16_t dos_error_code, const std::string& path, int host_error);

    DosNames names_;
    HostIo io_;
    DosHandleTable<OpenFile> files_;
    CriticalErrorHandler* critical_handler_ = nullptr;
    FindArea default_area_;
    FindArea* transfer_area_ = &default_area_;
    FindSearches searches_;
    DosNotes notes_;
    int last_errno_ = 0;  // errno of the last host call that failed
    SettledNames settled_;  // the user file a rivals query vouched for
    // The bytes a write replaces, when they are to be put back and the read-ahead does not
    // hold them; its room stays from write to write.
    std::vector<uint8_t> replaced_;
};

}  // namespace relevel
