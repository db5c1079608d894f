/*
 * Plays two tones against a fake console and checks the bells, the presents and the time taken.
 */
#include "hosts/posix/posix_tones.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fakes/test_console.h"

namespace relevel {
namespace {

TEST(PosixTones, OutsideAVirtualConsoleEachToneIsABellLastingItsFullLength) {
    fakes::TestConsole console;
    PosixTones tones(console);
    if (tones.on_virtual_console()) GTEST_SKIP() << "running on a virtual console";
    auto start = std::chrono::steady_clock::now();
    tones.play(660, 2);
    tones.play(440, 2);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(console.bells, 2);
    EXPECT_EQ(console.presents, 2);
    // Two tones of 2 ticks make 4, converted from microseconds to seconds; only a lower bound, as
    // a busy machine may take longer.
    EXPECT_GE(took.count(), 4 * (clock_tick_microseconds / 1e6));
}

}  // namespace
}  // namespace relevel
