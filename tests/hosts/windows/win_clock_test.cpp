/*
 * Checks WinClock's time of day against the C library's local time and its naps against a steady
 * clock. Naps are given in hundredths of a second; the lower limits lie just under the time asked,
 * the upper ones are loose enough for a slow machine. The fixture uses the real console's input
 * queue and an event, and flushes the queue around each test so that no key is left over.
 */
#include "hosts/windows/win_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "console_rig.h"

namespace relevel {
namespace {

using std::chrono::steady_clock;
using testing_winhost::ConsoleRig;

double seconds_since(steady_clock::time_point start) {
    return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// A key press and its release, as the console would queue them.
void queue_key(HANDLE input, wchar_t ch) {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
        records[i].EventType = KEY_EVENT;
        records[i].Event.KeyEvent.bKeyDown = i == 0;
        records[i].Event.KeyEvent.wRepeatCount = 1;
        records[i].Event.KeyEvent.uChar.UnicodeChar = ch;
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, records, 2, &written));
}

TEST(WinClock, GivesTheLocalTimeOfDayInHundredths) {
    WinClock clock(nullptr, nullptr);
    time_t now = time(nullptr);
    tm local{};
    localtime_s(&local, &now);
    // At 01:02:03 this is 3723 seconds, so 372300.
    const int32_t expected = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100;
    const int32_t got = clock.hundredths_since_midnight();
    ASSERT_GE(got, 0);
    ASSERT_LT(got, hundredths_per_day);
    const int32_t apart = std::abs(got - expected);
    // The two readings may fall on either side of midnight: 8639900 expected and 50 read are
    // 8639850 apart, but 150 the other way round the day. The limit of 200 also covers the whole
    // seconds of the expected value.
    EXPECT_LT(std::min(apart, hundredths_per_day - apart), 200);
    // Sub-second resolution: readings change within a second.
    auto start = steady_clock::now();
    bool changed = false;
    while (!changed && seconds_since(start) < 1.5) changed = clock.hundredths_since_midnight() != got;
    EXPECT_TRUE(changed);
}

class WinClockNap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok()) << "no console: the test runs in a console of its own";
        FlushConsoleInputBuffer(rig.input);
        ASSERT_NE(wake, nullptr);
    }
    void TearDown() override {
        FlushConsoleInputBuffer(rig.input);
        CloseHandle(wake);
    }
    ConsoleRig rig;
    // Manual-reset and initially unset: once set it stays set until ResetEvent, which is why the
    // loop over both causes resets it each time.
    HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST_F(WinClockNap, InputOrASignalAlreadyWaitingDoesNotCutTheNapShort) {
    WinClock clock(rig.input, wake);
    queue_key(rig.input, L'k');
    SetEvent(wake);
    auto start = steady_clock::now();
    clock.nap(30);
    EXPECT_GE(seconds_since(start), 0.28) << "a nap that returns at once makes its caller spin";
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(rig.input, &events);
    // The press and the release that queue_key wrote are both still there.
    EXPECT_EQ(events, 2u) << "the nap takes no input";
}

TEST_F(WinClockNap, EndsWhenInputArrivesOrASignalIsNoted) {
    WinClock clock(rig.input, wake);
    for (bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "signal" : "input");
        FlushConsoleInputBuffer(rig.input);
        ResetEvent(wake);
        // The delay lets the nap begin first, so that the input or signal arrives during it.
        std::thread late([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (by_signal) {
                SetEvent(wake);
            } else {
                queue_key(rig.input, L'k');
            }
        });
        auto start = steady_clock::now();
        clock.nap(3000);
        double took = seconds_since(start);
        late.join();
        // The nap asked for 30 seconds, so anything under 20 means it was cut short.
        EXPECT_LT(took, 20.0);
    }
}

TEST(WinClockWithoutConsole, NapsForTheTimeAsked) {
    WinClock clock(nullptr, nullptr);
    auto start = steady_clock::now();
    clock.nap(20);
    EXPECT_GE(seconds_since(start), 0.18);
    start = steady_clock::now();
    clock.nap(0);
    // Zero and negative times must return promptly and not turn into a long or endless wait.
    clock.nap(-100);
    EXPECT_LT(seconds_since(start), 5.0);
}

}  // namespace
}  // namespace relevel
