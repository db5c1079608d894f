#include "hosts/windows/win_signals.h"

#include <gtest/gtest.h>

namespace relevel {
namespace {

TEST(WinSignals, AGeneratedCtrlCBecomesThePendingInterruptAndWakesWaits) {
    WinSignals signals;
    ASSERT_EQ(signals.take_pending(), 0);
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "no console: " << GetLastError();
    // The handler runs on a thread of its own; the event tells when it has.
    ASSERT_EQ(WaitForSingleObject(signals.wake_event(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(signals.take_pending(), console_signal::interrupt);
    EXPECT_EQ(signals.take_pending(), 0);
    EXPECT_EQ(WaitForSingleObject(signals.wake_event(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "taking the signal resets the event";
}

// Each event ends the run with the status of its POSIX signal, and the line after the run
// names the event.
TEST(WinSignals, EachControlEventEndsTheRunWithTheStatusOfItsPosixSignal) {
    struct Case {
        DWORD control;
        int status;
        const char* words;
    };
    for (Case c : {Case{CTRL_C_EVENT, 130, "Ctrl-C"}, Case{CTRL_BREAK_EVENT, 131, "Ctrl-Break"},
                   Case{CTRL_CLOSE_EVENT, 129, "closing the console window"},
                   Case{CTRL_LOGOFF_EVENT, 143, "log-off or shutdown"},
                   Case{CTRL_SHUTDOWN_EVENT, 143, "log-off or shutdown"}}) {
        EXPECT_EQ(128 + console_signal_of(c.control), c.status) << c.control;
        EXPECT_EQ(console_event_words(console_signal_of(c.control)), c.words) << c.control;
    }
    EXPECT_EQ(console_signal_of(4), 0) << "not a control event";
}

}  // namespace
}  // namespace relevel
