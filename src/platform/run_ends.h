#pragma once
// The ends of a run that never return, and the one place that each comes back to. The
// core neither throws nor catches: it raises an end here and runs a step under
// run_catching_ends. The hosted builds throw and catch (src/thrown_ends); the DOS build
// jumps back (src/hosts/dos).

namespace relevel {

// Raised by program_end: the run is over and the process exits with `status`.
struct RunEnded {
    int status;
};

// How a step run under run_catching_ends ended.
struct RunOutcome {
    enum class Kind { returned, ended, signal, run_time_error };
    Kind kind = Kind::returned;
    int value = 0;  // the exit status, the signal number or the run-time error number
};

// Runs body(context); gives `returned` when it returned, or the end raised inside it.
// The hosted builds also take a failure of the C++ run-time there: memory exhaustion as
// run-time error 7, any other standard exception as 5.
RunOutcome run_catching_ends(void (*body)(void*), void* context);

// program_end's end of the run, with the exit status.
[[noreturn]] void raise_run_ended(int status);
// The end of the run by a terminating signal (SignalEnd).
[[noreturn]] void raise_signal_end(int signal);
// A run-time error in place of the failing operation (RunTimeError).
[[noreturn]] void raise_run_time_error(int number);

}  // namespace relevel
