#pragma once
// The catch-all run-time error trap.
#include <cstdint>

namespace relevel {

struct RunState;

// Handles run-time error `number`: tones, the error-context text on row 20, the text for
// the number on rows 21-23, the wait, and the end of the run. Never returns.
[[noreturn]] void error_trap(RunState& state, int16_t number);

// Arms the error trap and runs body, which ends the run by program_end (or by a run-time
// error, which the trap ends, or a terminating signal). Gives the run's exit status.
int run_with_error_trap(RunState& state, void (*body)(RunState&));

}  // namespace relevel
