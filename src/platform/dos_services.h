#pragma once
// The DOS services (INT 21h) that the file layer and the DOS queries call, with DOS's own
// results: a carry-style failure flag and a DOS error code, or the service's result.
#include <cstdint>
#include <string_view>

namespace relevel {

// Outcome of one DOS service: failed is the carry flag, error the DOS error code when set.
struct DosResult {
    bool failed = false;
    uint16_t error = 0;
};

inline DosResult dos_ok() { return {}; }
inline DosResult dos_error(uint16_t code) { return {true, code}; }

// DOS error codes used by the program and its hosts.
namespace dos_err {
constexpr uint16_t invalid_function = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
constexpr uint16_t insufficient_memory = 8;
constexpr uint16_t invalid_access_code = 12;
constexpr uint16_t no_more_files = 18;
constexpr uint16_t sharing_violation = 32;
constexpr uint16_t write_fault = 29;
constexpr uint16_t lock_violation = 33;
constexpr uint16_t disk_full = 39;
constexpr uint16_t fail_on_int24 = 83;
constexpr uint16_t negative_seek = 131;  // a move whose result lies outside 0..4 GiB-1
}  // namespace dos_err

// The parts of a DOS open mode byte (3Dh): the access in bits 0-2, the sharing mode in bits
// 4-6, and the two whole modes the program opens its files with.
namespace dos_mode {
constexpr uint8_t access_bits = 0x07;
constexpr uint8_t sharing_bits = 0x70;
constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_read_write = 2;
constexpr uint8_t sharing_compatibility = 0x00;
constexpr uint8_t sharing_deny_all = 0x10;
constexpr uint8_t sharing_deny_write = 0x20;
constexpr uint8_t sharing_deny_read = 0x30;
constexpr uint8_t sharing_deny_none = 0x40;
// Read and write, compatibility sharing: the only mode a DOS before 3.00 knows (2).
constexpr uint8_t read_write_compatible = access_read_write | sharing_compatibility;
// Read only, other programs free to read and write (40h).
constexpr uint8_t read_shared = access_read | sharing_deny_none;
}  // namespace dos_mode

// DOS critical-error codes (the low byte of DI handed to the INT 24h handler).
namespace critical_err {
constexpr uint16_t write_protect = 0x00;
constexpr uint16_t not_ready = 0x02;
constexpr uint16_t write_fault = 0x0A;
constexpr uint16_t read_fault = 0x0B;
constexpr uint16_t general_failure = 0x0C;
}  // namespace critical_err

// Answers of an INT 24h handler in AL.
namespace critical_answer {
constexpr uint8_t ignore = 0;
constexpr uint8_t retry = 1;
constexpr uint8_t abort = 2;
constexpr uint8_t fail = 3;
}  // namespace critical_answer

// What interrupt 24h points at: called by DOS on a device-level error during a service.
class CriticalErrorHandler {
public:
    virtual ~CriticalErrorHandler() = default;
    // di holds the critical-error code in its low byte; returns the answer (critical_answer).
    virtual uint8_t on_critical_error(uint16_t di) = 0;
};

// The DOS find record that becomes the disk transfer area during a search.
struct FindArea {
    uint8_t bytes[43] = {};
};

class DosServices {
public:
    virtual ~DosServices() = default;
    // 30h: the DOS version; major and minor (3.30 gives 3 and 30).
    virtual void version(uint8_t& major, uint8_t& minor) = 0;
    // 3Dh: opens an existing file; name ends in a NUL byte; mode is the DOS open mode byte.
    virtual DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) = 0;
    // 3Eh: closes a handle.
    virtual DosResult close(uint16_t handle) = 0;
    // 3Fh: reads up to count bytes at the handle's position; moved gets 0..count (short at end).
    virtual DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) = 0;
    // 40h: writes count bytes at the handle's position; moved gets the bytes written.
    virtual DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                            uint16_t& moved) = 0;
    // 42h: moves the position to offset taken as unsigned (method 0), or by offset from the
    // current position (1) or the end (2); position gets the new position from the start.
    // Fails with 131 when the new position lies outside 0..4 GiB-1.
    virtual DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                                    uint32_t& position) = 0;
    // The size of the open file now, the handle's position left where it was; fails with
    // 131 when no 32-bit DOS position holds it. A host answers it in one call where it can;
    // this one is DOS's own: moves to the end and back (42h).
    virtual DosResult file_size(uint16_t handle, uint32_t& size) {
        uint32_t current = 0;
        uint32_t ignored = 0;
        DosResult r = move_position(handle, 1, 0, current);
        if (!r.failed) r = move_position(handle, 2, 0, size);
        if (!r.failed) r = move_position(handle, 0, static_cast<int32_t>(current), ignored);
        return r;
    }
    // 1Ah: makes area the disk transfer area for later searches.
    virtual void set_transfer_area(FindArea* area) = 0;
    // 4Eh: starts a search for name (NUL-terminated, may hold wildcards) with the attribute;
    // fails (18, 2 or 3) when nothing matches.
    virtual DosResult find_first(std::string_view name, uint16_t attribute) = 0;
    // 4Fh: the next match of the search in the transfer area; fails (18) when there is none.
    virtual DosResult find_next() = 0;
    // 35h for interrupt 24h: the handler in force; nullptr stands for the platform's own.
    virtual CriticalErrorHandler* critical_vector() = 0;
    // 25h for interrupt 24h: installs handler (nullptr puts back the platform's own).
    virtual void set_critical_vector(CriticalErrorHandler* handler) = 0;
    // Closes every file that the platform's own file services hold open.
    virtual void close_all_files() = 0;
    // The host's query: true when name (NUL-terminated) could mean more than one file, and
    // drive then gets the letter whose drive setting settles it, or 0; never fails.
    virtual bool name_has_rivals(std::string_view name, char& drive) = 0;
    // The host's query: true when the file name (NUL-terminated) leads to has other names
    // too (hard links), which share every change made to it; never fails.
    virtual bool file_has_other_names(std::string_view name) = 0;
    // The host's query: the drive letter of name (NUL-terminated) when no folder stands for
    // that drive (not the current folder's, and no setting of the host's maps it), so that
    // a name on it is never resolved; 0 otherwise. Never fails.
    virtual char unmapped_drive(std::string_view name) = 0;
    // The host's query: true when a setting of the host's (RELEVEL_DRIVE_<letter>) maps
    // drive (an upper-case letter) to a folder, rather than the folder being guessed; never
    // fails.
    virtual bool drive_is_set(char drive) = 0;
    // The host's guarantee: true when no other program can change the length of a file
    // this program holds open for reading and writing, so that a record just read whole
    // is still there to be written back; never fails. DOS keeps other writers out of a
    // file opened in compatibility mode; the hosted services make no such promise.
    virtual bool open_file_length_held() { return false; }
};

}  // namespace relevel
