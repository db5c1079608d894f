#include "hosted_console/emulated_pc.h"

#include <cstring>

namespace relevel {

namespace {

constexpr uint16_t colour_segment = 0xB800;
constexpr uint16_t test_offset = 0x0FA0;
constexpr uint16_t open_bus = 0xFFFF;  // what reading absent memory gives
constexpr uint16_t mono_status_port = 0x3BA;

}  // namespace

uint8_t EmulatedPc::equipment_byte() { return monochrome_ ? 0x30 : 0x20; }

void EmulatedPc::display_combination(uint8_t& al, uint8_t& bl) {
    if (monochrome_) {
        al = 0x00;  // not supported: AL is not 1Ah
        return;
    }
    al = 0x1A;
    bl = 8;  // VGA with an analogue colour display
}

void EmulatedPc::ega_information(uint8_t& bh, uint8_t& bl) {
    if (monochrome_) return;  // BL stays 10h: no EGA-class adapter
    bh = 0;
    bl = 3;
}

void EmulatedPc::font_information(uint8_t& dl) {
    if (!monochrome_) dl = 24;
}

void EmulatedPc::current_video_mode(uint8_t& al, uint8_t& ah) {
    al = monochrome_ ? 7 : 3;
    ah = 80;
}

bool EmulatedPc::holds(uint16_t segment, uint16_t offset) const {
    return !monochrome_ && segment == colour_segment && offset == test_offset;
}

uint16_t EmulatedPc::read_video_word(uint16_t segment, uint16_t offset) {
    return holds(segment, offset) ? test_word_ : open_bus;
}

void EmulatedPc::write_video_word(uint16_t segment, uint16_t offset, uint16_t value) {
    if (holds(segment, offset)) test_word_ = value;
}

uint8_t EmulatedPc::port_in(uint16_t port) {
    if (port != mono_status_port) return 0xFF;
    // Bit 7 of the status port turns on every read, as a display's retrace would, so the
    // probe's poll ends at its first read; no monochrome memory answers the test that
    // follows, so the probe decides as it would on a static port.
    status_ ^= 0x80;
    return status_;
}

void EmulatedPc::port_out(uint16_t, uint8_t) {}

bool monochrome_requested(const char* no_color, const char* term) {
    return (no_color != nullptr && no_color[0] != '\0') || (term != nullptr && std::strcmp(term, "dumb") == 0);
}

}  // namespace relevel
