#pragma once
// The single end of every run, the ECode report and the timed termination notice.
#include <cstdint>

#include "platform/run_ends.h"

namespace relevel {

struct RunState;

namespace exit_status {
constexpr int converted = 0;           // the conversion pass reached its summary
constexpr int ended_before_pass = 1;   // a refusal, a missing file, bad path, small terminal
constexpr int failed = 2;              // report_ecode_error or error_trap
constexpr int signal_base = 128;       // + the signal number
}  // namespace exit_status

// Closes what is open, restores colour 7 on 0, leaves the cursor at the start of row 24
// and ends the run with state.exit_status.
[[noreturn]] void program_end(RunState& state);

// Shows "ECode error: <ecode>, Element: 0" on row 22 and ends the run (exit status 2).
[[noreturn]] void report_ecode_error(RunState& state);

// For error numbers 70-72: the 15-second notice on row 23; then program_end.
[[noreturn]] void timed_termination(RunState& state);

}  // namespace relevel
