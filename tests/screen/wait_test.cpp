#include "screen/wait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "screen_fixture.h"

namespace relevel {
namespace {

using fakes::ScreenRig;

// A clock whose time moves only while the caller naps: it never advances between two
// readings, so a wait that reads the clock without napping would never end.
class NapDrivenClock final : public Clock {
public:
    double seconds_since_midnight() override {
        ++readings;
        if (tick == 0) return now;
        return start + std::floor((now - start) / tick) * tick;
    }
    void nap(double seconds) override {
        naps.push_back(seconds);
        now += seconds;
        if (now >= 86400.0) now -= 86400.0;
        if (naps.size() > 100000) throw std::runtime_error("wait does not end");
    }
    double now = 0.0;
    double start = 0.0;
    double tick = 0.0;  // when set, readings move in ticks of this length from start
    int readings = 0;
    std::vector<double> naps;
};

TEST(ClockSample, RoundsTenthsModulo1000) {
    ScreenRig rig;
    rig.clock.script = {36000.04, 36000.05, 36012.34, 99.94, 99.96, 86399.9, 86399.96, 0.0};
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
    rig.clock.now = 36000.0;
    rig.clock.step = 0.03;  // several readings per sample
    wait_seconds(rig.screen, 1);
    // Ten steps on a clock read every 30 ms: the last reading is the one that saw the
    // tenth change of the sample.
    EXPECT_EQ(rig.console.key_checks, 10);
    EXPECT_NEAR(rig.clock.now - rig.clock.step, 36000.96, 1e-6);
    EXPECT_GE(rig.console.presents, 1);
}

TEST(WaitSeconds, CountsChangesOfTheSampleOnATickingClock) {
    // A PC clock that advances in ticks of 55 ms: the sample changes after one tick or two.
    NapDrivenClock clock;
    clock.now = clock.start = 1000.0;
    clock.tick = 0.0549;
    ScreenRig rig;
    Screen screen{rig.console, rig.hardware, clock, rig.tones, {}};
    wait_seconds(screen, 2);
    EXPECT_EQ(rig.console.key_checks, 20);
    EXPECT_NEAR(clock.seconds_since_midnight() - 1000.0, 2.0, 0.12);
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
        rig.clock.now = 500.02;
        rig.console.keys = keys;
        wait_seconds(rig.screen, 2);
        EXPECT_EQ(rig.console.key_checks, 1);
        EXPECT_EQ(rig.console.keys, keys - 1);
        // The first change of the sample (500.05) was read before the key check.
        EXPECT_NEAR(rig.clock.now - rig.clock.step, 500.07, 1e-6);
    }
}

TEST(WaitSeconds, WrapOfTheSampleAndMidnightAreChangesLikeAnyOther) {
    struct Case {
        std::vector<double> script;
    };
    const Case cases[] = {
        // 99.9 (999) -> 99.95 (0): the sample wraps to 0 mid-day.
        {{99.9, 99.95, 99.95, 100.05, 100.05, 100.15}},
        // 86399.9 (999) -> 0.0 (0) at midnight, then 0.05 (1) and so on.
        {{86399.9, 0.0, 0.0, 0.05, 0.05, 0.15}},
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
    for (double start : {36000.0, 36000.049, 36000.051, 86399.93}) {
        NapDrivenClock clock;
        clock.now = start;
        ScreenRig rig;
        Screen screen{rig.console, rig.hardware, clock, rig.tones, {}};
        wait_seconds(screen, 1);
        EXPECT_EQ(rig.console.key_checks, 10);
        // About two readings per step: the nap ends just after the sample changes.
        EXPECT_LE(clock.readings, 25) << start;
        double total = 0;
        for (double n : clock.naps) {
            EXPECT_GT(n, 0.0);
            EXPECT_LE(n, 0.1006);
            total += n;
        }
        EXPECT_NEAR(total, 1.0, 0.11) << start;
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
