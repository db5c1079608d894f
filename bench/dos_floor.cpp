// DOSFLOOR FILE OLD NEW: the floor of the DOS program's pass, built as the DOS program is
// and run in the same DOSBox: the least the rename needs through DOS. It reads the user
// file in reads of 32 KiB (whole records) and, for each active record with a name that
// carries the old level, writes the 11 bytes of the new level field over it (a seek and a
// write), then closes the file. Errorlevel 0, or 1 when a DOS call failed or the file is
// no user file.
#include "hosts/dos/runtime/dos_runtime.h"

using namespace relevel::dos;

extern "C" char __heap_start[];  // the reads go to the heap, which nothing else uses here

namespace {

constexpr uint16_t record_length_offset = 12;
constexpr uint16_t user_name_offset = 4;
constexpr uint16_t level_offset = 124;
constexpr uint16_t level_width = 10;
constexpr uint16_t level_field_length = level_width + 1;
constexpr uint16_t shortest_record = level_offset + level_field_length;
constexpr uint16_t largest_read = 32768;

char tail[128];  // the command tail of the PSP, NUL-terminated

// The next word of the tail from *at, NUL-terminated in place.
char* next_word(char*& at) {
    while (*at == ' ') ++at;
    char* word = at;
    while (*at != 0 && *at != ' ' && *at != '\r') ++at;
    if (*at != 0) *at++ = 0;
    return word;
}

// A counted field: the length byte, the text, spaces after it.
void counted_field(uint8_t* field, const char* text) {
    uint16_t n = 0;
    while (text[n] != 0 && n < level_width) {
        field[1 + n] = static_cast<uint8_t>(text[n]);
        ++n;
    }
    field[0] = static_cast<uint8_t>(n);
    for (uint16_t i = n; i < level_width; ++i) field[1 + i] = ' ';
}

bool seek(uint16_t handle, uint32_t at) {
    Registers r;
    r.ax = 0x4200;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(at >> 16);
    r.dx = static_cast<uint16_t>(at);
    interrupt<0x21>(r);
    return !r.carry;
}

// The bytes read, or -1.
int32_t read(uint16_t handle, uint8_t* to, uint16_t count) {
    Registers r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(to);
    interrupt<0x21>(r);
    return r.carry ? -1 : r.ax;
}

bool write(uint16_t handle, const uint8_t* from, uint16_t count) {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(from);
    interrupt<0x21>(r);
    return !r.carry && r.ax == count;
}

bool carries(const uint8_t* record, const uint8_t* from) {
    if (record[0] | record[1] | record[2] | record[3]) return false;  // not active
    if (record[user_name_offset] == 0 || record[level_offset] != from[0]) return false;
    for (uint16_t i = 1; i <= from[0]; ++i)
        if (record[level_offset + i] != from[i]) return false;
    return true;
}

// The pass over the open file; false when a DOS call failed.
bool convert(uint16_t handle, const uint8_t* from, const uint8_t* to) {
    uint8_t* block = reinterpret_cast<uint8_t*>(__heap_start);
    if (read(handle, block, 16) != 16) return false;
    const uint16_t r = static_cast<uint16_t>(block[record_length_offset] | block[record_length_offset + 1] << 8);
    if (r < shortest_record || r > 32767) return false;
    const uint16_t per_read = static_cast<uint16_t>(largest_read / r * r);
    uint32_t at = r;
    if (!seek(handle, at)) return false;
    for (;;) {
        const int32_t n = read(handle, block, per_read);
        if (n < 0) return false;
        const uint16_t whole = static_cast<uint16_t>(n / r);
        bool moved = false;
        for (uint16_t i = 0; i < whole; ++i) {
            const uint8_t* record = block + static_cast<uint32_t>(i) * r;
            if (!carries(record, from)) continue;
            if (!seek(handle, at + static_cast<uint32_t>(i) * r + level_offset) ||
                !write(handle, to, level_field_length))
                return false;
            moved = true;
        }
        if (n < per_read) return true;
        at += per_read;
        if (moved && !seek(handle, at)) return false;
    }
}

}  // namespace

extern "C" int dos_main() {
    const uint8_t length = peek_byte(dos_psp_segment, 0x80);
    for (uint8_t i = 0; i < length && i < sizeof tail - 1; ++i)
        tail[i] = static_cast<char>(peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + i)));
    char* at = tail;
    const char* name = next_word(at);
    const char* old_level = next_word(at);
    const char* new_level = next_word(at);
    if (*new_level == 0) return 1;
    static uint8_t from[level_field_length];
    static uint8_t to[level_field_length];
    counted_field(from, old_level);
    counted_field(to, new_level);

    Registers r;
    r.ax = 0x3D02;
    r.dx = offset_of(name);
    interrupt<0x21>(r);
    if (r.carry) return 1;
    const uint16_t handle = r.ax;
    const bool done = convert(handle, from, to);
    r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    interrupt<0x21>(r);
    return done && !r.carry ? 0 : 1;
}
