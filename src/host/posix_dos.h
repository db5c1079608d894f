#pragma once
// The DOS services on a POSIX host: the DOS services of every host (hosted_dos/dos_core.h)
// over host descriptors, DOS names resolved to host paths (see dos_names.h), errno values
// turned into DOS error codes (dos_errors.h). In POSIX terms:
//
// - A write open in compatibility, deny-all, deny-write or deny-read mode takes an
//   exclusive advisory lock over the whole file, both a flock and an open-file-description
//   fcntl write lock, so that programs using either kind see it; it fails with 32 while
//   another program holds a lock of either kind. Deny-none takes none.
// - Only regular files open: a directory, a device or a FIFO gives 5. A file without the
//   owner's write permission has the read-only attribute, even for root; a dot file the
//   hidden one.
// - Reads and writes are pread and pwrite, again after EINTR. Before a write whose range
//   holds a hole (lseek SEEK_HOLE), or lies past the end, fallocate allocates its blocks.
//   The read-ahead of a file with holes skips them (SEEK_DATA and SEEK_HOLE).
// - The write-out of rewritten ranges is started as the writes go (sync_file_range with
//   SYNC_FILE_RANGE_WRITE, which neither waits nor takes up a write error), so that the
//   fsync of the close finds little left to write.
// - The flush of a close is fsync; a file that cannot be synced (EINVAL, EROFS) has
//   nothing to flush.
// - EIO is the device-level failure.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "host/dos_names.h"
#include "hosted_dos/dos_core.h"

namespace relevel {

// The host calls on open descriptors (transfers, allocation, holes, write-out, flush,
// status), and the clock the read-ahead is aged by; replaceable for tests.
struct HostIo {
    std::function<ssize_t(int fd, void* buf, size_t count, off_t offset)> pread;
    std::function<ssize_t(int fd, const void* buf, size_t count, off_t offset)> pwrite;
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    // lseek(fd, offset, SEEK_HOLE)
    std::function<off_t(int fd, off_t offset)> seek_hole;
    // lseek(fd, offset, SEEK_DATA)
    std::function<off_t(int fd, off_t offset)> seek_data;
    // sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE)
    std::function<int(int fd, off_t offset, off_t length)> start_write_out;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, struct stat* st)> fstat;
    // Milliseconds of a coarse monotonic clock.
    std::function<uint64_t()> monotonic_ms;
};

HostIo system_io();

class PosixDos : public DosCore {
public:
    // Names resolved from getcwd with drive roots from the process environment.
    PosixDos();
    explicit PosixDos(DosNames names, HostIo io = system_io());
};

}  // namespace relevel
