#include "winhost/win_dos.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "host_common/cp437.h"
#include "winhost/wide_text.h"
#include "winhost/win_errors.h"

namespace relevel {

namespace {

// How often a handler's "retry" answer repeats a failing call before it fails.
constexpr int max_retries = 8;

constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_read_write = 2;
constexpr uint8_t sharing_compatibility = 0x00;
constexpr uint8_t sharing_deny_all = 0x10;
constexpr uint8_t sharing_deny_write = 0x20;
constexpr uint8_t sharing_deny_read = 0x30;
constexpr uint8_t sharing_deny_none = 0x40;
// The Windows attributes that are DOS's own.
constexpr DWORD dos_attribute_bits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                     FILE_ATTRIBUTE_ARCHIVE;


OVERLAPPED at_offset(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// What others may do with a file opened with access in a DOS sharing mode.
DWORD share_mode(uint8_t sharing, bool writable) {
    switch (sharing) {
        case sharing_deny_all: return 0;
        case sharing_deny_write: return FILE_SHARE_READ;
        case sharing_deny_read: return FILE_SHARE_WRITE;
        case sharing_deny_none: return FILE_SHARE_READ | FILE_SHARE_WRITE;
        case sharing_compatibility:
        default: return writable ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

// Cuts a file back to size bytes.
bool cut_to(HANDLE file, uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace

WinIo system_win_io() {
    return WinIo{
        [](HANDLE file, void* buffer, DWORD count, uint64_t offset, DWORD& moved) {
            OVERLAPPED o = at_offset(offset);
            moved = 0;
            if (ReadFile(file, buffer, count, &moved, &o)) return true;
            // A positioned read at or past the end of the file reads nothing.
            if (GetLastError() != ERROR_HANDLE_EOF) return false;
            moved = 0;
            return true;
        },
        [](HANDLE file, const void* buffer, DWORD count, uint64_t offset, DWORD& moved) {
            OVERLAPPED o = at_offset(offset);
            moved = 0;
            return WriteFile(file, buffer, count, &moved, &o) != 0;
        },
        [](HANDLE file) { return FlushFileBuffers(file) != 0; },
        [] { return static_cast<uint64_t>(GetTickCount64()); },
    };
}

WinDos::WinDos() : WinDos(WinDosNames(win_current_directory(), win_process_environment())) {}

WinDos::WinDos(WinDosNames names, WinIo io) : names_(std::move(names)), io_(std::move(io)) {}

WinDos::~WinDos() {
    files_.for_each([this](OpenFile& f) {
        if (f.writable) io_.flush(f.file);
        CloseHandle(f.file);
    });
}

void WinDos::version(uint8_t& major, uint8_t& minor) {
    major = 5;
    minor = 0;
}

ReadAhead WinDos::read_ahead_on(HANDLE file) {
    return ReadAhead(
        [this, file](uint64_t offset, uint8_t* out, size_t count) -> int64_t {
            DWORD moved = 0;
            if (!io_.read(file, out, static_cast<DWORD>(count), offset, moved)) return -1;
            return moved;
        },
        [this] { return io_.monotonic_ms(); });
}

bool WinDos::retry_after_device_error(DWORD error, uint16_t operation_code, int& attempts) {
    if (critical_handler_ == nullptr) return false;
    const uint8_t answer =
        critical_handler_->on_critical_error(windows_errors().critical_code(error, operation_code));
    return answer == critical_answer::retry && ++attempts <= max_retries;
}

uint16_t WinDos::host_call(uint16_t operation_code, const std::function<bool()>& call) {
    int attempts = 0;
    for (;;) {
        if (call()) return 0;
        last_error_ = GetLastError();
        if (!windows_errors().is_device_error(last_error_)) {
            return windows_errors().dos_error(last_error_);
        }
        if (!retry_after_device_error(last_error_, operation_code, attempts)) {
            return dos_err::fail_on_int24;
        }
    }
}

DosResult WinDos::failed(uint16_t dos_error_code, const std::string& path, DWORD host_error) {
    notes_.host_path = path;
    notes_.host_error = static_cast<long>(host_error);
    return dos_error(dos_error_code);
}

DWORD WinDos::write_all(HANDLE file, const uint8_t* buffer, DWORD count, uint64_t offset,
                        DWORD& stopped_by) {
    DWORD done = 0;
    stopped_by = 0;
    while (done < count) {
        DWORD moved = 0;
        const bool ok = io_.write(file, buffer + done, count - done, offset + done, moved);
        done += std::min(moved, count - done);
        if (ok && moved > 0) continue;
        stopped_by = ok ? ERROR_DISK_FULL : GetLastError();
        break;
    }
    return done;
}

DosResult WinDos::open(std::string_view name, uint8_t mode, uint16_t& handle) {
    const uint8_t access = mode & 0x07;
    const uint8_t sharing = mode & 0x70;
    if (access > access_read_write || sharing > sharing_deny_none) {
        return dos_error(dos_err::invalid_access_code);
    }
    Resolved resolved = resolve_for_open(names_, settled_, name, notes_);
    if (resolved.error != 0) return dos_error(resolved.error);
    const std::string& path = resolved.path;
    const std::wstring wide = api_path(path);

    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (uint16_t e = host_call(critical_err::general_failure, [&] {
            attributes = GetFileAttributesW(wide.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES;
        })) {
        return failed(e, path, last_error_);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return failed(dos_err::access_denied, path, ERROR_ACCESS_DENIED);
    }
    const bool writable = access != access_read;
    if (writable && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return failed(dos_err::access_denied, path, ERROR_ACCESS_DENIED);
    }
    if (files_.full()) return dos_error(dos_err::too_many_open_files);

    const DWORD desired = access == access_read    ? GENERIC_READ
                          : access == access_write ? GENERIC_WRITE
                                                   : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (uint16_t e = host_call(critical_err::general_failure, [&] {
            file = CreateFileW(wide.c_str(), desired, share_mode(sharing, writable), nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        })) {
        return failed(e, path, last_error_);
    }
    // Devices (CON, a COM port) are no files to DOS's handle services.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return failed(dos_err::access_denied, path, ERROR_ACCESS_DENIED);
    }
    if (writable) {
        BY_HANDLE_FILE_INFORMATION info{};
        notes_.written_path = path;
        notes_.written_links =
            GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 1;
        notes_.partial_write = false;
    }
    OpenFile opened{file, 0, writable, path};
    if (access != access_write) opened.read_ahead.emplace(read_ahead_on(file));
    handle = files_.add(std::move(opened));
    return dos_ok();
}

DosResult WinDos::close(uint16_t handle) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    DosResult result = dos_ok();
    if (f->writable) {
        const HANDLE file = f->file;
        if (uint16_t e = host_call(critical_err::write_fault, [&] { return io_.flush(file); })) {
            // A file that cannot be flushed (ERROR_INVALID_FUNCTION) has nothing to flush.
            if (last_error_ != ERROR_INVALID_FUNCTION) result = failed(e, f->path, last_error_);
        }
    }
    CloseHandle(f->file);
    files_.remove(handle);
    return result;
}

DosResult WinDos::read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    const size_t wanted = std::min<size_t>(count, UINT32_MAX - f->position);
    if (f->read_ahead) {
        if (std::optional<size_t> n = f->read_ahead->read(f->position, buffer, wanted)) {
            moved = static_cast<uint16_t>(*n);
            f->position += static_cast<uint32_t>(*n);
            return dos_ok();
        }
    }
    // A write-only handle: DOS refuses the access rather than the handle.
    if (!f->read_ahead) return failed(dos_err::access_denied, f->path, ERROR_ACCESS_DENIED);
    DWORD got = 0;
    const HANDLE file = f->file;
    const uint64_t at = f->position;
    if (uint16_t e = host_call(critical_err::read_fault, [&] {
            return io_.read(file, buffer, static_cast<DWORD>(wanted), at, got);
        })) {
        return failed(e, f->path, last_error_);
    }
    moved = static_cast<uint16_t>(got);
    f->position += got;
    return dos_ok();
}

DosResult WinDos::write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                        uint16_t& moved) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    if (!f->writable) return dos_error(dos_err::access_denied);
    notes_.partial_write = false;
    // A count of 0 moves nothing here; it never truncates the file.
    const auto wanted = static_cast<DWORD>(std::min<size_t>(count, UINT32_MAX - f->position));
    const uint64_t at = f->position;
    // The bytes the write replaces, to put back should only part of it land: in the
    // read-ahead, which still holds a record rewritten after its read (and keeps them until
    // the write is taken in, so they are copied only for a restore), or read from the file.
    int64_t kept = -1;
    std::optional<size_t> held;
    if (f->read_ahead) {
        held = f->read_ahead->hold(f->position, wanted);
        if (held) {
            kept = static_cast<int64_t>(*held);
        } else {
            if (replaced_.size() < wanted) replaced_.resize(wanted);
            DWORD got = 0;
            if (io_.read(f->file, replaced_.data(), wanted, at, got)) kept = got;
        }
    }

    DWORD done = 0;
    DWORD stopped_by = 0;
    int attempts = 0;
    while ((done = write_all(f->file, buffer, wanted, at, stopped_by)) == 0 && wanted > 0) {
        if (!windows_errors().is_device_error(stopped_by)) {
            return failed(windows_errors().dos_error(stopped_by), f->path, stopped_by);
        }
        if (!retry_after_device_error(stopped_by, critical_err::write_fault, attempts)) {
            return failed(dos_err::fail_on_int24, f->path, stopped_by);
        }
    }
    if (done < wanted) {
        // Part of it landed: the old bytes go back, and a file that grew is cut back.
        bool restored = kept >= 0;
        if (restored) {
            const DWORD old_bytes = std::min(done, static_cast<DWORD>(kept));
            if (held) {
                if (replaced_.size() < old_bytes) replaced_.resize(old_bytes);
                f->read_ahead->copy_held(f->position, replaced_.data(), old_bytes);
            }
            DWORD restore_error = 0;
            restored = write_all(f->file, replaced_.data(), old_bytes, at, restore_error) == old_bytes;
            if (restored && done > static_cast<DWORD>(kept)) {
                restored = cut_to(f->file, at + static_cast<uint64_t>(kept));
            }
        }
        const uint16_t error = windows_errors().dos_error(stopped_by);
        if (restored) return failed(error, f->path, stopped_by);
        // What landed stands: a short write, which may have left a record part old, part new.
        failed(error, f->path, stopped_by);
        notes_.partial_write = true;
    }
    if (f->read_ahead) f->read_ahead->written(f->position, buffer, done);
    if (done > 0) ++notes_.writes_landed;
    moved = static_cast<uint16_t>(done);
    f->position += done;
    return dos_ok();
}

DosResult WinDos::move_position(uint16_t handle, uint8_t method, int32_t offset,
                                uint32_t& position) {
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    int64_t file_size = 0;  // for a move from the end
    if (method == 2) {
        LARGE_INTEGER size{};
        const HANDLE file = f->file;
        if (uint16_t e = host_call(critical_err::general_failure,
                                   [&] { return GetFileSizeEx(file, &size) != 0; })) {
            return failed(e, f->path, last_error_);
        }
        file_size = size.QuadPart;
    } else if (method > 2) {
        return dos_error(dos_err::invalid_function);
    }
    const std::optional<uint32_t> target = moved_position(method, offset, f->position, file_size);
    if (!target) return dos_error(dos_err::negative_seek);
    f->position = *target;
    position = f->position;
    return dos_ok();
}

void WinDos::set_transfer_area(FindArea* area) {
    transfer_area_ = area != nullptr ? area : &default_area_;
}

DosResult WinDos::find_first(std::string_view name, uint16_t attribute) {
    std::vector<FoundEntry> found;
    auto lister = [&](const std::string& dir, std::string_view pattern) {
        found.clear();
        std::vector<std::string> paths;
        for (const std::string& entry_name : names_.matching_names(dir, pattern)) {
            std::string path = join_host_path(dir, entry_name);
            WIN32_FILE_ATTRIBUTE_DATA data{};
            if (!GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &data)) {
                continue;
            }
            FoundEntry e;
            e.name = entry_name;
            e.attribute = static_cast<uint8_t>(data.dwFileAttributes & dos_attribute_bits);
            if (!(e.attribute & dos_attr::directory)) {
                e.size = data.nFileSizeHigh != 0 ? UINT32_MAX : data.nFileSizeLow;
            }
            if (!search_admits(attribute, e.attribute)) continue;
            FILETIME local{};
            WORD date = 0;
            WORD time = 0;
            if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
                FileTimeToDosDateTime(&local, &date, &time)) {
                e.date = date;
                e.time = time;
            }
            found.push_back(std::move(e));
            paths.push_back(std::move(path));
        }
        return paths;
    };
    DosNameRules::Listing listing = names_.list(name, lister);
    return start_search(name, listing, std::move(found), transfer_area_, searches_, notes_);
}

DosResult WinDos::find_next() { return searches_.next(transfer_area_); }

CriticalErrorHandler* WinDos::critical_vector() { return critical_handler_; }

void WinDos::set_critical_vector(CriticalErrorHandler* handler) { critical_handler_ = handler; }

void WinDos::close_all_files() {
    // The platform itself holds no files open; the program's handles are its own to close.
}

bool WinDos::name_has_rivals(std::string_view name, char& drive) {
    return name_has_rivals_noted(names_, name, drive, notes_, &settled_);
}

std::string WinDos::host_error_text(long host_error) const {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(host_error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 ? narrow(std::wstring_view(text, n)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) return "Windows error " + std::to_string(host_error);
    return message;
}

std::string WinDos::shown_path(const std::string& host_path) const {
    std::string path = host_path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return host_text_to_utf8(path);
}

}  // namespace relevel
