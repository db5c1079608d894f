// Interrupt vectors through DOS (INT 21h AH=35h and AH=25h).
#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

// DOS returns the handler in ES:BX, so ES is saved around the call and copied out before it is
// restored. The result has the segment in the high word: F000h:1234h gives 0xF0001234.
uint32_t get_vector(uint8_t n) {
    uint16_t ax = static_cast<uint16_t>(0x3500 | n);
    uint16_t segment;
    uint16_t offset;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %1\n\t"
                 "popw %%es"
                 : "+a"(ax), "=r"(segment), "=b"(offset)
                 :
                 : "memory");
    return uint32_t{segment} << 16 | offset;
}

// DOS takes the new handler in DS:DX. All inputs are in registers before DS changes, and DS is
// restored before compiled code uses it again.
void set_vector(uint8_t n, uint32_t far_address) {
    asm volatile("pushw %%ds\n\t"
                 "movw %w1, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | n)),
                   "r"(static_cast<uint16_t>(far_address >> 16)),
                   "d"(static_cast<uint16_t>(far_address))
                 : "memory");
}

uint32_t code_address(void (*handler)()) {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return uint32_t{segment} << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
}

}  // namespace relevel::dos
