#include "host/posix_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace relevel {
namespace {

TEST(PosixClock, GivesTheLocalTimeOfDayWithItsFraction) {
    PosixClock clock;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    double expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    double got = clock.seconds_since_midnight();
    ASSERT_GE(got, 0.0);
    ASSERT_LT(got, 86400.0);
    double apart = std::fabs(got - expected);
    EXPECT_LT(std::fmin(apart, 86400.0 - apart), 2.0);
    // Sub-second resolution: readings differ within a second.
    bool changed = false;
    for (int i = 0; i < 1000000 && !changed; ++i) changed = clock.seconds_since_midnight() != got;
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace relevel
