#include "doshost/break_signals.h"

#include "dos_runtime/dos_runtime.h"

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

int BreakSignals::take_pending() {
    if (dos_break_noted) {
        dos_break_noted = 0;
        noted_ = true;
    }
    if (!noted_ && ctrl_c_waiting()) noted_ = true;
    if (!noted_) return 0;
    noted_ = false;
    return interrupt_signal;
}

}  // namespace relevel::dos
