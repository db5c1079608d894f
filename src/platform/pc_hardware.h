#pragma once
// The PC BIOS and display hardware that the display probe asks.
#include <cstdint>

namespace relevel {

class PcHardware {
public:
    virtual ~PcHardware() = default;
    // The BIOS equipment byte at 0040:0010.
    virtual uint8_t equipment_byte() = 0;
    // INT 10h AX=1A00h, read display combination: AL (1Ah when supported), BL (active display code).
    virtual void display_combination(uint8_t& al, uint8_t& bl) = 0;
    // INT 10h AH=12h BL=10h, EGA information: BL stays 10h when no EGA-class adapter answers,
    // otherwise the memory code 0-3; BH 0 for a colour mode, otherwise monochrome.
    virtual void ega_information(uint8_t& bh, uint8_t& bl) = 0;
    // INT 10h AX=1130h, font information: DL (character rows minus 1).
    virtual void font_information(uint8_t& dl) = 0;
    // INT 10h AH=0Fh, current video mode: AL (mode), AH (columns).
    virtual void current_video_mode(uint8_t& al, uint8_t& ah) = 0;
    // Reads the video memory word at segment:offset.
    virtual uint16_t read_video_word(uint16_t segment, uint16_t offset) = 0;
    // Writes the video memory word at segment:offset.
    virtual void write_video_word(uint16_t segment, uint16_t offset, uint16_t value) = 0;
    // Reads an I/O port.
    virtual uint8_t port_in(uint16_t port) = 0;
    // Writes an I/O port.
    virtual void port_out(uint16_t port, uint8_t value) = 0;
};

}  // namespace relevel
