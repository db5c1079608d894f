#include "host/posix_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <iterator>

namespace relevel {
namespace {

// The tests start from the default dispositions, whatever the test runner was started
// with: a command started in the background by a non-interactive shell ignores SIGINT
// and SIGQUIT, and an ignored signal is meant to stay ignored.
class PosixSignalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (std::size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], &dfl, &saved[i]);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], &saved[i], nullptr);
    }
    static constexpr int kept[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction saved[std::size(kept)] {};
};

TEST_F(PosixSignalsTest, ATerminatingSignalIsPendingUntilTaken) {
    PosixSignals signals;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        raise(signal);
        EXPECT_EQ(signals.take_pending(), signal);
        EXPECT_EQ(signals.take_pending(), 0);
    }
}

TEST_F(PosixSignalsTest, TakingOneClearsAllAndInterruptComesFirst) {
    PosixSignals signals;
    raise(SIGHUP);
    raise(SIGINT);
    EXPECT_EQ(signals.take_pending(), SIGINT);
    EXPECT_EQ(signals.take_pending(), 0);
}

TEST_F(PosixSignalsTest, ABrokenPipeIsIgnoredWhileInstalledAndRestoredAfter) {
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    {
        PosixSignals signals;
        struct sigaction now {};
        sigaction(SIGPIPE, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        raise(SIGPIPE);  // would end the process if it were not ignored
        EXPECT_EQ(signals.take_pending(), 0);
    }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(PosixSignalsTest, StopAndContinueAreNotedForTheConsole) {
    PosixSignals signals;
    raise(SIGTSTP);  // noted, not stopping the process
    EXPECT_TRUE(signals.job_control_pending());
    EXPECT_TRUE(signals.take_stop_request());
    EXPECT_FALSE(signals.take_stop_request());
    raise(SIGCONT);
    EXPECT_TRUE(signals.take_continued());
    EXPECT_FALSE(signals.job_control_pending());
    EXPECT_EQ(signals.take_pending(), 0);
}

TEST_F(PosixSignalsTest, HandlersDoNotRestartCallsAndArePutBackAfterwards) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    {
        PosixSignals signals;
        struct sigaction installed {};
        sigaction(SIGINT, nullptr, &installed);
        EXPECT_NE(installed.sa_handler, before.sa_handler);
        EXPECT_EQ(installed.sa_flags & SA_RESTART, 0);
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(PosixSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGHUP, &ignore, &before);  // as nohup leaves it
    {
        PosixSignals signals;
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        raise(SIGHUP);
        EXPECT_EQ(signals.take_pending(), 0);
    }
    sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace relevel
