#include "hosts/dos/dos_clock.h"

#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

namespace {

bool key_waiting() {
    Registers r;
    r.ax = 0x0100;
    interrupt<0x16>(r);
    return !r.zero;
}

}  // namespace

void idle() {
    Registers r;
    r.ax = 0x1680;
    interrupt<0x2F>(r);
    if (low(r.ax) != 0) asm volatile("sti\n\thlt" ::: "memory");
}

int32_t DosClock::hundredths_since_midnight() {
    Registers r;
    r.ax = 0x2C00;
    interrupt<0x21>(r);
    const int32_t hours = high(r.cx);
    const int32_t minutes = low(r.cx);
    const int32_t seconds = high(r.dx);
    const int32_t hundredths = low(r.dx);
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

void DosClock::nap(int32_t hundredths) {
    if (hundredths <= 0) return;
    // Only what happens during the nap ends it early: a key or a break already waiting
    // would end every nap at once, and the wait that naps would spin.
    const bool key_before = key_waiting();
    const bool break_before = dos_break_noted != 0;
    const int32_t start = hundredths_since_midnight();
    for (;;) {
        idle();
        if ((!break_before && dos_break_noted) || (!key_before && key_waiting())) return;
        int32_t passed = hundredths_since_midnight() - start;
        if (passed < 0) passed += hundredths_per_day;
        if (passed >= hundredths) return;
    }
}

}  // namespace relevel::dos
