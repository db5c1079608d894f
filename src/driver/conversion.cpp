// The pass over the user database.
#include "driver/conversion.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "driver/file_checks.h"
#include "driver/run_state.h"
#include "errors/number_text.h"
#include "errors/program_end.h"
#include "platform/run_ends.h"
#include "platform/signals.h"
#include "screen/colour.h"
#include "screen/frame.h"
#include "screen/wait.h"
#include "wcdata/record_access.h"
#include "wcdata/user_database.h"

namespace relevel {

namespace {

constexpr int value_column = 34;
constexpr std::size_t name_columns = 30;  // the user name and its tail of spaces
constexpr std::size_t level_tail = 10;
// The tails are cut from this, so showing a record allocates nothing.
constexpr std::string_view spaces = "                              ";
static_assert(spaces.size() == name_columns && level_tail <= name_columns);

void set_up_screen(RunState& state) {
    Console& console = state.platform.console;
    wait_seconds(state.screen, 1);
    clear_rows(state.screen, 7, 22);
    set_colour(state.screen, 15, 1);
    console.move_to_row(8);
    show_message(state.screen, "Converting " + state.old_level + " to " + state.new_level);
    console.move_to_row(10);
    show_message(state.screen, "Scanning Wildcat! User database for changes");
    console.move_to(12, 18);
    set_colour(state.screen, 14, 1);
    console.print("     User Name: ");
    console.move_to(14, 18);
    console.print("Security Level: ");
    set_colour(state.screen, 11, 1);
}

// A record length that cannot hold the level field would put reads and the rewrite
// outside the record, and records past what DOS positions address would go unexamined:
// such a file is left alone before any record is read.
void refuse_unworkable_user_file(RunState& state) {
    const std::string refusal = user_file_refusal(state);
    if (refusal.empty()) return;
    close_data_file(state);
    set_colour(state.screen, 15, 0);
    exit_with_message(state, 22, refusal + " -- nothing done.");
}

// Prints text and a tail of spaces after it in one print: the pass shows a record with two.
void print_with_tail(Console& console, std::string_view text, std::size_t tail) {
    std::array<char, 64> line;
    const std::size_t n = std::min(text.size(), line.size() - tail);
    std::copy_n(text.begin(), n, line.begin());
    std::copy_n(spaces.begin(), tail, line.begin() + static_cast<std::ptrdiff_t>(n));
    console.print(std::string_view(line.data(), n + tail));
}

void show_record(RunState& state, const UserRecordView& view) {
    Console& console = state.platform.console;
    console.move_to(12, value_column);
    const std::size_t tail =
        view.user_name.size() < name_columns ? name_columns - view.user_name.size() : 0;
    print_with_tail(console, view.user_name, tail);
    console.move_to(14, value_column);
    print_with_tail(console, view.security_level, level_tail);
}

// The count of the records modified: " 1 user record", " 2 user records".
std::string modified_records(int32_t count) {
    return basic_number_text(count) + " user record" + (count == 1 ? "" : "s");
}

// The account of the pass in the summary's rows and colours: first on row 18, then, when
// there is one, second on row 20.
void show_account(RunState& state, const std::string& first, const std::string& second) {
    Console& console = state.platform.console;
    console.move_to_row(18);
    set_colour(state.screen, 15, 0);
    show_message(state.screen, first);
    if (second.empty()) return;
    console.move_to_row(20);
    show_message(state.screen, second);
}

[[noreturn]] void summary(RunState& state) {
    state.exit_status = exit_status::converted;
    if (state.modified_count == 0) {
        show_account(state, "NO user records matched " + state.old_level, {});
    } else {
        show_account(state, modified_records(state.modified_count) + " modified.",
                     "IMPORTANT: You MUST run WCREPAIR to correct USER record KEYS");
    }
    program_end(state);
}

// What a terminating signal in the middle of the pass leaves on the screen, in the rows
// and colours of the summary: the records modified before it, and that the run is to be
// made again (the records already converted no longer match, so a second run takes only
// the rest), then WCREPAIR once anything changed.
[[noreturn]] void tell_interruption(RunState& state, int signal) {
    const std::string before = " modified before the run was interrupted.";
    if (state.modified_count == 0) {
        show_account(state, "NO user records" + before, "Run RELEVEL again with the same answers.");
    } else {
        show_account(state, modified_records(state.modified_count) + before,
                     "Run RELEVEL again with the same answers, then you MUST run WCREPAIR");
    }
    raise_signal_end(signal);
}

void scan_records(RunState& state) {
    UserRecordView view;
    for (;;) {
        // Between two records, and only here: the display catches up (it may wait on a
        // stalled terminal), a stop asked for is taken, and a terminating signal ends the
        // run. So a record is never held across a stop or a wait, between its read and its
        // write-back, while another program may change it.
        state.platform.console.present_due();
        honour_signals(state.platform.signals);
        ++state.record_number;
        UserRecordStatus status = read_user_record(state, state.record_number, view);
        if (status == UserRecordStatus::end_of_data) break;
        if (status == UserRecordStatus::inactive) continue;
        show_record(state, view);
        if (view.security_level == state.old_level) {
            // A file cut short under the pass ends where it now ends, as at any end.
            if (!rewrite_user_level(state, state.record_number, state.new_level_field)) break;
            ++state.modified_count;
        }
    }
}

}  // namespace

void convert_user_database(RunState& state) {
    set_up_screen(state);

    state.error_context = "ERROR reading ALLUSERS.DAT";
    open_user_database(state);
    refuse_unworkable_user_file(state);

    state.record_number = 0;
    state.modified_count = 0;
    // Every other end raised in the pass goes on as it came.
    const RunOutcome outcome = run_catching_ends(
        [](void* s) { scan_records(*static_cast<RunState*>(s)); }, &state);
    switch (outcome.kind) {
        case RunOutcome::Kind::returned: break;
        case RunOutcome::Kind::signal: tell_interruption(state, outcome.value);
        case RunOutcome::Kind::ended: raise_run_ended(outcome.value);
        case RunOutcome::Kind::run_time_error: raise_run_time_error(outcome.value);
    }
    close_data_file(state);
    summary(state);
}

}  // namespace relevel
