#pragma once
// The display probe's questions put to the real machine: the BIOS equipment byte, the video
// BIOS, video memory and the ports of the monochrome adapter.
#include "platform/pc_hardware.h"

namespace relevel::dos {

class BiosHardware final : public PcHardware {
public:
    uint8_t equipment_byte() override;
    void display_combination(uint8_t& al, uint8_t& bl) override;
    void ega_information(uint8_t& bh, uint8_t& bl) override;
    void font_information(uint8_t& dl) override;
    void current_video_mode(uint8_t& al, uint8_t& ah) override;
    uint16_t read_video_word(uint16_t segment, uint16_t offset) override;
    void write_video_word(uint16_t segment, uint16_t offset, uint16_t value) override;
    uint8_t port_in(uint16_t port) override;
    void port_out(uint16_t port, uint8_t value) override;
};

}  // namespace relevel::dos
