#include "errors/error_trap.h"

#include <exception>
#include <new>

#include "doslayer/dos_queries.h"
#include "driver/run_state.h"
#include "errors/number_text.h"
#include "errors/program_end.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"
#include "screen/frame.h"
#include "screen/wait.h"

namespace relevel {

namespace {

// How often the trap may be entered in one run; a console that keeps failing while the
// trap shows its texts must not keep the run alive.
constexpr int max_trap_entries = 3;

// The end of a run whose error handling itself failed: the files are closed without
// touching the console again, and the run ends with the failure status.
[[noreturn]] void end_without_console(RunState& state) {
    state.exit_status = exit_status::failed;
    try {
        state.platform.dos.close_all_files();
        if (state.open_handle != 0) close_with_rc(state.files, state.open_handle, state.close_rc);
    } catch (...) {
        // Nothing more can be done; the status still tells of the failure.
    }
    throw RunEnded{state.exit_status};
}

const char* dos_text(int16_t number) {
    switch (number) {
        case 70: return "DOS REFUSES ACCESS TO TARGET FILE - CHECK DIRECTORY";
        case 71: return "FLOPPY DISK DOOR IS OPEN - CLOSE IT, THEN START OVER";
        case 72: return "FAULTY FLOPPY DISK - PLEASE USE ANOTHER";
        default: return nullptr;
    }
}

void final_notice(RunState& state) {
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

void dos_text_step(RunState& state) {
    if (const char* text = dos_text(state.error_number)) state.screen.message_line = text;
    clear_rows(state.screen, 22, 23);
    state.platform.console.move_to_row(22);
    const std::string text = state.screen.message_line;
    show_message(state.screen, text);
    timed_termination(state);
}

}  // namespace

void error_trap(RunState& state, int16_t number) {
    state.exit_status = exit_status::failed;
    // Steps run while the error is being handled: a new error here ends the run at once.
    try {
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
    } catch (const RunTimeError&) {
        state.error_number = number;  // the error the run ends with, for the line after it
        end_without_console(state);
    } catch (const std::exception&) {
        state.error_number = number;
        end_without_console(state);
    }
    // From here on the error has been handled: a new one enters the trap afresh.
    if (number <= 69) final_notice(state);
    dos_text_step(state);
    throw RunEnded{state.exit_status};  // not reached: both steps end in program_end
}

int run_with_error_trap(RunState& state, void (*body)(RunState&)) {
    enum class Step { body, trap, signal_end };
    Step step = Step::body;
    int16_t number = 0;
    int trap_entries = 0;
    for (;;) {
        int new_error = 0;
        try {
            switch (step) {
                case Step::body:
                    body(state);
                    program_end(state);
                case Step::trap:
                    error_trap(state, number);
                case Step::signal_end:
                    program_end(state);
            }
        } catch (const RunEnded& ended) {
            return ended.status;
        } catch (const SignalEnd& signal) {
            if (step == Step::signal_end) return state.exit_status;
            state.exit_status = exit_status::signal_base + signal.signal;
            step = Step::signal_end;
            continue;
        } catch (const RunTimeError& error) {
            new_error = error.number;
        } catch (const std::bad_alloc&) {
            new_error = runtime_err::out_of_memory;
        } catch (const std::exception&) {
            new_error = runtime_err::illegal_function_call;
        }
        // A run-time error: while a signal ends the run, that ending just stops.
        if (step == Step::signal_end) return state.exit_status;
        if (++trap_entries > max_trap_entries) {
            try {
                end_without_console(state);
            } catch (const RunEnded& ended) {
                return ended.status;
            }
        }
        number = static_cast<int16_t>(new_error);
        step = Step::trap;
    }
}

}  // namespace relevel
