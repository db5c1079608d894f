#pragma once
// The time of day from DOS (INT 21h AH=2Ch: hours, minutes, seconds and hundredths, at the
// resolution of the BIOS tick), and naps that idle the processor between readings.
#include "platform/clock.h"

namespace relevel::dos {

// Gives the processor up until something happens: the time slice back to a multitasker
// that takes it (INT 2Fh AX=1680h), otherwise HLT until the next interrupt (the timer's
// tick at the latest).
void idle();

class DosClock final : public Clock {
public:
    int32_t hundredths_since_midnight() override;
    // Idles until `hundredths` have passed, or a key or a break arrives meanwhile.
    void nap(int32_t hundredths) override;
};

}  // namespace relevel::dos
