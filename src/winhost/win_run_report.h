#pragma once
// The line after the run (host_common/run_report.h) on a Windows standard error.

namespace relevel {

struct RunState;
class HostDos;

// Writes the line and a line end to standard error: as wide characters to a console, as
// UTF-8 to a file or a pipe.
void write_run_report(const RunState& state, const HostDos& dos);

}  // namespace relevel
