#pragma once
// The PC display hardware as a hosted build presents it to the display probe: a VGA
// colour adapter, or nothing answering for monochrome. The answers: docs/consoles.md.
#include <cstdint>

#include "platform/pc_hardware.h"

namespace relevel {

class EmulatedPc final : public PcHardware {
public:
    explicit EmulatedPc(bool monochrome) : monochrome_(monochrome) {}

    uint8_t equipment_byte() override;
    void display_combination(uint8_t& al, uint8_t& bl) override;
    void ega_information(uint8_t& bh, uint8_t& bl) override;
    void font_information(uint8_t& dl) override;
    void current_video_mode(uint8_t& al, uint8_t& ah) override;
    uint16_t read_video_word(uint16_t segment, uint16_t offset) override;
    void write_video_word(uint16_t segment, uint16_t offset, uint16_t value) override;
    uint8_t port_in(uint16_t port) override;
    void port_out(uint16_t port, uint8_t value) override;

private:
    bool holds(uint16_t segment, uint16_t offset) const;

    bool monochrome_;
    uint16_t test_word_ = 0x0720;  // the word at B800:0FA0
    uint8_t status_ = 0x7F;        // the last read of port 3BAh
};

// True when the environment asks for no colour: NO_COLOR set to a non-empty value (the no-color.org convention) or TERM
// "dumb". Pass the values of getenv (null when unset).
bool monochrome_requested(const char* no_color, const char* term);

}  // namespace relevel
