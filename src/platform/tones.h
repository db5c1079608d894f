#pragma once
// The tone generator.
#include <cstdint>

namespace relevel {

// One clock tick of the PC timer, 1/18.2 of a second, in microseconds.
constexpr int32_t clock_tick_microseconds = 54945;

class ToneGenerator {
public:
    virtual ~ToneGenerator() = default;
    // Sounds a tone of frequency_hz for `ticks` clock ticks; returns when it has ended.
    virtual void play(int frequency_hz, int ticks) = 0;
};

}  // namespace relevel
