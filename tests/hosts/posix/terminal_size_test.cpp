/*
 * Runs the code that fits a terminal to at least 80x25 against pseudo-terminals, a pipe and plain
 * values. ResizingPty plays the terminal: a thread reads the master side, carries out window-size
 * controls if told to, and keeps the bytes, while the code under test works on the slave side. The
 * pty tests call fit_terminal, look at its result and at sent(), then hand that same result to
 * restore_terminal_size and look again. A successful sent() empties the record, so the next one
 * reports only what came later.
 */
#include "hosts/posix/terminal_size.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

namespace relevel {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose far side collects what is sent to it; one that grants resizes
// takes each window-size control (CSI 8;rows;columns t) as an xterm does.
class ResizingPty {
public:
    ResizingPty(unsigned short rows, unsigned short columns, bool grants) : grants_(grants) {
        winsize size{rows, columns, 0, 0};
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
        // Started in the body, not the initialiser list: mutex_ and output_ are declared after
        // reader_ and must exist before serve() touches them. After a failed openpty there is no
        // thread, hence the joinable() test in the destructor.
        reader_ = std::thread([this] { serve(); });
    }
    ~ResizingPty() {
        // The thread has to end before master_ is closed, since it polls and reads that
        // descriptor. serve() waits at most 5 ms for input before it looks at stop_ again, so the
        // join is short.
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        close(slave);
        close(master_);
    }
    bool ok() const { return master_ >= 0; }

    // Everything sent so far: a marker is sent after it, and the far side waits for it,
    // so that what was sent before has all arrived.
    std::string sent() {
        const std::string marker = "<end>";
        EXPECT_EQ(write(slave, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                // A marker split over two reads is found on a later round, as output_ keeps
                // growing until the marker is whole.
                const auto at = output_.rfind(marker);
                if (at != std::string::npos) {
                    std::string before = output_.substr(0, at);
                    output_.clear();
                    return before;
                }
            }
            if (std::chrono::steady_clock::now() > deadline) return "(the marker never arrived)";
            // With no descriptors this is a 1 ms sleep, taken outside the lock so that serve() can
            // append.
            poll(nullptr, 0, 1);
        }
    }
    TerminalSize size() const {
        winsize w{};
        ioctl(master_, TIOCGWINSZ, &w);
        return {w.ws_row, w.ws_col};
    }
    void resize(unsigned short rows, unsigned short columns) const {
        winsize w{rows, columns, 0, 0};
        ioctl(master_, TIOCSWINSZ, &w);
    }

