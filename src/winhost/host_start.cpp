// The Windows host's start of the programs.
#include "launch/host_start.h"

#include <windows.h>

#include <cstdio>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "launch/run_report.h"
#include "winhost/win_platform.h"

namespace relevel {

bool set_up_standard_streams() { return true; }

int run_relevel_on_host_console() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    int rows = 0;
    int columns = 0;
    if (console_too_small(output, rows, columns)) {
        std::fprintf(stderr, "relevel: the console window is %dx%d; it needs at least 80x25.\n",
                     columns, rows);
        return 1;
    }
    WinPlatform host(input, output);
    RunState state(host.platform());
    const int status = run_with_error_trap(state, main_sequence);
    host.console.restore();
    write_run_report(state, host.dos);
    return status;
}

std::string host_output_text(std::string_view utf8) { return std::string(utf8); }

std::unique_ptr<HostDos> make_host_dos() { return std::make_unique<WinDos>(); }

std::unique_ptr<Clock> make_host_clock() { return std::make_unique<WinClock>(nullptr, nullptr); }

}  // namespace relevel
