// SCRDUMP FILE LEVEL: writes the text screen as the tests compare it: the 4000 bytes of
// the 80x25 cells (character, attribute) from video memory, then the cursor's row and
// column (0-based, from INT 10h AH=03h), the video mode, the interrupt vectors 00h, 1Bh,
// 23h and 24h (four bytes each, offset then segment), the rows of the text mode less one
// as the BIOS keeps them (0040:0084), the words waiting in the BIOS keyboard buffer, the
// cells of the rows below row 25 that are not blank (at most 255), and
// LEVEL, the errorlevel of the program before, as the batch file found it (text). Built as
// the DOS program is.
#include "hosts/dos/runtime/dos_runtime.h"

using namespace relevel::dos;

namespace {

// The command tail of the PSP, as a NUL-terminated text of the data segment.
char tail[128];

void write_all(uint16_t handle, const void* data, uint16_t count) {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(data);
    interrupt<0x21>(r);
}

}  // namespace

extern "C" int dos_main() {
    const uint8_t length = peek_byte(dos_psp_segment, 0x80);
    for (uint8_t i = 0; i < length && i < sizeof tail - 1; ++i)
        tail[i] = static_cast<char>(peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + i)));
    char* name = tail;
    while (*name == ' ') ++name;
    char* level = name;
    while (*level != 0 && *level != ' ') ++level;
    if (*level == ' ') *level++ = 0;
    uint16_t level_length = 0;
    while (level[level_length] != 0 && level[level_length] != '\r') ++level_length;

    Registers r;
    r.ax = 0x0F00;
    interrupt<0x10>(r);
    const uint8_t mode = static_cast<uint8_t>(low(r.ax));
    const uint16_t segment = mode == 7 ? 0xB000 : 0xB800;
    static uint16_t cells[2000];
    for (uint16_t i = 0; i < 2000; ++i) cells[i] = peek_word(segment, static_cast<uint16_t>(i * 2));
    r = {};
    r.ax = 0x0300;
    r.bx = 0x0000;
    interrupt<0x10>(r);
    const uint8_t trailer[3] = {static_cast<uint8_t>(high(r.dx)), static_cast<uint8_t>(low(r.dx)), mode};

    r = {};
    r.ax = 0x3C00;
    r.cx = 0;
    r.dx = offset_of(name);
    interrupt<0x21>(r);
    if (r.carry) return 1;
    const uint16_t handle = r.ax;
    write_all(handle, cells, sizeof cells);
    write_all(handle, trailer, sizeof trailer);
    static const uint8_t vectors[] = {0x00, 0x1B, 0x23, 0x24};
    for (uint8_t v : vectors) {
        const uint32_t address = get_vector(v);
        write_all(handle, &address, sizeof address);
    }
    const uint16_t head = peek_word(0x0040, 0x001A);
    const uint16_t tail_at = peek_word(0x0040, 0x001C);
    const uint16_t size = static_cast<uint16_t>(peek_word(0x0040, 0x0082) - peek_word(0x0040, 0x0080));
    const uint8_t last_row = peek_byte(0x0040, 0x0084);
    uint8_t below = 0;
    if (mode != 7 && last_row >= 25 && last_row < 60) {
        for (uint16_t i = 2000; i < (last_row + 1) * 80 && below < 255; ++i)
            if (static_cast<uint8_t>(peek_word(segment, static_cast<uint16_t>(i * 2))) != ' ') ++below;
    }
    const uint8_t bios[3] = {last_row, static_cast<uint8_t>((tail_at - head + size) % size / 2),
                             below};
    write_all(handle, bios, sizeof bios);
    write_all(handle, level, level_length);
    r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    interrupt<0x21>(r);
    return 0;
}
