// KEYSTUFF KEYS: puts KEYS into the BIOS keyboard buffer (INT 16h AH=05h), as if typed,
// for the program started after it; '~' stands for Enter and '^' before a letter for
// that letter's control key (^C: Ctrl-C). The buffer holds 15 keys.
#include "hosts/dos/runtime/dos_runtime.h"

using namespace relevel::dos;

extern "C" int dos_main() {
    const uint8_t length = peek_byte(dos_psp_segment, 0x80);
    uint16_t i = 0;
    while (i < length && peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + i)) == ' ') ++i;
    for (; i < length; ++i) {
        const uint8_t ch = peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + i));
        if (ch == '\r') break;
        uint16_t key = ch;
        if (ch == '~') {
            key = 0x1C0D;
        } else if (ch == '^' && i + 1 < length) {
            key = peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + ++i)) & 0x1F;
        }
        Registers r;
        r.ax = 0x0500;
        r.cx = key;
        interrupt<0x16>(r);
        if (low(r.ax) != 0) return 1;  // the buffer is full
    }
    return 0;
}
