#pragma once
// Wraps any DosServices and makes chosen service calls fail: the k-th call (of every
// kind, or of one kind) fails with a DOS error, or meets a simulated critical error:
// the INT 24h handler in force is called with the code, and then the call either fails
// with 83 or goes on to the wrapped service and succeeds. With the platform's own
// handler in force (none installed), the call fails with 83 as on the host, or, when
// platform_raises is set, becomes the platform's run-time error: 70 for a
// write-protected disk, 71 for a drive not ready, else 72.
#include <cstdint>
#include <string_view>

#include "platform/dos_services.h"
#include "platform/run_time_error.h"

namespace relevel::fakes {

// The calls that can be made to fail; version, transfer area, vectors, close_all_files
// and the host's queries are passed through and not counted.
enum class DosCallKind { any, open, close, read, write, move, find };

struct DosFault {
    DosCallKind kind = DosCallKind::any;
    int k = 0;                 // 1-based number of the call (of that kind) that fails; 0: none
    bool every_later = false;  // also fail every later call of that kind
    uint16_t error = dos_err::access_denied;  // the DOS error of a plain failure
    bool critical = false;                    // a critical error instead of a plain failure
    uint16_t critical_code = critical_err::not_ready;
    bool critical_then_success = false;       // after the handler, the call succeeds
    bool platform_raises = false;             // no handler installed: a run-time error
};

inline DosFault fail_call(DosCallKind kind, int k, uint16_t error) {
    DosFault f;
    f.kind = kind;
    f.k = k;
    f.error = error;
    return f;
}
inline DosFault critical_call(DosCallKind kind, int k, uint16_t code, bool then_success = false) {
    DosFault f;
    f.kind = kind;
    f.k = k;
    f.critical = true;
    f.critical_code = code;
    f.critical_then_success = then_success;
    return f;
}

class FaultyDos final : public DosServices {
public:
    FaultyDos(DosServices& wrapped, DosFault plan) : inner(wrapped), fault(plan) {}

    void version(uint8_t& major, uint8_t& minor) override { inner.version(major, minor); }
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override {
        return guarded(DosCallKind::open, [&] { return inner.open(name, mode, handle); });
    }
    DosResult close(uint16_t handle) override {
        return guarded(DosCallKind::close, [&] { return inner.close(handle); });
    }
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override {
        return guarded(DosCallKind::read, [&] { return inner.read(handle, buffer, count, moved); });
    }
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override {
        return guarded(DosCallKind::write,
                       [&] { return inner.write(handle, buffer, count, moved); });
    }
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override {
        return guarded(DosCallKind::move,
                       [&] { return inner.move_position(handle, method, offset, position); });
    }
    void set_transfer_area(FindArea* area) override { inner.set_transfer_area(area); }
    DosResult find_first(std::string_view name, uint16_t attribute) override {
        return guarded(DosCallKind::find, [&] { return inner.find_first(name, attribute); });
    }
    DosResult find_next() override {
        return guarded(DosCallKind::find, [&] { return inner.find_next(); });
    }
    CriticalErrorHandler* critical_vector() override { return inner.critical_vector(); }
    void set_critical_vector(CriticalErrorHandler* handler) override {
        inner.set_critical_vector(handler);
    }
    void close_all_files() override { inner.close_all_files(); }
    bool name_has_rivals(std::string_view name, char& drive) override {
        return inner.name_has_rivals(name, drive);
    }
    bool file_has_other_names(std::string_view name) override {
        return inner.file_has_other_names(name);
    }
    bool drive_is_set(char drive) override { return inner.drive_is_set(drive); }
    char unmapped_drive(std::string_view name) override { return inner.unmapped_drive(name); }

    DosServices& inner;
    DosFault fault;
    int calls = 0;           // calls counted against the plan's kind
    int faults_made = 0;
    uint8_t last_answer = 0xFF;  // the handler's answer to the last critical error

    static int platform_error_for(uint16_t critical_code) {
        switch (critical_code & 0xFF) {
            case critical_err::write_protect: return runtime_err::permission_denied;
            case critical_err::not_ready: return runtime_err::disk_not_ready;
            default: return runtime_err::disk_media;
        }
    }

private:
    template <typename Call>
    DosResult guarded(DosCallKind kind, Call call) {
        if (fault.kind != DosCallKind::any && fault.kind != kind) return call();
        ++calls;
        bool hit = fault.k > 0 && (calls == fault.k || (fault.every_later && calls > fault.k));
        if (!hit) return call();
        ++faults_made;
        if (!fault.critical) return dos_error(fault.error);
        CriticalErrorHandler* handler = inner.critical_vector();
        if (!handler) {
            if (fault.platform_raises) throw RunTimeError{platform_error_for(fault.critical_code)};
            return dos_error(dos_err::fail_on_int24);
        }
        last_answer = handler->on_critical_error(fault.critical_code);
        if (fault.critical_then_success) return call();
        return dos_error(dos_err::fail_on_int24);
    }
};

}  // namespace relevel::fakes
