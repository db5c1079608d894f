#pragma once
// Colour requests mapped for the display found by the display probe.
#include <cstdint>

#include "platform/pc_hardware.h"
#include "screen/screen.h"

namespace relevel {

struct DisplayInfo {
    uint16_t mode = 0;
    uint16_t columns = 0;
    uint16_t rows = 0;
    uint16_t adapter_kb = 0;
    uint16_t flags = 0;
};

namespace display_flag {
constexpr uint16_t colour_memory = 0x01;
constexpr uint16_t mono_memory = 0x02;
constexpr uint16_t ega_colour = 0x04;
constexpr uint16_t ega_mono = 0x08;
constexpr uint16_t vga_colour = 0x10;
constexpr uint16_t vga_mono = 0x20;
constexpr uint16_t hercules = 0x40;
constexpr uint16_t equipment_colour = 0x80;
}  // namespace display_flag

struct ColourPair {
    int foreground;
    int background;
    bool operator==(const ColourPair&) const = default;
};

// Probes the display hardware; leaves it as found except port 3BFh, which may keep 1.
DisplayInfo probe_display(PcHardware& hardware);

// The mapping for a display whose probe flag word is 0.
ColourPair monochrome_mapping(int foreground, int background);

// The mapping for every other display.
ColourPair colour_mapping(int foreground, int background);

// Probes the display afresh and sets the console colours to the mapped request.
void set_colour(Screen& screen, int16_t foreground, int16_t background);

}  // namespace relevel
