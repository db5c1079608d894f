#pragma once
// The one line relevel writes on standard error once program_end has left the final
// screen: the host file the run changed, or meant and left alone, and how the run ended,
// in plain words. Nothing of it reaches the 80x25 screen before the end.
#include <string>

namespace relevel {

struct RunState;
class PosixDos;

// The line, without its line end, for the run that ended in state over dos.
std::string run_report_line(const RunState& state, const PosixDos& dos);

// Writes that line and a line end to standard error.
void write_run_report(const RunState& state, const PosixDos& dos);

}  // namespace relevel
