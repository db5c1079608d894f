#include "hosts/posix/posix_clock.h"

#include <ctime>

namespace relevel {

int32_t PosixClock::hundredths_since_midnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second (tm_sec 60) is held at the last second of the day.
    const int32_t seconds =
        local.tm_hour * 3600 + local.tm_min * 60 + (local.tm_sec < 60 ? local.tm_sec : 59);
    return seconds * 100 + static_cast<int32_t>(now.tv_nsec / 10'000'000);
}

void PosixClock::nap(int32_t hundredths) {
    if (hundredths <= 0) return;
    timespec span{};
    span.tv_sec = hundredths / 100;
    span.tv_nsec = static_cast<long>(hundredths % 100) * 10'000'000;
    nanosleep(&span, nullptr);
}

}  // namespace relevel
