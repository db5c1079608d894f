#include "hosts/posix/posix_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>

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

// A nap sleeps for a positive wait and returns at once for any other: a wait that ran
// negative (a clock set back) must not become a long sleep. The bound on those is far
// above any scheduling delay, and far below the waits their sizes would mean.
TEST(PosixClock, NapsOnlyForAPositiveWait) {
    PosixClock clock;
    using std::chrono::steady_clock;
    auto start = steady_clock::now();
    clock.nap(20);
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(200));
    for (int32_t wait : {0, -1, -99, -6000, std::numeric_limits<int32_t>::min()}) {
        start = steady_clock::now();
        clock.nap(wait);
        EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(20)) << wait;
    }
}

}  // namespace
}  // namespace relevel