    int slave = -1;

private:
    void serve() {
        static const std::regex control("\x1b\\[8;([0-9]+);([0-9]+)t");
        std::string pending;  // received, not yet looked at for a whole control
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            char buffer[256];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::smatch m;
            // One read may bring several controls or part of one. Each match is cut off together
            // with what precedes it, and an unfinished control stays in pending for the next read.
            while (std::regex_search(pending, m, control)) {
                if (grants_)
                    resize(static_cast<unsigned short>(std::stoi(m[1])),
                           static_cast<unsigned short>(std::stoi(m[2])));
                pending = m.suffix();
            }
            // Recorded only after any resize is done: once sent() has returned a control, size()
            // already shows its effect, which the tests rely on.
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    bool grants_;
    int master_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

std::string size_control(int rows, int columns) {
    return std::string("\x1b[8;").append(std::to_string(rows)) + ";" + std::to_string(columns) + "t";
}

// A terminal that ignores the control: the size it was asked for, never fewer rows or
// columns than it has, and the refusal when it stays too small.
TEST(TerminalSize, ATerminalThatDoesNotGrowIsAskedOnceAndRefused) {
    struct Case {
        unsigned short rows, columns;
        bool fits;
        std::string request;
    };
    // The request takes the larger of the need and the present size in each dimension: 24 rows of
    // 132 columns ask for 25 and 132, 60 rows of 40 columns for 60 and 80.
    for (const Case& c : {Case{25, 80, true, ""}, Case{50, 132, true, ""},
                          Case{24, 80, false, size_control(25, 80)},
                          Case{25, 79, false, size_control(25, 80)},
                          Case{24, 132, false, size_control(25, 132)},
                          Case{60, 40, false, size_control(60, 80)}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        ResizingPty pty(c.rows, c.columns, false);
        ASSERT_TRUE(pty.ok());
        const TerminalFit fit = fit_terminal(pty.slave, 0ms);
        EXPECT_EQ(fit.fits, c.fits);
        EXPECT_EQ(fit.size, (TerminalSize{c.rows, c.columns}));
        EXPECT_EQ(pty.sent(), c.request);
        restore_terminal_size(pty.slave, fit);
        EXPECT_EQ(pty.sent(), "") << "its size never changed";
    }
}

TEST(TerminalSize, ATerminalThatGrowsIsUsedAndGivenItsSizeBack) {
    ResizingPty pty(24, 80, true);
    ASSERT_TRUE(pty.ok());
    const TerminalFit fit = fit_terminal(pty.slave, 10s);  // ends as soon as it has grown
    EXPECT_TRUE(fit.fits);
    EXPECT_EQ(fit.size, (TerminalSize{25, 80}));
    EXPECT_EQ(fit.original, (TerminalSize{24, 80}));
    EXPECT_EQ(pty.sent(), size_control(25, 80));

    restore_terminal_size(pty.slave, fit);
    EXPECT_EQ(pty.sent(), size_control(24, 80));
    EXPECT_EQ(pty.size(), (TerminalSize{24, 80}));
}

TEST(TerminalSize, AWindowResizedDuringTheRunKeepsItsNewSize) {
    ResizingPty pty(24, 80, true);
    ASSERT_TRUE(pty.ok());
    const TerminalFit fit = fit_terminal(pty.slave, 10s);
    ASSERT_TRUE(fit.fits);
    EXPECT_EQ(pty.sent(), size_control(25, 80));
    // Set from the far side, as when a user drags the window. 40x100 is no longer the 25x80 that
    // the fit ended with, so restoring must leave it alone and send no control.
    pty.resize(40, 100);
    restore_terminal_size(pty.slave, fit);
    EXPECT_EQ(pty.sent(), "");
    EXPECT_EQ(pty.size(), (TerminalSize{40, 100}));
}

TEST(TerminalSize, OutputThatIsNoTerminalFitsAndIsSentNothing) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const TerminalFit fit = fit_terminal(p[1], 0ms);
    EXPECT_TRUE(fit.fits);
    EXPECT_FALSE(fit.requested);
    restore_terminal_size(p[1], fit);
    // With the write end closed, read returns 0 at once on an empty pipe instead of blocking; a
    // stray byte would make it return 1.
    close(p[1]);
    char c;
    EXPECT_EQ(read(p[0], &c, 1), 0) << "nothing was written";
    close(p[0]);
}

// The refusal says how to grow the terminal where it runs: tmux and screen ignore the
// window-size control, and their own commands name only what is lacking.
TEST(TerminalSize, TheRefusalNamesTheFixOfTheTerminalAtHand) {
    struct Case {
        TerminalSize size;
        Multiplexer where;
        std::string advice;
    };
    // 24 rows of 70 columns lack both dimensions, 30 of 70 only columns, and the advice differs
    // accordingly. The 26 rows are the 25 needed plus one for tmux's status line.
    for (const Case& c : std::initializer_list<Case>{
             {{24, 80}, Multiplexer::tmux,
              "In tmux, run `tmux resize-window -y 25`, or use a terminal of at least\n"
              "26 rows when tmux's status line is on, then start relevel again.\n"},
             {{24, 70}, Multiplexer::tmux,
              "In tmux, run `tmux resize-window -x 80 -y 25`, or use a terminal of at least\n"
              "80 columns and 26 rows when tmux's status line is on, then start relevel again.\n"},
             {{30, 70}, Multiplexer::tmux,
              "In tmux, run `tmux resize-window -x 80`, or use a terminal of at least\n"
              "80 columns, then start relevel again.\n"},
             {{24, 80}, Multiplexer::screen,
              "In screen, run `screen -X height 25`, then start relevel again.\n"},
             {{24, 70}, Multiplexer::screen,
              "In screen, run `screen -X height 25 80`, then start relevel again.\n"},
             {{25, 70}, Multiplexer::screen,
              "In screen, run `screen -X width 80`, then start relevel again.\n"},
             {{24, 80}, Multiplexer::none,
              "Make the window at least 80x25, then start relevel again.\n"}}) {
        const std::string text = too_small_text(c.size, c.where);
        EXPECT_EQ(text, "relevel: the terminal is " + std::to_string(c.size.columns) + "x" +
                            std::to_string(c.size.rows) + "; it needs at least 80x25.\n" +
                            c.advice);
        std::size_t start = 0;
        // The length leaves out the newline, so 79 keeps the last of 80 columns free.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 79u) << text;
    }
    // The first value wins when both are set, and an empty value counts as unset.
    EXPECT_EQ(multiplexer_from("/tmp/tmux-0/default,1,0", "12.pts-1.host"), Multiplexer::tmux);
    EXPECT_EQ(multiplexer_from(nullptr, "12.pts-1.host"), Multiplexer::screen);
    EXPECT_EQ(multiplexer_from("", ""), Multiplexer::none);
}

}  // namespace
}  // namespace relevel
