#include "host/posix_dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

#include "host/dos_errors.h"
#include "host_common/cp437.h"

namespace relevel {

namespace {

// How often a handler's "retry" answer repeats a failing host call before it fails.
constexpr int max_retries = 8;

constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_read_write = 2;
constexpr uint8_t sharing_deny_none = 0x40;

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
        [](int fd) { return ::fsync(fd); },
        [](int fd, struct stat* st) { return ::fstat(fd, st); },
        [] {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            return static_cast<uint64_t>(now.tv_sec) * 1000 +
                   static_cast<uint64_t>(now.tv_nsec) / 1000000;
        },
    };
}

PosixDos::PosixDos() : PosixDos(DosNames(current_directory(), process_environment())) {}

PosixDos::PosixDos(DosNames names, HostIo io) : names_(std::move(names)), io_(std::move(io)) {}

PosixDos::~PosixDos() {
    files_.for_each([this](OpenFile& f) {
        if (f.writable) io_.fsync(f.fd);
        ::close(f.fd);
    });
}

void PosixDos::version(uint8_t& major, uint8_t& minor) {
    major = 5;
    minor = 0;
}

ReadAhead PosixDos::read_ahead_on(int fd) {
    return ReadAhead(
        [this, fd](uint64_t offset, uint8_t* out, size_t count) -> int64_t {
            ssize_t n;
            while ((n = io_.pread(fd, out, count, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
            }
            return n;
        },
        io_.monotonic_ms);
}

bool PosixDos::retry_after_device_error(uint16_t critical_code, int& attempts) {
    if (critical_handler_ == nullptr) return false;
    uint8_t answer = critical_handler_->on_critical_error(critical_code);
    return answer == critical_answer::retry && ++attempts <= max_retries;
}

uint16_t PosixDos::host_call(uint16_t critical_code, const std::function<int()>& call) {
    int attempts = 0;
    for (;;) {
        if (call() == 0) return 0;
        int e = errno;
        if (e == EINTR) continue;
        last_errno_ = e;
        if (!is_device_error(e)) return dos_error_for_errno(e);
        if (!retry_after_device_error(critical_code, attempts)) return dos_err::fail_on_int24;
    }
}

DosResult PosixDos::failed(uint16_t dos_error_code, const std::string& path, int host_error) {
    notes_.host_path = path;
    notes_.host_error = host_error;
    return dos_error(dos_error_code);
}

size_t PosixDos::write_at(int fd, const uint8_t* buffer, size_t count, off_t offset,
                          int& stopped_by) {
    size_t done = 0;
    stopped_by = 0;
    while (done < count) {
        ssize_t n = io_.pwrite(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        stopped_by = n == 0 ? ENOSPC : errno;
        break;
    }
    return done;
}

namespace {

// Takes both kinds of whole-file write lock, so that programs using flock and programs
// using fcntl or lockf see the file as locked. Gives 0, 32 when another program holds a
// lock of either kind, or the DOS error of another failure; errno tells the host error.
uint16_t lock_whole_file(int fd) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = 0;
        range.l_len = 0;  // to the end of the file, however it grows
        while ((rc = ::fcntl(fd, F_OFD_SETLK, &range)) != 0 && errno == EINTR) {
        }
    }
    if (rc == 0) return 0;
    if (errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES)
        return dos_err::sharing_violation;
    return dos_error_for_errno(errno);
}

}  // namespace

DosResult PosixDos::open(std::string_view name, uint8_t mode, uint16_t& handle) {
    uint8_t access = mode & 0x07;
    uint8_t sharing = mode & 0x70;
    if (access > access_read_write || sharing > sharing_deny_none) {
        return dos_error(dos_err::invalid_access_code);
    }
    Resolved resolved = resolve_for_open(names_, settled_, name, notes_);
    if (resolved.error != 0) return dos_error(resolved.error);
    const std::string& path = resolved.path;

    struct stat st {};
    if (uint16_t e = host_call(critical_err::general_failure,
                               [&] { return ::stat(path.c_str(), &st); })) {
        return failed(e, path, last_errno_);
    }
    // Directories and devices are no files to DOS's handle services (and a FIFO would block).
    if (!S_ISREG(st.st_mode)) return failed(dos_err::access_denied, path, EISDIR);
    // A file without the owner's write permission is DOS's read-only file, even for root.
    bool writable = access != access_read;
    if (writable && (st.st_mode & S_IWUSR) == 0)
        return failed(dos_err::access_denied, path, EACCES);

    if (files_.full()) return dos_error(dos_err::too_many_open_files);

    int flags = access == access_read ? O_RDONLY : access == access_write ? O_WRONLY : O_RDWR;
    int fd = -1;
    if (uint16_t e = host_call(critical_err::general_failure, [&] {
            fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
            return fd < 0 ? -1 : 0;
        })) {
        return failed(e, path, last_errno_);
    }
    uint16_t status_error =
        host_call(critical_err::general_failure, [&] { return io_.fstat(fd, &st); });
    int host_error = last_errno_;
    if (status_error == 0 && !S_ISREG(st.st_mode)) {
        status_error = dos_err::access_denied;
        host_error = EISDIR;
    }
    if (status_error == 0 && writable && sharing != sharing_deny_none) {
        status_error = lock_whole_file(fd);
        host_error = errno;
    }
    if (status_error != 0) {
        ::close(fd);
        return failed(status_error, path, host_error);
    }
    if (writable) {
        notes_.written_path = path;
        notes_.written_links = static_cast<unsigned long>(st.st_nlink);
        notes_.partial_write = false;
    }
    OpenFile opened{fd, 0, writable, path};
    if (writable) {
        // A file without holes has the blocks a rewrite in place needs.
        const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
        if (hole >= st.st_size) opened.allocated_to = st.st_size;
    }
    if (access != access_write) opened.read_ahead.emplace(read_ahead_on(fd));
    handle = files_.add(std::move(opened));
    return dos_ok();
}

DosResult PosixDos::close(uint16_t handle) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    DosResult result = dos_ok();
    if (f->writable) {
        int attempts = 0;
        while (io_.fsync(f->fd) != 0) {
            int e = errno;
            if (e == EINTR) continue;
            if (is_device_error(e)) {
                if (retry_after_device_error(critical_err::write_fault, attempts)) continue;
                result = failed(dos_err::fail_on_int24, f->path, e);
            } else if (e != EINVAL && e != EROFS) {  // a file that cannot be synced has nothing to flush
                result = failed(dos_error_for_errno(e), f->path, e);
            }
            break;
        }
    }
    ::close(f->fd);  // Linux frees the descriptor even when close reports an error
    files_.remove(handle);
    return result;
}

