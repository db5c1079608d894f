#include "hosts/posix/posix_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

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

TEST_F(PosixSignalsTest, TheFirstToArriveIsTakenAndTakingItClearsAll) {
    PosixSignals signals;
    for (auto [first, second] : {std::pair{SIGHUP, SIGINT}, std::pair{SIGINT, SIGTERM},
                                 std::pair{SIGTERM, SIGINT}}) {
        raise(first);
        raise(second);
        EXPECT_TRUE(signals.terminating_pending());
        EXPECT_EQ(signals.take_pending(), first);
        EXPECT_EQ(signals.take_pending(), 0);
        EXPECT_FALSE(signals.terminating_pending());
    }
}

// Recurses until the stack overflows.
int overflow_the_stack(volatile char* caller, long left) {
    volatile char frame[1024];
    frame[0] = caller != nullptr ? static_cast<char>(caller[0] + 1) : 1;
    if (left == 0) return frame[0];
    return overflow_the_stack(frame, left - 1) + frame[0];
}

// Any other signal that ends the process still ends it, by that signal, but first resets
// the colours and puts back the terminal settings the console guards: a shell that does
// not repair the terminal (dash, sh -c) then finds it as it was. A stack overflow too:
// its SIGSEGV is handled on a stack of its own.
TEST_F(PosixSignalsTest, ASignalThatEndsTheProcessPutsTheTerminalBackFirst) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios original{};
    tcgetattr(slave, &original);
    constexpr int stack_overflow = 0;  // not a signal raised, but SIGSEGV from an overflow
    for (int signal : {SIGALRM, SIGUSR1, SIGUSR2, SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGTRAP,
                       SIGSYS, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX,
                       stack_overflow}) {
        SCOPED_TRACE(signal == stack_overflow ? "stack overflow" : strsignal(signal));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            PosixSignals child_signals;
            termios raw = original;
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            tcsetattr(slave, TCSANOW, &raw);
            child_signals.guard_terminal(slave, original);
            const char colours[] = "\x1b[0;93;44m";
            if (write(slave, colours, sizeof colours - 1) < 0) _exit(126);
            child_signals.guard_output(slave);
            if (signal == stack_overflow) {
                volatile long endless = -1;
                _exit(overflow_the_stack(nullptr, endless));
            }
            raise(signal);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal == stack_overflow ? SIGSEGV : signal);
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_EQ(after.c_lflag, original.c_lflag);
        tcsetattr(slave, TCSANOW, &original);
        std::string shown;
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        for (ssize_t n; poll(&p, 1, 0) == 1 && (n = read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(shown, "\x1b[0;93;44m\x1b[0m") << "the colours reset last";
    }
    close(slave);
    close(master);
}

// A terminal that was made to grow to 80x25 is asked for its own size back by such a
// signal too, as the orderly end asks, unless the user has resized it since.
TEST_F(PosixSignalsTest, ASignalThatEndsTheProcessGivesTheTerminalItsSizeBack) {
    struct Case {
        unsigned short rows, columns;  // the terminal's size when the signal comes
        std::string sent;
    };
    for (const Case& c : {Case{25, 80, "\x1b[8;24;80t"}, Case{40, 100, ""}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        int master = -1;
        int slave = -1;
        winsize size{c.rows, c.columns, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PosixSignals child_signals;
            child_signals.guard_size(slave, TerminalSize{25, 80}, TerminalSize{24, 80});
            raise(SIGUSR1);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGUSR1);
        std::string sent;
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        for (ssize_t n; poll(&p, 1, 0) == 1 && (n = read(master, buffer, sizeof buffer)) > 0;)
            sent.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(sent, c.sent);
        close(slave);
        close(master);
    }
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
