#include "launch/run_report.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "host/output_sink.h"
#include "launch/host_start.h"
#include "platform/run_time_error.h"

namespace relevel {

void write_run_report(const RunState& state, const HostDos& dos) {
    // A terminal whose output is stopped (Ctrl-S, a frozen link) would hold the end of the
    // run, one a signal has cut short too: on a terminal the line is left out when it
    // takes none of it for a second.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    FdSink sink(STDERR_FILENO, nullptr,
                terminal ? std::optional<std::chrono::milliseconds>(std::chrono::seconds(1))
                         : std::nullopt);
    try {
        sink.write(host_output_text(run_report_line(state, dos) + "\n"));
    } catch (const RunTimeError&) {
        // Standard error cannot be written: there is nowhere else to say it.
    }
}

}  // namespace relevel