DosResult PosixDos::read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    size_t wanted = std::min<size_t>(count, UINT32_MAX - f->position);
    if (f->read_ahead) {
        if (std::optional<size_t> n = f->read_ahead->read(f->position, buffer, wanted)) {
            moved = static_cast<uint16_t>(*n);
            f->position += static_cast<uint32_t>(*n);
            return dos_ok();
        }
    }
    int attempts = 0;
    for (;;) {
        ssize_t n = io_.pread(f->fd, buffer, wanted, static_cast<off_t>(f->position));
        if (n >= 0) {
            moved = static_cast<uint16_t>(n);
            f->position += static_cast<uint32_t>(n);
            return dos_ok();
        }
        int e = errno;
        if (e == EINTR) continue;
        if (is_device_error(e)) {
            if (retry_after_device_error(critical_err::read_fault, attempts)) continue;
            return failed(dos_err::fail_on_int24, f->path, e);
        }
        // A write-only handle: DOS refuses the access rather than the handle.
        return failed(e == EBADF ? dos_err::access_denied : dos_error_for_errno(e), f->path, e);
    }
}

DosResult PosixDos::write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& moved) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    if (!f->writable) return dos_error(dos_err::access_denied);
    notes_.partial_write = false;
    // A count of 0 moves nothing here; it never truncates the file.
    const size_t wanted = std::min<size_t>(count, UINT32_MAX - f->position);
    const off_t at = static_cast<off_t>(f->position);
    bool allocated = at + static_cast<off_t>(wanted) <= f->allocated_to;
    if (wanted > 0 && !allocated) {
        // The blocks of the whole range first: a full disk then fails the write before any
        // byte moves. A file system that cannot allocate ahead leaves it to the restore.
        int rc;
        const auto length = static_cast<off_t>(wanted);
        while ((rc = io_.fallocate(f->fd, FALLOC_FL_KEEP_SIZE, at, length)) != 0 && errno == EINTR) {
        }
        if (rc != 0 && (errno == ENOSPC || errno == EDQUOT)) {
            return failed(dos_err::disk_full, f->path, errno);
        }
        allocated = rc == 0;
    }
    // The bytes the write replaces, to put back should only part of it land: in the
    // read-ahead, which still holds a record rewritten after its read (and keeps them until
    // the write is taken in, so they are copied only for a restore), or else read from the
    // file when the blocks could not be allocated. A write into allocated blocks finds room
    // (a copy-on-write file system aside, whose restore would want new blocks too).
    ssize_t kept = -1;
    std::optional<size_t> held;
    if (f->read_ahead) held = f->read_ahead->hold(f->position, wanted);
    if (held) {
        kept = static_cast<ssize_t>(*held);
    } else if (!allocated) {
        if (replaced_.size() < wanted) replaced_.resize(wanted);
        while ((kept = io_.pread(f->fd, replaced_.data(), wanted, at)) < 0 && errno == EINTR) {
        }
    }

    size_t done = 0;
    int stopped_by = 0;
    int attempts = 0;
    while ((done = write_at(f->fd, buffer, wanted, at, stopped_by)) == 0 && wanted > 0) {
        if (!is_device_error(stopped_by))
            return failed(dos_error_for_errno(stopped_by), f->path, stopped_by);
        if (!retry_after_device_error(critical_err::write_fault, attempts)) {
            return failed(dos_err::fail_on_int24, f->path, stopped_by);
        }
    }
    if (done < wanted) {
        // Part of it landed: the old bytes go back, and a file that grew is cut back.
        bool restored = kept >= 0;
        if (restored) {
            const size_t old_bytes = std::min(done, static_cast<size_t>(kept));
            if (held) {
                if (replaced_.size() < old_bytes) replaced_.resize(old_bytes);
                f->read_ahead->copy_held(f->position, replaced_.data(), old_bytes);
            }
            int restore_error = 0;
            restored = write_at(f->fd, replaced_.data(), old_bytes, at, restore_error) == old_bytes;
            if (restored && done > static_cast<size_t>(kept)) {
                restored = ::ftruncate(f->fd, at + kept) == 0;
            }
        }
        const uint16_t error = is_device_error(stopped_by) ? dos_err::fail_on_int24
                                                           : dos_error_for_errno(stopped_by);
        if (restored) return failed(error, f->path, stopped_by);
        // What landed stands: a short write, which may have left a record part old, part new.
        failed(error, f->path, stopped_by);
        notes_.partial_write = true;
    }
    if (f->read_ahead) f->read_ahead->written(f->position, buffer, done);
    if (done > 0) ++notes_.writes_landed;
    moved = static_cast<uint16_t>(done);
    f->position += static_cast<uint32_t>(done);
    return dos_ok();
}

