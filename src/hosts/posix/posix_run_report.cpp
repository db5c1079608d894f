#include "main_support/run_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <optional>
#include <string>

#include "hosts/posix/locale_charset.h"
#include "hosts/posix/output_sink.h"
#include "hosts/posix/terminal_report_placement.h"
#include "hosts/posix/terminal_size.h"
#include "main_support/host_start.h"
#include "platform/run_time_error.h"

namespace relevel {

namespace {

// Whether two descriptors write to the same terminal.
bool same_terminal(int a, int b) {
    struct stat sa {}, sb {};
    return isatty(a) == 1 && isatty(b) == 1 && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

// SIGINT comes from the terminal's interrupt key: named as the key, as on Windows.
std::string posix_signal_words(int signal) {
    return signal == SIGINT ? "Ctrl-C" : signal_number_words(signal);
}

}  // namespace

void write_run_report(const RunState& state, const HostDos& dos, bool screen_shown) {
    // The console draws on standard output; a line on the same terminal is placed so that
    // the final screen stays whole.
    std::optional<TerminalSize> screen;
    if (screen_shown && same_terminal(STDOUT_FILENO, STDERR_FILENO))
        screen = terminal_size_of(STDERR_FILENO);
    const char* ellipsis = names_utf8(locale_codeset()) ? "\xe2\x80\xa6" : "...";
    const PlacedReport placed =
        placed_report(run_report_text(state, dos, posix_signal_words), screen, ellipsis);
    // A terminal whose output is stopped (Ctrl-S, a frozen link) would hold the end of the
    // run, one a signal has cut short too: on a terminal the line is left out when it
    // takes none of it for a second.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    FdSink sink(STDERR_FILENO, nullptr,
                terminal ? std::optional<std::chrono::milliseconds>(std::chrono::seconds(1))
                         : std::nullopt);
    try {
        sink.write(placed.to_row + host_output_text(placed.text) + placed.line_end);
    } catch (const RunTimeError&) {
        // Standard error cannot be written: there is nowhere else to say it.
    }
}

}  // namespace relevel
