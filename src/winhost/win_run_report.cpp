#include "launch/run_report.h"

#include "launch/host_start.h"
#include "winhost/win_signals.h"

namespace relevel {

void write_run_report(const RunState& state, const HostDos& dos) {
    write_standard_error(run_report_line(state, dos, console_event_words) + "\n");
}

}  // namespace relevel
