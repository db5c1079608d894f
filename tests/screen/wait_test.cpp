#include "screen/wait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "screen_fixture.h"

namespace relevel {
namespace {

using fakes::ScreenRig;

// A clock whose time moves only while the caller naps: it never advances between two
// readings, so a wait that reads the clock without napping would never end. It keeps
// microseconds and reads in hundredths.
class NapDrivenClock final : public Clock {
public:
    int32_t hundredths_since_midnight() override {
        ++readings;
        int64_t at = now;
        if (tick != 0) at = start + (now - start) / tick * tick;
        return static_cast<int32_t>(at / 10'000 % hundredths_per_day);
    }
    void nap(int32_t hundredths) override {
        naps.push_back(hundredths);
        now += int64_t{hundredths} * 10'000;
        if (naps.size() > 100000) throw std::runtime_error("wait does not end");
    }
    int64_t now = 0;    // microseconds since midnight
    int64_t start = 0;
    int64_t tick = 0;   // when set, readings move in ticks of this many microseconds
    int readings = 0;
    std::vector<int32_t> naps;
};

constexpr int64_t microseconds(int64_t hundredths) { return hundredths * 10'000; }

TEST(ClockSample, RoundsTenthsModulo1000) {
    ScreenRig rig;
    rig.clock.script = {3600004, 3600005, 3601234, 9994, 9996, 8639990, 8639996, 0};
    const int expected[] = {0, 1, 123, 999, 0, 999, 0, 0};
    for (int e : expected) EXPECT_EQ(clock_sample(rig.clock), e);
}

TEST(WaitSeconds, NothingHappensForZeroOrLess) {
    for (int16_t seconds : {int16_t{0}, int16_t{-5}}) {
        ScreenRig rig;
        rig.console.keys = 1;
        wait_seconds(rig.screen, seconds);
        EXPECT_EQ(rig.clock.readings, 0);
        EXPECT_EQ(rig.console.key_checks, 0);
        EXPECT_EQ(rig.console.keys, 1);
    }
}

TEST(WaitSeconds, OneSecondIsTenChangesOfTheSample) {
    ScreenRig rig;
    rig.clock.now = 3600000;
    rig.clock.step = 3;  // several readings per sample
    wait_seconds(rig.screen, 1);
    // Ten steps on a clock read every 30 ms: the last reading is the one that saw the
    // tenth change of the sample.
    EXPECT_EQ(rig.console.key_checks, 10);
    EXPECT_EQ(rig.clock.now - rig.clock.step, 3600096);
    EXPECT_GE(rig.console.presents, 1);
}

TEST(WaitSeconds, CountsChangesOfTheSampleOnATickingClock) {
    // A PC clock that advances in ticks of 55 ms: the sample changes after one tick or two.
    NapDrivenClock clock;
    clock.now = clock.start = microseconds(100000);
    clock.tick = clock_tick_microseconds;
    ScreenRig rig;
    Screen screen{rig.console, rig.hardware, clock, rig.tones, {}};
    wait_seconds(screen, 2);
    EXPECT_EQ(rig.console.key_checks, 20);
    EXPECT_NEAR(clock.hundredths_since_midnight() - 100000, 200, 12);
}

TEST(WaitSeconds, KeyDuringWaitEndsItAtTheNextChangeAndIsConsumed) {
    ScreenRig rig;
    rig.console.keys = 0;
    rig.console.on_key_check = [&] {
        if (rig.console.key_checks == 3) rig.console.keys = 1;  // pressed during step 3
    };
    wait_seconds(rig.screen, 15);
    EXPECT_EQ(rig.console.key_checks, 3);
    EXPECT_EQ(rig.console.keys, 0);
}

TEST(WaitSeconds, WaitingKeyEndsAfterFirstChangeAndOnlyOneOfTwoIsTaken) {
    for (int keys : {1, 2}) {
        ScreenRig rig;
        rig.clock.now = 50002;
        rig.console.keys = keys;
        wait_seconds(rig.screen, 2);
        EXPECT_EQ(rig.console.key_checks, 1);
        EXPECT_EQ(rig.console.keys, keys - 1);
        // The first change of the sample (500.05 s) was read before the key check.
        EXPECT_EQ(rig.clock.now - rig.clock.step, 50007);
    }
}

TEST(WaitSeconds, WrapOfTheSampleAndMidnightAreChangesLikeAnyOther) {
    struct Case {
        std::vector<int32_t> script;
    };
    const Case cases[] = {
        // 99.9 s (999) -> 99.95 s (0): the sample wraps to 0 mid-day.
        {{9990, 9995, 9995, 10005, 10005, 10015}},
        // 86399.9 s (999) -> 0 (0) at midnight, then 0.05 s (1) and so on.
        {{8639990, 0, 0, 5, 5, 15}},
    };
    for (const Case& c : cases) {
        ScreenRig rig;
        rig.clock.script = c.script;
        rig.console.on_key_check = [&] {
            if (rig.console.key_checks == 3) rig.console.keys = 1;
        };
        wait_seconds(rig.screen, 1);
        EXPECT_EQ(rig.console.key_checks, 3);
        EXPECT_EQ(rig.clock.readings, 6);  // exactly one change per step, no extra readings
    }
}

TEST(WaitSeconds, NapsUntilTheSampleIsDueToChangeInsteadOfSpinning) {
    for (int64_t start : {microseconds(3600000), microseconds(3600004) + 9'000,
                          microseconds(3600005) + 1'000, microseconds(8639993)}) {
        NapDrivenClock clock;
        clock.now = start;
        ScreenRig rig;
        Screen screen{rig.console, rig.hardware, clock, rig.tones, {}};
        wait_seconds(screen, 1);
        EXPECT_EQ(rig.console.key_checks, 10);
        // About two readings per step: the nap ends just after the sample changes.
        EXPECT_LE(clock.readings, 25) << start;
        int32_t total = 0;
        for (int32_t n : clock.naps) {
            EXPECT_GT(n, 0);
            EXPECT_LE(n, 10);
            total += n;
        }
        EXPECT_NEAR(total, 100, 11) << start;
    }
}

TEST(PlayTone, PresentsThenPlaysTwoTicksInOrder) {
    ScreenRig rig;
    std::vector<int> presents_at_play;
    rig.tones.on_play = [&](int) { presents_at_play.push_back(rig.console.presents); };
    play_tone(rig.screen, 660);
    play_tone(rig.screen, 440);
    EXPECT_EQ(rig.tones.tones, (std::vector<std::pair<int, int>>{{660, 2}, {440, 2}}));
    EXPECT_EQ(presents_at_play, (std::vector<int>{1, 2}));
}

TEST(WaitSeconds, PresentsBeforeReadingTheClock) {
    ScreenRig rig;
    int presents_at_first_key_check = -1;
    rig.console.on_key_check = [&] {
        if (presents_at_first_key_check < 0) presents_at_first_key_check = rig.console.presents;
    };
    wait_seconds(rig.screen, 1);
    EXPECT_EQ(presents_at_first_key_check, 1);
}

}  // namespace
}  // namespace relevel
