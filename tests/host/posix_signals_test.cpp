#include "host/posix_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace relevel {
namespace {

TEST(PosixSignals, ATerminatingSignalIsPendingUntilTaken) {
    PosixSignals signals;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        raise(signal);
        EXPECT_EQ(signals.take_pending(), signal);
        EXPECT_EQ(signals.take_pending(), 0);
    }
}

TEST(PosixSignals, TakingOneClearsAllAndInterruptComesFirst) {
    PosixSignals signals;
    raise(SIGHUP);
    raise(SIGINT);
    EXPECT_EQ(signals.take_pending(), SIGINT);
    EXPECT_EQ(signals.take_pending(), 0);
}

TEST(PosixSignals, ABrokenPipeIsIgnoredWhileInstalledAndRestoredAfter) {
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

TEST(PosixSignals, StopAndContinueAreNotedForTheConsole) {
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

TEST(PosixSignals, HandlersDoNotRestartCallsAndArePutBackAfterwards) {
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

TEST(PosixSignals, ASignalIgnoredAtStartStaysIgnored) {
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
