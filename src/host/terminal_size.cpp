#include "host/terminal_size.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/console.h"

namespace relevel {
namespace {

// The size of the terminal on fd; zero when fd is not one or does not know its size.
TerminalSize current_size(int fd) {
    winsize size{};
    if (isatty(fd) != 1 || ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
}

bool big_enough(TerminalSize s) { return s.rows >= screen_rows && s.columns >= screen_columns; }

// Sends the window-size control; false when the terminal took none of it.
bool ask_for_size(int fd, TerminalSize s) {
    char control[32];
    int n = std::snprintf(control, sizeof control, "\x1b[8;%d;%dt", s.rows, s.columns);
    const char* p = control;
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

TerminalFit fit_terminal(int fd, std::chrono::milliseconds wait) {
    TerminalFit fit;
    fit.original = fit.size = current_size(fd);
    if (fit.size == TerminalSize{} || big_enough(fit.size)) return fit;
    const TerminalSize wanted{std::max(fit.size.rows, screen_rows),
                              std::max(fit.size.columns, screen_columns)};
    fit.requested = ask_for_size(fd, wanted);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (fit.requested && !big_enough(fit.size) && std::chrono::steady_clock::now() < deadline) {
        poll(nullptr, 0, 10);
        fit.size = current_size(fd);
    }
    fit.fits = big_enough(fit.size);
    return fit;
}

void restore_terminal_size(int fd, const TerminalFit& fit) {
    if (!fit.requested || fit.size == fit.original || current_size(fd) != fit.size) return;
    ask_for_size(fd, fit.original);
}

}  // namespace relevel
