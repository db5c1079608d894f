#include "hosts/dos/int21_dos.h"

#include "hosts/dos/runtime/dos_runtime.h"
#include "platform/run_ends.h"
#include "platform/run_time_error.h"

namespace relevel::dos {

namespace {

constexpr uint8_t access_bits = dos_mode::access_bits;
constexpr uint8_t read_write_access = dos_mode::access_read_write;
// The heap left beside the read-ahead, for the texts of the summary or of an error, and
// the largest read-ahead: whole sectors a 16-bit count can move.
constexpr uint32_t heap_kept = 4096;
constexpr uint16_t largest_read_ahead = 0xFE00;

int run_time_error_of(uint16_t critical_code) {
    switch (critical_code & 0xFF) {
        case critical_err::write_protect: return runtime_err::permission_denied;
        case critical_err::not_ready: return runtime_err::disk_not_ready;
        default: return runtime_err::disk_media;
    }
}

}  // namespace

Int21Dos::Int21Dos() {
    Registers r;
    r.ax = 0x3000;
    interrupt<0x21>(r);
    major_ = static_cast<uint8_t>(low(r.ax));
    minor_ = static_cast<uint8_t>(high(r.ax));
    // Before DOS 3.00 a critical-error handler cannot answer Fail; Ignore is the nearest.
    dos_critical_answer = major_ >= 3 ? critical_answer::fail : critical_answer::ignore;
}

void Int21Dos::before_service() {
    dos_critical_noted = 0;
    dos_critical_code = 0;
}

DosResult Int21Dos::after_service(bool carry, uint16_t ax) {
    if (dos_critical_noted) {
        const uint16_t code = dos_critical_code;
        dos_critical_noted = 0;
        if (handler_ != nullptr) {
            handler_->on_critical_error(code);
        } else {
            raise_run_time_error(run_time_error_of(code));
        }
    }
    return carry ? dos_error(ax) : dos_ok();
}

void Int21Dos::version(uint8_t& major, uint8_t& minor) {
    major = major_;
    minor = minor_;
}

DosResult Int21Dos::open(std::string_view name, uint8_t mode, uint16_t& handle) {
    if (major_ < 3) mode &= access_bits;
    Registers r;
    r.ax = static_cast<uint16_t>(0x3D00 | mode);
    r.dx = offset_of(name.data());
    before_service();
    interrupt<0x21>(r);
    const DosResult result = after_service(r.carry, r.ax);
    if (!result.failed) {
        handle = r.ax;
        if ((mode & access_bits) == read_write_access && ahead_handle_ == 0) {
            ahead_handle_ = handle;
            ahead_position_ = 0;
        }
    }
    return result;
}

DosResult Int21Dos::close(uint16_t handle) {
    if (handle == ahead_handle_) {
        ahead_.give_back();
        ahead_handle_ = 0;
    }
    Registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    before_service();
    interrupt<0x21>(r);
    return after_service(r.carry, r.ax);
}

DosResult Int21Dos::transfer(uint8_t service, uint16_t handle, uint16_t buffer, uint16_t count,
                             uint16_t& moved) {
    Registers r;
    r.ax = static_cast<uint16_t>(service << 8);
    r.bx = handle;
    r.cx = count;
    r.dx = buffer;
    before_service();
    interrupt<0x21>(r);
    const DosResult result = after_service(r.carry, r.ax);
    if (!result.failed) moved = r.ax;
    return result;
}

DosResult Int21Dos::read_at(uint16_t handle, uint32_t at, uint8_t* buffer, uint16_t count,
                            uint16_t& moved) {
    uint32_t reached = 0;
    const DosResult moved_to = seek(handle, 0, static_cast<int32_t>(at), reached);
    if (moved_to.failed) return moved_to;
    return transfer(0x3F, handle, offset_of(buffer), count, moved);
}

DosResult Int21Dos::read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) {
    if (handle != ahead_handle_) return transfer(0x3F, handle, offset_of(buffer), count, moved);
    // Taken at the first read past the header, once the record buffer has its length.
    if (ahead_position_ != 0) ahead_.take(heap_kept, largest_read_ahead);
    DosResult result = dos_ok();
    if (ahead_.taken() && count <= ahead_.capacity()) {
        if (!ahead_.serve(ahead_position_, buffer, count, moved)) {
            uint16_t got = 0;
            ahead_.forget();
            result = read_at(handle, ahead_position_, ahead_.storage(), ahead_.capacity(), got);
            if (result.failed) return result;
            ahead_.filled(ahead_position_, got);
            ahead_.serve(ahead_position_, buffer, count, moved);
        }
    } else {
        result = read_at(handle, ahead_position_, buffer, count, moved);
        if (result.failed) return result;
    }
    ahead_position_ += moved;
    return result;
}

