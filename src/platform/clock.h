#pragma once
// The time of day, and a way to give up the processor between readings.

namespace relevel {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight with their fraction; returns to 0 at midnight.
    virtual double seconds_since_midnight() = 0;
    // Gives up the processor for about `seconds`; may return earlier (a signal, a key).
    virtual void nap(double seconds) = 0;
};

}  // namespace relevel
