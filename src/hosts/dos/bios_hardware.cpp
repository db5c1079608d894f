#include "hosts/dos/bios_hardware.h"

#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

uint8_t BiosHardware::equipment_byte() { return peek_byte(0x0040, 0x0010); }

void BiosHardware::display_combination(uint8_t& al, uint8_t& bl) {
    Registers r;
    r.ax = 0x1A00;
    r.bx = bl;
    interrupt<0x10>(r);
    al = static_cast<uint8_t>(low(r.ax));
    bl = static_cast<uint8_t>(low(r.bx));
}

void BiosHardware::ega_information(uint8_t& bh, uint8_t& bl) {
    Registers r;
    r.ax = 0x1200;
    r.bx = static_cast<uint16_t>(bh << 8 | bl);
    interrupt<0x10>(r);
    bh = static_cast<uint8_t>(high(r.bx));
    bl = static_cast<uint8_t>(low(r.bx));
}

void BiosHardware::font_information(uint8_t& dl) {
    // The call also gives ES:BP and CX, which interrupt() keeps or drops.
    Registers r;
    r.ax = 0x1130;
    r.bx = 0x0000;
    r.dx = dl;
    interrupt<0x10>(r);
    dl = static_cast<uint8_t>(low(r.dx));
}

void BiosHardware::current_video_mode(uint8_t& al, uint8_t& ah) {
    Registers r;
    r.ax = 0x0F00;
    interrupt<0x10>(r);
    al = static_cast<uint8_t>(low(r.ax));
    ah = static_cast<uint8_t>(high(r.ax));
}

uint16_t BiosHardware::read_video_word(uint16_t segment, uint16_t offset) {
    return peek_word(segment, offset);
}

void BiosHardware::write_video_word(uint16_t segment, uint16_t offset, uint16_t value) {
    poke_word(segment, offset, value);
}

uint8_t BiosHardware::port_in(uint16_t port) { return dos::port_in(port); }

void BiosHardware::port_out(uint16_t port, uint8_t value) { dos::port_out(port, value); }

}  // namespace relevel::dos
