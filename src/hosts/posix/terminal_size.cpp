/*
 * Measures a terminal through its descriptor, asks one that is too small to grow by writing an
 * escape sequence, and watches its size until it is big enough or the time is up. The TerminalFit
 * that comes out of this holds the sizes before and after, and restore_terminal_size needs that
 * same record to undo the change. For a terminal that stays too small, too_small_text words the
 * refusal from its size and the multiplexer that multiplexer_from found.
 */
#include "hosts/posix/terminal_size.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/console.h"

namespace relevel {
namespace {

bool big_enough(TerminalSize s) { return s.rows >= screen_rows && s.columns >= screen_columns; }

// Sends the window-size control; false when the terminal took none of it.
bool ask_for_size(int fd, TerminalSize s) {
    const std::string control = size_control(s);
    const char* p = control.data();
    auto n = static_cast<int>(control.size());
    // A write may take just part of the control, so the pointer and the count move on by what was
    // taken; a call that a signal interrupts is repeated.
    while (n > 0) {
        ssize_t written = ::write(fd, p, static_cast<size_t>(n));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        p += written;
        n -= static_cast<int>(written);
    }
    return true;
}

}  // namespace

std::string size_control(TerminalSize size) {
    return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

TerminalSize terminal_size_of(int fd) {
    winsize size{};
    if (isatty(fd) != 1 || ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
}

TerminalFit fit_terminal(int fd, std::chrono::milliseconds wait) {
    TerminalFit fit;
    fit.original = fit.size = terminal_size_of(fd);
    // Returns with fits still true and requested still false, so an unknown size is not refused
    // and restore_terminal_size later sends nothing.
    if (fit.size == TerminalSize{} || big_enough(fit.size)) return fit;
    // Each direction is raised on its own: a terminal of 100 columns by 20 rows is asked for 100
    // by 25, so its width is not cut to 80.
    const TerminalSize wanted{std::max(fit.size.rows, screen_rows),
                              std::max(fit.size.columns, screen_columns)};
    fit.requested = ask_for_size(fd, wanted);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // No reply is read from the terminal: a changed size is the sign that the request worked. A
    // request that could not be written skips the wait.
    while (fit.requested && !big_enough(fit.size) && std::chrono::steady_clock::now() < deadline) {
        // With no descriptors to watch, poll just sleeps for 10 ms between two looks at the size.
        poll(nullptr, 0, 10);
        fit.size = terminal_size_of(fd);
    }
    fit.fits = big_enough(fit.size);
    return fit;
}

Multiplexer multiplexer_from(const char* tmux, const char* sty) {
    // A variable that is set but empty counts as unset. TMUX is tried first, so it wins when both
    // are set.
    if (tmux != nullptr && *tmux != '\0') return Multiplexer::tmux;
    if (sty != nullptr && *sty != '\0') return Multiplexer::screen;
    return Multiplexer::none;
}

std::string too_small_text(TerminalSize size, Multiplexer where) {
    const bool short_of_rows = size.rows < screen_rows;
    const bool short_of_columns = size.columns < screen_columns;
    const std::string rows = std::to_string(screen_rows);
    const std::string columns = std::to_string(screen_columns);
    std::string text = "relevel: the terminal is " + std::to_string(size.columns) + "x" +
                       std::to_string(size.rows) + "; it needs at least " + columns + "x" +
                       rows + ".\n";
    switch (where) {
        case Multiplexer::tmux: {
            // tmux gives a window its client's rows less the status line, and takes a
            // size of its own for it with resize-window.
            std::string command = "tmux resize-window";
            if (short_of_columns) command += " -x " + columns;
            if (short_of_rows) command += " -y " + rows;
            std::string client = short_of_columns ? columns + " columns" : "";
            if (short_of_rows) {
                // One row more than the screen, 26, because the status line takes one from the
                // window. A 70x20 terminal gets "-x 80 -y 25" in the command and "80 columns and
                // 26 rows" here.
                client += (client.empty() ? "" : " and ") + std::to_string(screen_rows + 1) +
                          " rows when tmux's status line is on";
            }
            return text + "In tmux, run `" + command + "`, or use a terminal of at least\n" +
                   client + ", then start relevel again.\n";
        }
        case Multiplexer::screen: {
            std::string command = "screen -X ";
            // screen's height command takes a width as its second argument, so one command mends
            // both: 70x20 gives "height 25 80". The else branch relies on the size being short in
            // at least one direction.
            if (short_of_rows) {
                command += "height " + rows;
                if (short_of_columns) command += " " + columns;
            } else {
                command += "width " + columns;
            }
            return text + "In screen, run `" + command + "`, then start relevel again.\n";
        }
        case Multiplexer::none: break;
    }
    return text + "Make the window at least " + columns + "x" + rows +
           ", then start relevel again.\n";
}

void restore_terminal_size(int fd, const TerminalFit& fit) {
    // Compared with the size reached, not the size asked for, so growth in one direction alone is
    // undone too.
    if (!fit.requested || fit.size == fit.original || terminal_size_of(fd) != fit.size) return;
    ask_for_size(fd, fit.original);
}

}  // namespace relevel
