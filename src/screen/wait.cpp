#include "screen/wait.h"

#include <cmath>

namespace relevel {

namespace {

int sample_of(double seconds) {
    return static_cast<int>(static_cast<int32_t>(std::llround(seconds * 10.0)) % 1000);
}

// Seconds from t to just after the next point at which the sample changes: t x 10
// passing the next x.5.
double until_next_change(double t) {
    const double boundary = (std::floor(t * 10.0 + 0.5) + 0.5) / 10.0;
    constexpr double just_after = 0.0005;
    return boundary - t + just_after;
}

}  // namespace

int clock_sample(Clock& clock) { return sample_of(clock.seconds_since_midnight()); }

void wait_seconds(Screen& screen, int16_t seconds) {
    screen.console.present();
    int32_t steps = int32_t{seconds} * 10;
    while (steps > 0) {
        double t = screen.clock.seconds_since_midnight();
        const int reference = sample_of(t);
        // Sleep until the sample is due to change instead of reading the clock in a loop.
        do {
            screen.clock.nap(until_next_change(t));
            t = screen.clock.seconds_since_midnight();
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
