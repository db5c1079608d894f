// The POSIX host's start of the programs.
#include "main_support/host_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "main_support/command_line.h"
#include "main_support/run_report.h"
#include "hosts/posix/host_platform.h"
#include "hosts/posix/locale_charset.h"
#include "hosts/posix/output_charset.h"
#include "hosts/posix/terminal_size.h"

namespace relevel {

namespace {

// How long a terminal that was asked to grow has to do it.
constexpr std::chrono::milliseconds resize_wait{1000};
// How long after that a reply to the request may still come in parts (over a slow link).
constexpr std::chrono::milliseconds reply_wait{1000};

}  // namespace

bool set_up_standard_streams() {
    std::setlocale(LC_ALL, "");
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: every one below it is open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return false;
        }
    }
    return true;
}

int run_relevel_on_host_console() {
    // Answers typed at a terminal while the screen goes to a file or a pipe would be typed
    // blind: refused before anything is read. Answers from a file or a pipe go with any
    // output.
    if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) != 1) {
        write_stderr(
            "relevel: standard output is not a terminal (a file or a pipe), but the answers\n"
            "would be typed at one; run relevel without > or |, or give the answers from a\n"
            "file: relevel <answers.txt >screen.txt.\n");
        return 1;
    }
    const TerminalFit fit = fit_terminal(1, resize_wait);
    if (!fit.fits) {
        restore_terminal_size(1, fit);
        write_stderr(too_small_text(fit.size,
                                    multiplexer_from(std::getenv("TMUX"), std::getenv("STY"))));
        return 1;
    }

    int status = 0;
    {
        HostPlatform host;
        if (fit.requested) host.console.expect_replies(reply_wait);
        // A signal that ends the process gives the terminal its size back too.
        if (fit.requested && fit.size != fit.original)
            host.signals.guard_size(1, fit.size, fit.original);
        RunState state(host.platform());
        status = run_exit_status(state, host.dos, run_with_error_trap(state, main_sequence));
        host.console.restore();
        write_run_report(state, host.dos, host.console.shows_screen());
    }
    restore_terminal_size(1, fit);
    return status;
}

std::string host_output_text(std::string_view utf8) {
    return OutputCharset(locale_codeset()).text(utf8);
}

std::unique_ptr<HostDos> make_host_dos() { return std::make_unique<PosixDos>(); }

std::unique_ptr<Clock> make_host_clock() { return std::make_unique<PosixClock>(); }

}  // namespace relevel
