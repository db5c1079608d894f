#include "doshost/int21_dos.h"

#include "dos_runtime/dos_runtime.h"
#include "platform/run_ends.h"
#include "platform/run_time_error.h"

namespace relevel::dos {

namespace {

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
    if (major_ < 3) mode &= 0x07;
    Registers r;
    r.ax = static_cast<uint16_t>(0x3D00 | mode);
    r.dx = offset_of(name.data());
    before_service();
    interrupt<0x21>(r);
    const DosResult result = after_service(r.carry, r.ax);
    if (!result.failed) handle = r.ax;
    return result;
}

DosResult Int21Dos::close(uint16_t handle) {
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

DosResult Int21Dos::read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) {
    return transfer(0x3F, handle, offset_of(buffer), count, moved);
}

DosResult Int21Dos::write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                          uint16_t& moved) {
    return transfer(0x40, handle, offset_of(buffer), count, moved);
}

DosResult Int21Dos::move_position(uint16_t handle, uint8_t method, int32_t offset,
                                  uint32_t& position) {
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
    // The vector itself stays on the program's handler all run (it was hooked at start);
    // who gets the noted code is the handler installed last.
    return handler_;
}

void Int21Dos::set_critical_vector(CriticalErrorHandler* handler) {
    set_vector(0x24, code_address(dos_critical_stub));
    handler_ = handler;
}

}  // namespace relevel::dos
