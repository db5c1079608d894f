#include "hosts/posix/posix_dos.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "hosts/posix/dos_errors.h"
#include "charset/cp437.h"

namespace relevel {

namespace {

std::string current_directory() {
    std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

void modified_stamp(time_t mtime, uint16_t& time, uint16_t& date) {
    struct tm local {};
    if (::localtime_r(&mtime, &local) == nullptr) local.tm_year = -1900;
    dos_time_stamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, time, date);
}

// Repeats a call that gives -1 and errno while it is interrupted: 0, or the errno of its
// failure.
template <typename Call>
long errno_of(Call call) {
    for (;;) {
        if (call() == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

// The file operations over descriptors, with the transfers, allocation, flush and status
// through io.
class PosixFiles final : public HostFiles {
public:
    explicit PosixFiles(HostIo io) : io_(std::move(io)) {}

    long entry(const std::string& path, Entry& entry) override {
        struct stat st {};
        if (long e = errno_of([&] { return ::stat(path.c_str(), &st); })) return e;
        entry.plain_file = S_ISREG(st.st_mode);
        entry.attribute = S_ISDIR(st.st_mode) ? dos_attr::directory : dos_attr::archive;
        if (path[path.rfind('/') + 1] == '.') entry.attribute |= dos_attr::hidden;
        if ((st.st_mode & S_IWUSR) == 0) entry.attribute |= dos_attr::read_only;
        entry.size = static_cast<uint64_t>(st.st_size);
        modified_stamp(st.st_mtime, entry.time, entry.date);
        return 0;
    }

    long open(const std::string& path, uint8_t access, uint8_t, File& file) override {
        const int flags = access == dos_mode::access_read    ? O_RDONLY
                          : access == dos_mode::access_write ? O_WRONLY
                                                             : O_RDWR;
        return errno_of([&] {
            const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
            file = fd;
            return fd < 0 ? -1 : 0;
        });
    }

    long status(File file, Status& status) override {
        struct stat st {};
        if (long e = errno_of([&] { return io_.fstat(fd(file), &st); })) return e;
        status.plain_file = S_ISREG(st.st_mode);
        status.links = static_cast<unsigned long>(st.st_nlink);
        status.size = static_cast<uint64_t>(st.st_size);
        return 0;
    }

    // Takes both kinds of whole-file write lock, so that programs using flock and programs
    // using fcntl or lockf see the file as locked.
    long lock(File file, bool& held_elsewhere) override {
        long e = errno_of([&] { return ::flock(fd(file), LOCK_EX | LOCK_NB); });
        if (e == 0) {
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            range.l_start = 0;
            range.l_len = 0;  // to the end of the file, however it grows
            e = errno_of([&] { return ::fcntl(fd(file), F_OFD_SETLK, &range); });
        }
        held_elsewhere = e == EWOULDBLOCK || e == EAGAIN || e == EACCES;
        return e;
    }

    long read_at(File file, uint64_t offset, uint8_t* out, std::size_t count,
                 std::size_t& moved) override {
        for (;;) {
            const ssize_t n = io_.pread(fd(file), out, count, static_cast<off_t>(offset));
            if (n >= 0) {
                moved = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno;
        }
    }

    long write_at(File file, uint64_t offset, const uint8_t* data, std::size_t count,
                  std::size_t& moved) override {
        for (;;) {
            const ssize_t n = io_.pwrite(fd(file), data, count, static_cast<off_t>(offset));
            if (n > 0) {
                moved = static_cast<std::size_t>(n);
                return 0;
            }
            if (n == 0) return ENOSPC;
            if (errno != EINTR) return errno;
        }
    }

    bool allocates() const override { return true; }

    Allocation allocate(File file, uint64_t offset, uint64_t count, long& error) override {
        error = errno_of([&] {
            return io_.fallocate(fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                                 static_cast<off_t>(count));
        });
        if (error == 0) return Allocation::allocated;
        if (error == ENOSPC || error == EDQUOT) return Allocation::no_room;
        return Allocation::not_allocated;
    }

    bool has_holes(File file, uint64_t size) override {
        struct stat st {};
        if (io_.fstat(fd(file), &st) != 0) return true;
        // Fewer blocks than the size needs: holes for certain. On tmpfs the count is the
        // pages the file holds, so enough of them mean none, unless pages allocated past
        // the end (fallocate's keep-size) make up for a hole: the write's restore covers
        // that. Elsewhere blocks of metadata may make up for a hole too, and SEEK_HOLE
        // tells (it walks every page of a tmpfs file, a millisecond for 32 MiB).
        if (static_cast<uint64_t>(st.st_blocks) * 512 < size) return true;
        struct statfs fs {};
        if (::fstatfs(fd(file), &fs) == 0 && fs.f_type == TMPFS_MAGIC) return false;
        return allocated_end(file, 0) < size;
    }

    uint64_t allocated_end(File file, uint64_t offset) override {
        const off_t hole = io_.seek_hole(fd(file), static_cast<off_t>(offset));
        return hole < 0 ? offset : static_cast<uint64_t>(hole);  // ENXIO at or past the end
    }

    uint64_t data_start(File file, uint64_t offset) override {
        const off_t data = io_.seek_data(fd(file), static_cast<off_t>(offset));
        if (data >= 0) return static_cast<uint64_t>(data);
        if (errno != ENXIO) return offset;
        // Only a hole up to the end, or offset at or past it: the end, which lseek reads
        // without the file's times, as fstat would not.
        const off_t end = ::lseek(fd(file), 0, SEEK_END);
        return end < 0 ? offset : static_cast<uint64_t>(end);
    }

    void start_write_back(File file, uint64_t offset, uint64_t count) override {
        // Only a start: a failure here meets the fsync of the close again, and is reported
        // there.
        io_.start_write_out(fd(file), static_cast<off_t>(offset), static_cast<off_t>(count));
    }

    long truncate(File file, uint64_t size) override {
        return ::ftruncate(fd(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
    }

    long size(File file, uint64_t& size) override {
        const off_t end = io_.seek_end(fd(file));
        if (end < 0) return errno;
        size = static_cast<uint64_t>(end);
        return 0;
    }

    bool is_at(File file, const std::string& path) override {
        struct stat open_file {};
        struct stat at_path {};
        if (io_.fstat(fd(file), &open_file) != 0) return true;
        if (::stat(path.c_str(), &at_path) != 0) return false;  // gone from the path
        return open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino;
    }

    long flush(File file) override {
        const long e = errno_of([&] { return io_.fsync(fd(file)); });
        // A file that cannot be synced has nothing to flush.
        return e == EINVAL || e == EROFS ? 0 : e;
    }

    void close(File file) override {
        ::close(fd(file));  // Linux frees the descriptor even when close reports an error
    }

    ReadAhead::Clock clock() const override { return io_.monotonic_ms; }

    const DosErrorTable& errors() const override { return errno_errors(); }

    // strerror's words.
    std::string error_text(long error) const override {
        return std::strerror(static_cast<int>(error));
    }

    long refusal_error(Refusal why) const override {
        switch (why) {
            case Refusal::not_a_file: return EISDIR;
            case Refusal::read_only: return EACCES;
            case Refusal::write_only: return EBADF;
        }
        return EACCES;
    }

    // The path's UTF-8 characters as they are, other bytes as CP437 glyphs.
    std::string shown_path(const std::string& path) const override {
        return host_text_to_utf8(path);
    }

private:
    static int fd(File file) { return static_cast<int>(file); }

    HostIo io_;
};

}  // namespace

HostIo system_io() {
    return HostIo{
        [](int fd, void* buf, size_t count, off_t offset) {
            return ::pread(fd, buf, count, offset);
        },
        [](int fd, const void* buf, size_t count, off_t offset) {
            return ::pwrite(fd, buf, count, offset);
        },
        [](int fd, int mode, off_t offset, off_t length) {
            return ::fallocate(fd, mode, offset, length);
        },
        [](int fd, off_t offset) { return ::lseek(fd, offset, SEEK_HOLE); },
        [](int fd, off_t offset) { return ::lseek(fd, offset, SEEK_DATA); },
        [](int fd, off_t offset, off_t length) {
            return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
        },
        [](int fd) { return ::fsync(fd); },
        [](int fd, struct stat* st) { return ::fstat(fd, st); },
        [](int fd) { return ::lseek(fd, 0, SEEK_END); },
        [] {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            return static_cast<uint64_t>(now.tv_sec) * 1000 +
                   static_cast<uint64_t>(now.tv_nsec) / 1000000;
        },
    };
}

PosixDos::PosixDos() : PosixDos(DosNames(current_directory(), process_environment())) {}

PosixDos::PosixDos(DosNames names, HostIo io)
    : DosCore(std::move(names), std::make_unique<PosixFiles>(std::move(io))) {}

}  // namespace relevel