DosResult PosixDos::move_position(uint16_t handle, uint8_t method, int32_t offset,
                                  uint32_t& position) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    int64_t file_size = 0;  // for a move from the end
    if (method == 2) {
        struct stat st {};
        if (uint16_t e = host_call(critical_err::general_failure,
                                   [&] { return io_.fstat(f->fd, &st); })) {
            return failed(e, f->path, last_errno_);
        }
        file_size = st.st_size;
    } else if (method > 2) {
        return dos_error(dos_err::invalid_function);
    }
    const std::optional<uint32_t> target = moved_position(method, offset, f->position, file_size);
    if (!target) return dos_error(dos_err::negative_seek);
    f->position = *target;
    position = f->position;
    return dos_ok();
}

void PosixDos::set_transfer_area(FindArea* area) {
    transfer_area_ = area != nullptr ? area : &default_area_;
}

DosResult PosixDos::find_first(std::string_view name, uint16_t attribute) {
    std::vector<FoundEntry> found;
    auto lister = [&](const std::string& dir, std::string_view pattern) {
        found.clear();
        std::vector<std::string> paths;
        for (const std::string& entry_name : names_.matching_names(dir, pattern)) {
            std::string path = join_host_path(dir, entry_name);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) continue;
            FoundEntry e;
            e.name = entry_name;
            if (S_ISDIR(st.st_mode)) {
                e.attribute = dos_attr::directory;
            } else {
                e.attribute = dos_attr::archive;
                e.size = st.st_size > off_t{UINT32_MAX} ? UINT32_MAX
                                                        : static_cast<uint32_t>(st.st_size);
            }
            if (entry_name[0] == '.') e.attribute |= dos_attr::hidden;
            if ((st.st_mode & S_IWUSR) == 0) e.attribute |= dos_attr::read_only;
            if (!search_admits(attribute, e.attribute)) continue;
            modified_stamp(st.st_mtime, e.time, e.date);
            found.push_back(std::move(e));
            paths.push_back(std::move(path));
        }
        return paths;
    };
    DosNameRules::Listing listing = names_.list(name, lister);
    return start_search(name, listing, std::move(found), transfer_area_, searches_, notes_);
}

DosResult PosixDos::find_next() { return searches_.next(transfer_area_); }

CriticalErrorHandler* PosixDos::critical_vector() { return critical_handler_; }

void PosixDos::set_critical_vector(CriticalErrorHandler* handler) { critical_handler_ = handler; }

void PosixDos::close_all_files() {
    // The platform itself holds no files open; the program's handles are its own to close.
}

bool PosixDos::name_has_rivals(std::string_view name, char& drive) {
    return name_has_rivals_noted(names_, name, drive, notes_, &settled_);
}

std::string PosixDos::host_error_text(long host_error) const {
    return std::strerror(static_cast<int>(host_error));
}

std::string PosixDos::shown_path(const std::string& host_path) const {
    return host_text_to_utf8(host_path);
}

}  // namespace relevel
