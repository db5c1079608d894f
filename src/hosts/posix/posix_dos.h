#pragma once
// PosixDos: the DOS services on a POSIX host, DosCore over host descriptors, DOS names
// resolved to host paths (dos_names.h) and errno values turned into DOS error codes
// (dos_errors.h). How it keeps DOS's rules in POSIX terms: docs/dos-services.md.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "hosts/posix/dos_names.h"
#include "dos_emulation/dos_core.h"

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
    // lseek(fd, 0, SEEK_END): the size alone, with no timestamp marked as seen (an fstat
    // makes the next pwrite take a new change time and dirty the inode).
    std::function<off_t(int fd)> seek_end;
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
