#include "host/posix_clock.h"

#include <ctime>

namespace relevel {

double PosixClock::seconds_since_midnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second (tm_sec 60) is held at the last second of the day.
    int seconds = local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec < 60 ? local.tm_sec : 59);
    return seconds + static_cast<double>(now.tv_nsec) / 1e9;
}

void PosixClock::nap(double seconds) {
    if (!(seconds > 0)) return;
    timespec span{};
    span.tv_sec = static_cast<time_t>(seconds);
    span.tv_nsec = static_cast<long>((seconds - static_cast<double>(span.tv_sec)) * 1e9);
    nanosleep(&span, nullptr);
}

}  // namespace relevel
