// What start.S and the interrupt handlers keep and note, in the data segment.
#include "hosts/dos/runtime/dos_runtime.h"

extern "C" {
uint16_t dos_psp_segment;
uint16_t dos_kept_paragraphs;
volatile uint8_t dos_critical_noted;
volatile uint16_t dos_critical_code;
uint8_t dos_critical_answer = 3;  // Fail
volatile uint8_t dos_break_noted;
}

// A program that hooks no divide error (the test helpers) still links; the DOS host
// gives the real one, which enters the error trap.
extern "C" [[gnu::weak, noreturn]] void dos_divide_error() {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C0B}));
    __builtin_unreachable();
}
