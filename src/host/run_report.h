#pragma once
// The line after the run (host_common/run_report.h) on a POSIX standard error.

namespace relevel {

struct RunState;
class HostDos;

// Writes the line and a line end to standard error; on a terminal that takes none of it
// within a second (its output stopped), the line is left out.
void write_run_report(const RunState& state, const HostDos& dos);

}  // namespace relevel