// Where data and the file differ: offsets first to last, none when first > last.
struct Int21Dos::Span {
    uint16_t first = 0xFFFF;
    uint16_t last = 0;
    bool whole = true;  // DOS read back all the bytes asked for
    bool none() const { return whole && first > last; }
};

namespace {

constexpr uint16_t check_chunk = 512;  // bytes read back at a time, on the stack
constexpr uint16_t kept_room = 64;     // the replaced bytes kept to undo a write
constexpr uint16_t piece = 32;         // bytes compared at once before byte by byte

}  // namespace

// The n bytes of the file at offset base of the range, against data: span takes where they
// differ and keep (when given) the file's bytes of the span, up to kept_room of them.
void Int21Dos::note_differences(const uint8_t* file_bytes, const uint8_t* data, uint16_t base,
                                uint16_t n, Span& span, uint8_t* keep) {
    // A read back that matches, as nearly every one does, is settled by one comparison.
    if (keep == nullptr && __builtin_memcmp(file_bytes, data + base, n) == 0) return;
    for (uint16_t from = 0; from < n; from += piece) {
        const uint16_t length = n - from < piece ? n - from : piece;
        const uint16_t p0 = base + from;
        const bool keeping = keep != nullptr && span.first <= span.last &&
                             p0 - span.first < kept_room;
        if (!keeping && __builtin_memcmp(file_bytes + from, data + p0, length) == 0) continue;
        for (uint16_t i = 0; i < length; ++i) {
            const uint16_t p = p0 + i;
            const uint8_t byte = file_bytes[from + i];
            if (byte != data[p]) {
                if (p < span.first) span.first = p;
                span.last = p;
            }
            if (keep != nullptr && span.first <= p && p - span.first < kept_room)
                keep[p - span.first] = byte;
        }
    }
}

DosResult Int21Dos::write_at(uint16_t handle, uint32_t at, const uint8_t* data,
                             uint16_t count, uint16_t& moved) {
    uint32_t reached = 0;
    const DosResult moved_to = seek(handle, 0, static_cast<int32_t>(at), reached);
    if (moved_to.failed) return moved_to;
    return transfer(0x40, handle, offset_of(data), count, moved);
}

DosResult Int21Dos::compare_with_file(uint16_t handle, uint32_t at, const uint8_t* data,
                                      uint16_t count, Span& span, uint8_t* keep) {
    uint32_t reached = 0;
    DosResult result = seek(handle, 0, static_cast<int32_t>(at), reached);
    if (result.failed) return result;
    uint8_t chunk[check_chunk];
    for (uint16_t done = 0; done < count;) {
        const uint16_t want = count - done < check_chunk ? count - done : check_chunk;
        uint16_t got = 0;
        result = transfer(0x3F, handle, offset_of(chunk), want, got);
        if (result.failed) return result;
        note_differences(chunk, data, done, got, span, keep);
        if (got < want) {
            span.whole = false;
            break;
        }
        done += got;
    }
    return result;
}

DosResult Int21Dos::write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& moved) {
    // INT 21h AH=40h with no bytes would cut the file at the position: a write of nothing
    // writes nothing.
    if (count == 0) {
        moved = 0;
        return dos_ok();
    }
    if (handle != ahead_handle_) {
        uint32_t at = 0;
        const DosResult result = seek(handle, 1, 0, at);
        if (result.failed) return result;
        return checked_write(handle, at, buffer, count, moved, nullptr);
    }
    const uint32_t at = ahead_position_;
    const DosResult result =
        checked_write(handle, at, buffer, count, moved, ahead_.holding(at, count));
    // What landed goes into the read-ahead too; after a failure it holds nothing.
    if (result.failed) {
        ahead_.forget();
    } else {
        ahead_.written(at, buffer, moved);
        ahead_position_ = at + moved;
    }
    return result;
}

