#pragma once
// The local time of day from the system clock, and naps with nanosleep.
#include "platform/clock.h"

namespace relevel {

class PosixClock final : public Clock {
public:
    // Hundredths of a second since local midnight.
    int32_t hundredths_since_midnight() override;
    // Sleeps for `hundredths`; returns early when a signal arrives.
    void nap(int32_t hundredths) override;
};

}  // namespace relevel
