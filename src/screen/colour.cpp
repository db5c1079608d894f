#include "screen/colour.h"

namespace relevel {

namespace {

constexpr uint16_t mono_segment = 0xB000;
constexpr uint16_t colour_segment = 0xB800;
constexpr uint16_t after_text_page = 0x0FA0;  // first word after an 80x25 text page
constexpr uint16_t hercules_test_offset = 0x7FFE;
constexpr uint16_t mono_status_port = 0x3BA;
constexpr uint16_t hercules_config_port = 0x3BF;
constexpr int status_polls = 256 * 64;

// True when the word at segment:offset reads back a test value; the word is put back.
bool test_word_holds(PcHardware& hw, uint16_t segment, uint16_t offset) {
    const uint16_t saved = hw.read_video_word(segment, offset);
    hw.write_video_word(segment, offset, 0x55AA);
    const bool holds = hw.read_video_word(segment, offset) == 0x55AA;
    hw.write_video_word(segment, offset, saved);
    return holds;
}

// True when bit 7 of the monochrome status port changes within the bounded polling.
bool mono_status_changes(PcHardware& hw) {
    const uint8_t reference = hw.port_in(mono_status_port) & 0x80;
    for (int i = 0; i < status_polls; ++i)
        if ((hw.port_in(mono_status_port) & 0x80) != reference) return true;
    return false;
}

// The BIOS's word on the adapter: the equipment list's initial video mode, then the VGA
// display combination.
uint16_t bios_flags(PcHardware& hw) {
    uint16_t flags = 0;
    if ((hw.equipment_byte() & 0x30) != 0x30) flags += display_flag::equipment_colour;
    uint8_t al = 0x00, bl = 0x00;
    hw.display_combination(al, bl);
    if (al == 0x1A && (bl == 7 || bl == 8)) flags += display_flag::vga_colour;
    return flags;
}

// The EGA information call: where an EGA or VGA BIOS answers it, its kind of display
// joins flags, and its memory and the rows of its font go to info.
void probe_ega(PcHardware& hw, uint16_t& flags, DisplayInfo& info) {
    using namespace display_flag;
    uint8_t bh = 0x00, bl = 0x10;
    hw.ega_information(bh, bl);
    if (bl == 0x10) return;  // no EGA BIOS
    if (bh != 0) {
        flags += (flags & vga_colour) ? vga_colour : ega_mono;  // 10h + 10h makes 20h
    } else if (!(flags & vga_colour)) {
        flags += ega_colour;
    }
    info.adapter_kb = static_cast<uint16_t>((bl + 1) * 64);
    uint8_t dl = 0;
    hw.font_information(dl);
    info.rows = static_cast<uint16_t>(dl + 1);
}

// Video memory that holds a test word at either text segment that no adapter found so
// far claims.
uint16_t memory_flags(PcHardware& hw, uint16_t flags) {
    using namespace display_flag;
    uint16_t found = 0;
    if (!(flags & (ega_mono | vga_mono)) && test_word_holds(hw, mono_segment, after_text_page))
        found += mono_memory;
    if (!(flags & (ega_colour | vga_colour)) &&
        test_word_holds(hw, colour_segment, after_text_page))
        found += colour_memory;
    return found;
}

// A Hercules card: a monochrome status port whose retrace bit moves, and memory past the
// first 32 KiB, switched on through the configuration port where it is not yet.
bool hercules_present(PcHardware& hw) {
    if (!mono_status_changes(hw)) return false;
    if (test_word_holds(hw, mono_segment, hercules_test_offset)) return true;
    hw.port_out(hercules_config_port, 1);
    return test_word_holds(hw, mono_segment, hercules_test_offset);
}

}  // namespace

DisplayInfo probe_display(PcHardware& hw) {
    using namespace display_flag;
    DisplayInfo info;
    uint16_t flags = bios_flags(hw);
    probe_ega(hw, flags, info);
    flags += memory_flags(hw, flags);
    uint8_t mode = 0, columns = 0;
    hw.current_video_mode(mode, columns);
    info.mode = mode;
    info.columns = columns;
    if (!(flags & (ega_mono | vga_mono)) && hercules_present(hw)) flags += hercules;
    if (info.rows == 0 && (info.mode < 4 || info.mode == 7)) info.rows = 25;
    info.flags = flags;
    return info;
}

ColourPair monochrome_mapping(int foreground, int background) {
    int fg = foreground < 8 ? 7 : foreground <= 15 ? 15 : 31;
    int bg = 0;
    if (background >= 7) {
        bg = 7;
        fg = 0;
    }
    return {fg, bg};
}

ColourPair colour_mapping(int foreground, int background) {
    int fg = foreground;
    if (foreground == 31) fg = 30;
    else if (foreground == 15) fg = 14;
    else if (foreground == 7) fg = 11;
    return {fg, background == 0 ? 1 : background};
}

void set_colour(Screen& screen, int16_t foreground, int16_t background) {
    const bool mono = probe_display(screen.hardware).flags == 0;
    const ColourPair pair =
        mono ? monochrome_mapping(foreground, background) : colour_mapping(foreground, background);
    screen.console.set_colours(pair.foreground, pair.background);
}

}  // namespace relevel