DosResult Int21Dos::checked_write(uint16_t handle, uint32_t at, const uint8_t* buffer,
                                  uint16_t count, uint16_t& moved, const uint8_t* held) {
    DosResult result = dos_ok();
    // The bytes the write replaces undo a write that will not land: read now, unless the
    // read-ahead holds them as DOS read them (they are looked at only then).
    Span before;
    uint8_t replaced[kept_room];
    if (held == nullptr) {
        result = compare_with_file(handle, at, buffer, count, before, replaced);
        if (result.failed) return result;
    }
    result = write_at(handle, at, buffer, count, moved);
    for (int attempt = 1; !result.failed && moved != 0; ++attempt) {
        // The read back leaves the position after the bytes written, as the write did.
        Span after;
        result = compare_with_file(handle, at, buffer, moved, after, nullptr);
        if (result.failed || after.none()) return result;
        if (attempt == 2) break;
        result = write_at(handle, at, buffer, count, moved);
    }
    if (result.failed) return result;
    if (moved == 0) return result;
    // Twice not landed: the replaced bytes go back, so that what the file holds is what it
    // held, where they are known.
    if (held != nullptr) note_differences(held, buffer, 0, count, before, replaced);
    const uint16_t span_length = before.last - before.first + 1;
    if (before.whole && before.first <= before.last && span_length <= kept_room) {
        uint16_t undone = 0;
        write_at(handle, at + before.first, replaced, span_length, undone);
    }
    return dos_error(dos_err::write_fault);
}

DosResult Int21Dos::move_position(uint16_t handle, uint8_t method, int32_t offset,
                                  uint32_t& position) {
    if (handle != ahead_handle_) return seek(handle, method, offset, position);
    // A move from the start only sets where the next read or write begins.
    if (method == 0) {
        ahead_position_ = static_cast<uint32_t>(offset);
        position = ahead_position_;
        return dos_ok();
    }
    if (method == 1) {
        uint32_t reached = 0;
        const DosResult moved_to = seek(handle, 0, static_cast<int32_t>(ahead_position_), reached);
        if (moved_to.failed) return moved_to;
    }
    const DosResult result = seek(handle, method, offset, position);
    if (!result.failed) ahead_position_ = position;
    return result;
}

DosResult Int21Dos::seek(uint16_t handle, uint8_t method, int32_t offset, uint32_t& position) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4200 | method);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    before_service();
    interrupt<0x21>(r);
    const DosResult result = after_service(r.carry, r.ax);
    if (!result.failed) position = uint32_t{r.dx} << 16 | r.ax;
    return result;
}

void Int21Dos::set_transfer_area(FindArea* area) {
    Registers r;
    r.ax = 0x1A00;
    r.dx = offset_of(area->bytes);
    interrupt<0x21>(r);
}

DosResult Int21Dos::find_first(std::string_view name, uint16_t attribute) {
    Registers r;
    r.ax = 0x4E00;
    r.cx = attribute;
    r.dx = offset_of(name.data());
    before_service();
    interrupt<0x21>(r);
    return after_service(r.carry, r.ax);
}

DosResult Int21Dos::find_next() {
    Registers r;
    r.ax = 0x4F00;
    before_service();
    interrupt<0x21>(r);
    return after_service(r.carry, r.ax);
}

CriticalErrorHandler* Int21Dos::critical_vector() {
    // The vector itself stays on the program's handler all run (hook_vectors sets it
    // before the host is made, and puts it back after): who gets the noted code is the
    // handler installed last. So installing one is no DOS call, though the file layer
    // installs its own around every transfer.
    return handler_;
}

void Int21Dos::set_critical_vector(CriticalErrorHandler* handler) { handler_ = handler; }

}  // namespace relevel::dos
