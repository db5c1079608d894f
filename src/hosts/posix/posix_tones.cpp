/*
 * Starts a tone on the descriptor the constructor found, or rings the bell if there is none or the
 * ioctl fails, then sleeps out the span, because the tone ioctl returns at once.
 */
#include "hosts/posix/posix_tones.h"

#include <sys/ioctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace relevel {

namespace {

// The PC timer's input clock, which the console's tone ioctl divides.
constexpr long pit_hz = 1193180;

// Sleeps until `span` seconds after `start` have passed, whatever signals arrive.
void sleep_until(const timespec& start, double span) {
    timespec end = start;
    auto whole = static_cast<time_t>(span);
    end.tv_sec += whole;
    end.tv_nsec += static_cast<long>((span - static_cast<double>(whole)) * 1e9);
    if (end.tv_nsec >= 1'000'000'000) {
        end.tv_nsec -= 1'000'000'000;
        ++end.tv_sec;
    }
    // The deadline is absolute, so a sleep restarted after a signal does not lengthen the tone.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

}  // namespace

PosixTones::PosixTones(Console& console) : console_(console) {
#ifdef KIOCSOUND
    for (int fd : {1, 0}) {
        // Frequency 0 makes no sound, so this only tests whether fd accepts tone requests.
        if (ioctl(fd, KIOCSOUND, 0) == 0) {
            tone_fd_ = fd;
            break;
        }
    }
#endif
}

void PosixTones::play(int frequency_hz, int ticks) {
    console_.present();
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    double span = std::max(ticks, 0) * (clock_tick_microseconds / 1e6);
    if (frequency_hz > 0 && ticks > 0) {
        bool sounded = false;
#ifdef KDMKTONE
        if (tone_fd_ >= 0) {
            // 440 Hz gives 1193180 / 440 = 2711; 18 Hz would give 66287, too big for the low 16
            // bits, and becomes 65535.
            long count = std::clamp(pit_hz / frequency_hz, 1L, 65535L);
            long ms = std::clamp(static_cast<long>(span * 1000.0 + 0.5), 1L, 65535L);
            sounded = ioctl(tone_fd_, KDMKTONE, (ms << 16) | count) == 0;
        }
#endif
        if (!sounded) console_.bell();
    }
    sleep_until(start, span);
}

}  // namespace relevel
