#include "hosts/windows/win_dos.h"

#include <algorithm>
#include <memory>

#include "charset/cp437.h"
#include "hosts/windows/wide_text.h"
#include "hosts/windows/win_errors.h"

namespace relevel {

namespace {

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
        case dos_mode::sharing_deny_all: return 0;
        case dos_mode::sharing_deny_write: return FILE_SHARE_READ;
        case dos_mode::sharing_deny_read: return FILE_SHARE_WRITE;
        case dos_mode::sharing_deny_none: return FILE_SHARE_READ | FILE_SHARE_WRITE;
        case dos_mode::sharing_compatibility:
        default: return writable ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}

// The file operations over Windows handles, with the transfers and the flush through io.
class WinFiles final : public HostFiles {
public:
    explicit WinFiles(WinIo io) : io_(std::move(io)) {}

    long entry(const std::string& path, Entry& entry) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(api_path(path).c_str(), GetFileExInfoStandard, &data)) {
            return static_cast<long>(GetLastError());
        }
        entry.attribute = static_cast<uint8_t>(data.dwFileAttributes & dos_attribute_bits);
        entry.plain_file = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        entry.size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
        FILETIME local{};
        WORD date = 0;
        WORD time = 0;
        if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
            FileTimeToDosDateTime(&local, &date, &time)) {
            entry.date = date;
            entry.time = time;
        }
        return 0;
    }

    long open(const std::string& path, uint8_t access, uint8_t sharing, File& file) override {
        const DWORD desired = access == dos_mode::access_read    ? GENERIC_READ
                              : access == dos_mode::access_write ? GENERIC_WRITE
                                                                 : GENERIC_READ | GENERIC_WRITE;
        const HANDLE h = CreateFileW(api_path(path).c_str(), desired,
                                     share_mode(sharing, access != dos_mode::access_read), nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return static_cast<long>(GetLastError());
        file = reinterpret_cast<File>(h);
        return 0;
    }

    long status(File file, Status& status) override {
        // Devices (CON, a COM port) are no files to DOS's handle services.
        status.plain_file = GetFileType(handle(file)) == FILE_TYPE_DISK;
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle(file), &info)) {
            status.links = info.nNumberOfLinks;
            status.size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
        }
        return 0;
    }

    // The share mode of the open keeps other writers out; an exclusive byte-range lock over
    // the whole file keeps out the programs that share the file but lock what they use (a
    // DOS program's record locks, as an emulator passes them on). It fails on a file
    // another program holds such a lock on, and holds until the close.
    long lock(File file, bool& held_elsewhere) override {
        OVERLAPPED whole = at_offset(0);
        held_elsewhere = false;
        if (LockFileEx(handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                       MAXDWORD, MAXDWORD, &whole)) {
            return 0;
        }
        const DWORD e = GetLastError();
        held_elsewhere = e == ERROR_LOCK_VIOLATION;
        return static_cast<long>(e);
    }

    long read_at(File file, uint64_t offset, uint8_t* out, std::size_t count,
                 std::size_t& moved) override {
        DWORD got = 0;
        if (!io_.read(handle(file), out, static_cast<DWORD>(count), offset, got)) {
            return static_cast<long>(GetLastError());
        }
        moved = got;
        return 0;
    }

    long write_at(File file, uint64_t offset, const uint8_t* data, std::size_t count,
                  std::size_t& moved) override {
        DWORD landed = 0;
        const bool ok = io_.write(handle(file), data, static_cast<DWORD>(count), offset, landed);
        moved = landed;
        if (ok && landed > 0) return 0;
        return ok ? ERROR_DISK_FULL : static_cast<long>(GetLastError());
    }

    bool allocates() const override { return false; }
    Allocation allocate(File, uint64_t, uint64_t, long&) override {
        return Allocation::not_allocated;
    }
    bool has_holes(File, uint64_t) override { return true; }
    uint64_t allocated_end(File, uint64_t offset) override { return offset; }
    uint64_t data_start(File, uint64_t offset) override { return offset; }
    // The cache manager's lazy writer already writes dirty pages out behind the program;
    // Windows has no call that starts the write-out of a range of a file written with
    // WriteFile without waiting for it (FlushViewOfFile does so only for a mapped view).
    void start_write_back(File, uint64_t, uint64_t) override {}

    long truncate(File file, uint64_t size) override {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        if (SetFilePointerEx(handle(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(handle(file))) {
            return 0;
        }
        return static_cast<long>(GetLastError());
    }

    long size(File file, uint64_t& size) override {
        LARGE_INTEGER n{};
        if (!GetFileSizeEx(handle(file), &n)) return static_cast<long>(GetLastError());
        size = static_cast<uint64_t>(n.QuadPart);
        return 0;
    }

    bool is_at(File file, const std::string& path) override {
        BY_HANDLE_FILE_INFORMATION open_file{};
        if (!GetFileInformationByHandle(handle(file), &open_file)) return true;
        const HANDLE h = CreateFileW(api_path(path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;  // gone from the path
        BY_HANDLE_FILE_INFORMATION at_path{};
        const bool got = GetFileInformationByHandle(h, &at_path) != 0;
        CloseHandle(h);
        return !got || (open_file.dwVolumeSerialNumber == at_path.dwVolumeSerialNumber &&
                        open_file.nFileIndexHigh == at_path.nFileIndexHigh &&
                        open_file.nFileIndexLow == at_path.nFileIndexLow);
    }

    long flush(File file) override {
        if (io_.flush(handle(file))) return 0;
        const DWORD e = GetLastError();
        // A file that cannot be flushed has nothing to flush.
        return e == ERROR_INVALID_FUNCTION ? 0 : static_cast<long>(e);
    }

    // The lock of a write open is given back first: Windows frees the locks of a closed
    // handle only in its own time.
    void close(File file) override {
        OVERLAPPED whole = at_offset(0);
        UnlockFileEx(handle(file), 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(handle(file));
    }

    ReadAhead::Clock clock() const override { return io_.monotonic_ms; }

    const DosErrorTable& errors() const override { return windows_errors(); }

    std::string error_text(long error) const override { return windows_error_text(error); }

    long refusal_error(Refusal) const override { return ERROR_ACCESS_DENIED; }

    // The path with backslashes, control characters as their glyphs.
    std::string shown_path(const std::string& path) const override {
        std::string shown = path;
        std::replace(shown.begin(), shown.end(), '/', '\\');
        return host_text_to_utf8(shown);
    }

private:
    static HANDLE handle(File file) { return reinterpret_cast<HANDLE>(file); }

    WinIo io_;
};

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

WinDos::WinDos(WinDosNames names, WinIo io)
    : DosCore(std::move(names), std::make_unique<WinFiles>(std::move(io))) {}

}  // namespace relevel
