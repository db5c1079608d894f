#pragma once
// The time of day, and a way to give up the processor between readings. Whole numbers
// only: the time is counted in hundredths of a second, so no host needs floating point.
#include <cstdint>

namespace relevel {

// Hundredths of a second in a day.
constexpr int32_t hundredths_per_day = 24L * 60 * 60 * 100;

class Clock {
public:
    virtual ~Clock() = default;
    // Hundredths of a second since local midnight, 0 to hundredths_per_day - 1; returns to
    // 0 at midnight. Its resolution is the system clock's (a PC's ticks of about 55 ms).
    virtual int32_t hundredths_since_midnight() = 0;
    // Gives up the processor for about `hundredths`; may return earlier (a signal, a key).
    virtual void nap(int32_t hundredths) = 0;
};

}  // namespace relevel
