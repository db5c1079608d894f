// The POSIX host's start of the programs.
#include "launch/host_start.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "launch/run_report.h"
#include "host/host_platform.h"
#include "host/terminal_size.h"

namespace relevel {

namespace {

// How long a terminal that was asked to grow has to do it.
constexpr std::chrono::milliseconds resize_wait{1000};

}  // namespace

int run_relevel_on_host_console() {
    std::setlocale(LC_ALL, "");
    const TerminalFit fit = fit_terminal(1, resize_wait);
    if (!fit.fits) {
        restore_terminal_size(1, fit);
        const std::string text = too_small_text(
            fit.size, multiplexer_from(std::getenv("TMUX"), std::getenv("STY")));
        std::fputs(text.c_str(), stderr);
        return 1;
    }

    int status = 0;
    {
        HostPlatform host;
        RunState state(host.platform());
        status = run_with_error_trap(state, main_sequence);
        host.console.restore();
        write_run_report(state, host.dos, host.console.shows_screen());
    }
    restore_terminal_size(1, fit);
    return status;
}

std::unique_ptr<HostDos> make_host_dos() { return std::make_unique<PosixDos>(); }

std::unique_ptr<Clock> make_host_clock() { return std::make_unique<PosixClock>(); }

}  // namespace relevel
