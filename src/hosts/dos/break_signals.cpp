#include "hosts/dos/break_signals.h"

#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

namespace {

constexpr uint8_t ctrl_c = 0x03;

// True when the next key in the BIOS buffer is a Ctrl-C (or the empty word a Ctrl-Break
// leaves), which is then taken; any other key stays.
bool ctrl_c_waiting() {
    Registers r;
    r.ax = 0x0100;
    interrupt<0x16>(r);
    if (r.zero) return false;
    if (low(r.ax) != ctrl_c && r.ax != 0) return false;
    r.ax = 0x0000;
    interrupt<0x16>(r);
    return true;
}

}  // namespace

void BreakSignals::note_break() { noted_ = true; }

void drop_break_words() {
    // Read from the BIOS data area itself: not every BIOS reports an empty word to INT 16h.
    constexpr uint16_t bios = 0x0040, head = 0x1A, tail = 0x1C, start = 0x80, end = 0x82;
    // Interrupts held off while the head moves (the keyboard handler moves the tail), and
    // their flag put back as it was.
    uint16_t flags;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
    for (uint16_t at = peek_word(bios, head);
         at != peek_word(bios, tail) && peek_word(bios, at) == 0;) {
        at = static_cast<uint16_t>(at + 2);
        if (at >= peek_word(bios, end)) at = peek_word(bios, start);
        poke_word(bios, head, at);
    }
    asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

int BreakSignals::take_pending() {
    if (dos_break_noted) {
        dos_break_noted = 0;
        noted_ = true;
        // The word a Ctrl-Break leaves in the buffer goes with it.
        drop_break_words();
    }
    if (!noted_ && ctrl_c_waiting()) noted_ = true;
    if (!noted_) return 0;
    noted_ = false;
    return interrupt_signal;
}

}  // namespace relevel::dos
