#pragma once
// Timed waits that a key cuts short, and tones.
#include <cstdint>

#include "platform/clock.h"
#include "screen/screen.h"

namespace relevel {

// The time of day in tenths of a second, rounded, modulo 1000.
int clock_sample(Clock& clock);

// Holds the screen for about `seconds` (ten changes of the clock sample per second);
// a key ends the wait at the next change of the sample and is consumed.
void wait_seconds(Screen& screen, int16_t seconds);

// Sounds one tone of frequency hertz for 2 clock ticks.
void play_tone(Screen& screen, int16_t frequency);

}  // namespace relevel
