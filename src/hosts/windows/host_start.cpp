// The Windows host's start of the programs.
#include "main_support/host_start.h"

#include <windows.h>

#include <string>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "main_support/run_report.h"
#include "hosts/windows/close_prompt.h"
#include "hosts/windows/win_platform.h"

namespace relevel {

bool set_up_standard_streams() { return true; }

namespace {

// The run on a console of the right size, its screen left and the line after it written.
int run_on_console(WinPlatform& host, bool keep_window) {
    RunState state(host.platform());
    const int status = run_exit_status(state, host.dos, run_with_error_trap(state, main_sequence));
    host.console.restore();
    write_run_report(state, host.dos, /*screen_shown=*/true);
    if (keep_window) {
        press_any_key_to_close(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                               host.signals.wake_event(), /*below_screen=*/true);
    }
    return status;
}

}  // namespace

int run_relevel_on_host_console() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    // The screen is drawn with the console's own calls: on a file, a pipe or a terminal
    // without a Windows console (mintty without ConPTY) there is nothing to draw on.
    DWORD mode = 0;
    if (!GetConsoleMode(output, &mode)) {
        write_standard_error(
            "relevel: standard output is not a console window (a file, a pipe, or a\n"
            "terminal without a Windows console); run relevel in Command Prompt, PowerShell\n"
            "or Windows Terminal, without > or |.\n");
        return 1;
    }
    const bool keep_window = alone_on_console();
    int rows = 0;
    int columns = 0;
    if (console_too_small(output, rows, columns)) {
        WinSignals signals;
        write_standard_error("relevel: the console window is " + std::to_string(columns) + "x" +
                             std::to_string(rows) +
                             "; it needs at least 80x25.\n"
                             "Make the window larger (drag its edge, or set its size under\n"
                             "Properties, Layout), then start relevel again.\n");
        if (keep_window) press_any_key_to_close(input, output, signals.wake_event(), false);
        return 1;
    }
    WinPlatform host(input, output);
    return run_on_console(host, keep_window);
}

std::string host_output_text(std::string_view utf8) { return std::string(utf8); }

std::unique_ptr<HostDos> make_host_dos() { return std::make_unique<WinDos>(); }

std::unique_ptr<Clock> make_host_clock() { return std::make_unique<WinClock>(nullptr, nullptr); }

}  // namespace relevel
