#include "hosts/windows/win_tones.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "fakes/test_console.h"

namespace relevel {
namespace {

using std::chrono::steady_clock;

double seconds_since(steady_clock::time_point start) {
    return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// Beep returns at once where no tone can sound (as under Wine); play() still lasts the
// tone's two ticks, so that two tones in a row are two: by the clock, to the microsecond,
// although a sleep of Windows (and Wine's, the more under load) may end before its time.
TEST(WinTones, ShowsTheScreenFirstAndLastsTheFullDuration) {
    struct Case {
        int frequency;
        // The console's bell stands in where Beep cannot sound the tone; whether 660 Hz
        // sounds depends on the machine's sound device.
        std::optional<int> bells;
    };
    for (Case c : {Case{660, std::nullopt}, Case{0, 0}, Case{20, 1}}) {
        SCOPED_TRACE(c.frequency);
        fakes::TestConsole console;
        WinTones tones(console);
        auto start = steady_clock::now();
        tones.play(c.frequency, 2);
        EXPECT_GE(seconds_since(start), 2 * clock_tick_microseconds / 1e6);
        EXPECT_EQ(console.presents, 1);
        if (c.bells) {
            EXPECT_EQ(console.bells, *c.bells);
        }
    }
}

}  // namespace
}  // namespace relevel
