#pragma once
// The local time of day from the system clock, and naps with nanosleep.
#include "platform/clock.h"

namespace relevel {

class PosixClock final : public Clock {
public:
    // Seconds since local midnight at nanosecond resolution.
    double seconds_since_midnight() override;
    // Sleeps for `seconds`; returns early when a signal arrives.
    void nap(double seconds) override;
};

}  // namespace relevel
