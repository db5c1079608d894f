#include "errors/error_trap.h"

#include "doslayer/dos_queries.h"
#include "driver/run_state.h"
#include "errors/number_text.h"
#include "errors/program_end.h"
#include "platform/run_ends.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"
#include "screen/frame.h"
#include "screen/wait.h"

namespace relevel {

namespace {

// How often the trap may be entered in one run; a console that keeps failing while the
// trap shows its texts must not keep the run alive.
constexpr int max_trap_entries = 3;

using Kind = RunOutcome::Kind;

// Runs step(state) under run_catching_ends.
template <typename State>
RunOutcome run_step(State& state, void (*step)(State&)) {
    struct Call {
        State& state;
        void (*step)(State&);
    } call{state, step};
    return run_catching_ends([](void* p) {
        Call& c = *static_cast<Call*>(p);
        c.step(c.state);
    }, &call);
}

// The end of a run whose error handling itself failed: the files are closed without
// touching the console again, and the run ends with the failure status.
[[noreturn]] void end_without_console(RunState& state) {
    state.exit_status = exit_status::failed;
    // Whatever fails here, nothing more can be done; the status still tells of it.
    run_step<RunState>(state, [](RunState& s) {
        s.platform.dos.close_all_files();
        if (s.open_handle != 0) close_with_rc(s.files, s.open_handle, s.close_rc);
    });
    raise_run_ended(state.exit_status);
}

// Raises again an end that run_catching_ends took and that is not this caller's.
[[noreturn]] void raise_again(const RunOutcome& outcome) {
    if (outcome.kind == Kind::signal) raise_signal_end(outcome.value);
    if (outcome.kind == Kind::run_time_error) raise_run_time_error(outcome.value);
    raise_run_ended(outcome.value);
}

const char* dos_text(int16_t number) {
    switch (number) {
        case 70: return "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY";
        case 71: return "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER";
        case 72: return "FAULTY FLOPPY DISK - PLEASE USE ANOTHER";
        default: return nullptr;
    }
}

[[noreturn]] void final_notice(RunState& state) {
    Console& console = state.platform.console;
    clear_rows(state.screen, 22, 23);
    console.move_to_row(22);
    show_message(state.screen, ">>PLEASE WRITE DOWN THE ERROR INFORMATION<<");
    state.platform.dos.close_all_files();
    console.move_to_row(23);
    show_message(state.screen, "Program will terminate in 15 seconds - or strike any key");
    wait_seconds(state.screen, 15);
    program_end(state);
}

[[noreturn]] void dos_text_step(RunState& state) {
    if (const char* text = dos_text(state.error_number)) state.screen.message_line = text;
    clear_rows(state.screen, 22, 23);
    state.platform.console.move_to_row(22);
    const std::string text = state.screen.message_line;
    show_message(state.screen, text);
    timed_termination(state);
}

// The trap's steps 1 to 7, which run while the error is being handled.
struct Handling {
    RunState& state;
    int16_t number;
};

void handle_error(Handling& handling) {
    RunState& state = handling.state;
    const int16_t number = handling.number;
    Console& console = state.platform.console;
    clear_rows(state.screen, 20, 23);
    console.move_to_row(20);
    play_tone(state.screen, 660);
    play_tone(state.screen, 550);
    state.error_number = number;
    if (!state.error_context.empty()) {
        show_message(state.screen, state.error_context);
        state.screen.message_line.clear();
    }
    if (number <= 69) {
        state.platform.dos.close_all_files();
        console.move_to_row(21);
        show_message(state.screen, " ++ TRACEBACK:" + basic_number_text(number));
    }
}

}  // namespace

void error_trap(RunState& state, int16_t number) {
    state.exit_status = exit_status::failed;
    // A new error while the error is being handled ends the run at once.
    Handling handling{state, number};
    const RunOutcome outcome = run_step(handling, handle_error);
    if (outcome.kind == Kind::run_time_error) {
        state.error_number = number;  // the error the run ends with, for the line after it
        end_without_console(state);
    }
    if (outcome.kind != Kind::returned) raise_again(outcome);
    // From here on the error has been handled: a new one enters the trap afresh.
    if (number <= 69) final_notice(state);
    dos_text_step(state);
}

namespace {

// A run under the trap: the step it is at, and the error the trap is to handle.
struct TrappedRun {
    enum class Step { body, trap, signal_end };
    RunState& state;
    void (*body)(RunState&);
    Step step = Step::body;
    int16_t number = 0;
};

void run_from_step(TrappedRun& run) {
    switch (run.step) {
        case TrappedRun::Step::body:
            run.body(run.state);
            program_end(run.state);
        case TrappedRun::Step::trap:
            error_trap(run.state, run.number);
        case TrappedRun::Step::signal_end:
            program_end(run.state);
    }
}

}  // namespace

int run_with_error_trap(RunState& state, void (*body)(RunState&)) {
    using Step = TrappedRun::Step;
    TrappedRun run{state, body};
    int trap_entries = 0;
    for (;;) {
        const RunOutcome outcome = run_step(run, run_from_step);
        switch (outcome.kind) {
            case Kind::ended:
                return outcome.value;
            case Kind::returned:  // not reached: every step ends in program_end
                return state.exit_status;
            case Kind::signal:
                if (run.step == Step::signal_end) return state.exit_status;
                state.exit_status = exit_status::signal_base + outcome.value;
                run.step = Step::signal_end;
                continue;
            case Kind::run_time_error:
                break;
        }
        // A run-time error: while a signal ends the run, that ending just stops.
        if (run.step == Step::signal_end) return state.exit_status;
        if (++trap_entries > max_trap_entries) {
            const RunOutcome ended = run_step<RunState>(state, end_without_console);
            return ended.kind == Kind::ended ? ended.value : state.exit_status;
        }
        run.number = static_cast<int16_t>(outcome.value);
        run.step = Step::trap;
    }
}

}  // namespace relevel
