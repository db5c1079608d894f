#pragma once
// The local time of day from GetLocalTime, and naps that wait on the console's input
// and on an event that tells of a signal, with a timeout: never a spin.
#include <windows.h>

#include "platform/clock.h"

namespace relevel {

class WinClock final : public Clock {
public:
    // console_input: the console input handle a nap wakes on (nullptr when the input is
    // not a console). wake: an event that ends a nap at once (WinSignals::wake_event), or
    // nullptr.
    WinClock(HANDLE console_input, HANDLE wake) : console_input_(console_input), wake_(wake) {}
    // Hundredths of a second since local midnight.
    int32_t hundredths_since_midnight() override;
    // Waits for `hundredths`; returns earlier when the wake event is set or input arrives
    // meanwhile. A signal or input already waiting when the nap begins does not end it,
    // so that a caller that has not taken it yet naps instead of spinning.
    void nap(int32_t hundredths) override;

private:
    HANDLE console_input_;
    HANDLE wake_;
};

}  // namespace relevel
