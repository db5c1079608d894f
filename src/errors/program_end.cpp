#include "errors/program_end.h"

#include "doslayer/dos_queries.h"
#include "driver/run_state.h"
#include "errors/number_text.h"
#include "screen/frame.h"
#include "screen/wait.h"

namespace relevel {

void program_end(RunState& state) {
    Console& console = state.platform.console;
    state.platform.dos.close_all_files();
    if (state.open_handle != 0) close_with_rc(state.files, state.open_handle, state.close_rc);
    console.move_to(23, 79);
    console.set_colours(7, 0);
    console.print_line_end();
    console.present();
    raise_run_ended(state.exit_status);
}

void report_ecode_error(RunState& state) {
    state.exit_status = exit_status::failed;
    clear_rows(state.screen, 21, 23);
    state.platform.console.move_to_row(22);
    show_message(state.screen, "ECode error:" + basic_number_text(state.ecode) + ", Element:" +
                                   basic_number_text(state.element));
    timed_termination(state);
}

void timed_termination(RunState& state) {
    if (state.error_number >= 70 && state.error_number <= 72) {
        state.platform.console.set_colours(7, 0);
        state.platform.dos.close_all_files();
        state.platform.console.move_to_row(23);
        show_message(state.screen, "Program will terminate in 15 seconds");
        wait_seconds(state.screen, 15);
    }
    program_end(state);
}

}  // namespace relevel
