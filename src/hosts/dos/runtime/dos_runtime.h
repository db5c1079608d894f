#pragma once
// The DOS program's small run-time as its host sees it: what start.S keeps and notes,
// the jump back of an end of the run, the heap's figures, and the real-mode means the
// host reaches the machine by (interrupts, far memory, ports).
#include <cstddef>
#include <cstdint>

extern "C" {

// Kept by start.S: the segment of the program's PSP, and the paragraphs it kept with
// AH=4Ah (PSP, code and the 64 KiB data segment).
extern uint16_t dos_psp_segment;
extern uint16_t dos_kept_paragraphs;

// Noted by the INT 24h handler: set to 1 with the device error code (DI) of the error;
// the handler answers DOS with dos_critical_answer.
extern volatile uint8_t dos_critical_noted;
extern volatile uint16_t dos_critical_code;
extern uint8_t dos_critical_answer;
// Set to 1 by the INT 23h and INT 1Bh handlers: Ctrl-C or Ctrl-Break.
extern volatile uint8_t dos_break_noted;

// The handlers, as far addresses in the code segment.
void dos_critical_stub();
void dos_break_stub();
void dos_divide_stub();

// The registers of a call to dos_save_point, to come back to.
struct DosJumpPoint {
    uint32_t registers[6];
};
// Gives 0; dos_jump_back(point, value) returns from it once more, giving value.
int dos_save_point(DosJumpPoint* point) __attribute__((returns_twice));
[[noreturn]] void dos_jump_back(DosJumpPoint* point, int value);

// Entered from INT 0 on the program's own stack; never returns.
[[noreturn]] void dos_divide_error();

// The program: gives its exit code (errorlevel).
int dos_main();
}

namespace relevel::dos {

// A block of the heap of bytes, or nullptr when there is none that large (no run-time
// error); heap_release gives it back.
void* heap_try_allocate(std::size_t bytes);
void heap_release(void* block);
// Bytes of the heap in use now and at most so far, and its size.
uint32_t heap_in_use();
uint32_t heap_peak();
uint32_t heap_size();

// The run-time's memcpy called as itself, for the copies of whole records: it moves four
// bytes a step, where the compiler's own copies under -Os move one (an emulator runs each
// step of a string instruction).
void* copy_memory(void* to, const void* from, std::size_t n) asm("memcpy");

// The registers of a software interrupt; carry and zero are the flags it returned.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
    bool carry = false;
    bool zero = false;
};

// Calls interrupt N with the registers; DS is the program's, ES is kept.
template <uint8_t N>
inline void interrupt(Registers& r) {
    bool carry, zero;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%es\n\t"
        "int %[n]\n\t"
        "popw %%es\n\t"
        "popl %%ebp"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
          "=@ccc"(carry), "=@ccz"(zero)
        : [n] "i"(N)
        : "memory");
    r.carry = carry;
    r.zero = zero;
}

inline uint16_t high(uint16_t word) { return word >> 8; }
inline uint16_t low(uint16_t word) { return word & 0xFF; }

// A near pointer of the data segment as the 16-bit offset DOS takes.
inline uint16_t offset_of(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// The word and byte at segment:offset of the first megabyte.
inline uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(uint32_t{offset})
                 : "memory");
    return value;
}
inline void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
                 :
                 : "r"(segment), "r"(value), "r"(uint32_t{offset})
                 : "memory");
}
inline uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(uint32_t{offset})
                 : "memory");
    return value;
}

// The count bytes at text into count words from segment:offset on, each byte with the
// attribute byte above it: a run of text-mode cells, at a string step a cell.
inline void poke_cells(uint16_t segment, uint16_t offset, uint8_t attribute,
                       const uint8_t* text, uint16_t count) {
    if (count == 0) return;  // LOOP with CX 0 would go round 65536 times
    auto cell = static_cast<uint16_t>(attribute << 8);
    asm volatile(
        "pushw %%es\n\t"
        "movw %w[segment], %%es\n\t"
        "cld\n"
        "1:\n\t"
        "lodsb\n\t"
        "stosw\n\t"
        "loop 1b\n\t"
        "popw %%es"
        : "+S"(text), "+D"(offset), "+c"(count), "+a"(cell)
        : [segment] "r"(segment)
        : "memory", "cc");
}

// I/O ports.
inline uint8_t port_in(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
inline void port_out(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// The interrupt vector n (INT 21h AH=35h), and n set to a handler of the code segment
// (AH=25h) or back to a saved far address.
uint32_t get_vector(uint8_t n);
void set_vector(uint8_t n, uint32_t far_address);
// The far address of a handler of the program's code segment.
uint32_t code_address(void (*handler)());

}  // namespace relevel::dos
