#include "host/posix_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <ctime>

namespace relevel {
namespace {

TEST(PosixClock, GivesTheLocalTimeOfDayInHundredths) {
    PosixClock clock;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const int32_t expected = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100;
    const int32_t got = clock.hundredths_since_midnight();
    ASSERT_GE(got, 0);
    ASSERT_LT(got, hundredths_per_day);
    const int32_t apart = std::abs(got - expected);
    EXPECT_LT(std::min(apart, hundredths_per_day - apart), 200);
    // Sub-second resolution: readings differ within a second.
    bool changed = false;
    const timespec pause{0, 1'000'000};
    for (int i = 0; i < 1000 && !changed; ++i) {
        nanosleep(&pause, nullptr);
        changed = clock.hundredths_since_midnight() != got;
    }
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace relevel
