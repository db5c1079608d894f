#include "screen/wait.h"

namespace relevel {

namespace {

// The time in tenths of a second, rounded, modulo 1000.
int sample_of(int32_t hundredths) { return static_cast<int>((hundredths + 5) / 10 % 1000); }

// Hundredths from h to the next reading at which the sample changes: h passing the next
// x5. A nap of that long from any moment within hundredth h ends at or after it.
int32_t until_next_change(int32_t hundredths) {
    const int32_t boundary = (hundredths + 5) / 10 * 10 + 5;
    return boundary - hundredths;
}

}  // namespace

int clock_sample(Clock& clock) { return sample_of(clock.hundredths_since_midnight()); }

void wait_seconds(Screen& screen, int16_t seconds) {
    screen.console.present();
    int32_t steps = int32_t{seconds} * 10;
    while (steps > 0) {
        int32_t t = screen.clock.hundredths_since_midnight();
        const int reference = sample_of(t);
        // Sleep until the sample is due to change instead of reading the clock in a loop.
        do {
            screen.clock.nap(until_next_change(t));
            t = screen.clock.hundredths_since_midnight();
        } while (sample_of(t) == reference);
        --steps;
        if (screen.console.key_pressed()) steps = 0;
    }
}

void play_tone(Screen& screen, int16_t frequency) {
    screen.console.present();
    screen.tones.play(frequency, 2);
}

}  // namespace relevel
