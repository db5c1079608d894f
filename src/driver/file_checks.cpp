// Presence of the three Wildcat files, and loading MAKEWILD.DAT and SECLEVEL.DAT.
#include "driver/file_checks.h"

#include <string>

#include "doslayer/dos_queries.h"
#include "driver/run_state.h"
#include "errors/program_end.h"
#include "screen/colour.h"
#include "screen/frame.h"
#include "screen/wait.h"
#include "wcdata/bbs_config.h"
#include "wcdata/level_table.h"

namespace relevel {

namespace {

[[noreturn]] void bad_path_exit(RunState& state) {
    Console& console = state.platform.console;
    console.clear_screen();
    console.move_to(10, 10);
    console.print("Error reading MAKEWILD.DAT -- bad path information.");
    console.print_line_end();
    console.print_line_end();
    program_end(state);
}

// The refusal of a user file found in more than one place; drive names the setting that
// settles it (0: none does). A setting already made leads to one of the files and the
// current folder to another (a practice copy run with the live drive's setting): it is
// to be checked.
std::string rivals_message(RunState& state, char drive) {
    std::string text = "ALLUSERS.DAT is found in more than one place -- ";
    if (drive == 0) return text + "nothing done.";
    const char* act = state.platform.dos.drive_is_set(drive) ? "check" : "set";
    return text + act + " RELEVEL_DRIVE_" + drive + ".";
}

}  // namespace

bool file_present(RunState& state, const std::string& name) {
    uint16_t count = 0;
    count_matching_files(state.files, name + '\0', count);
    return count != 0;
}

void exit_with_message(RunState& state, int16_t row, std::string_view text) {
    state.platform.console.move_to_row(row);
    show_message(state.screen, text);
    wait_seconds(state.screen, 2);
    program_end(state);
}

void file_checks(RunState& state) {
    if (!file_present(state, "MAKEWILD.DAT")) {
        set_colour(state.screen, 15, 0);
        exit_with_message(state, 12, "No MAKEWILD.DAT in the current directory - nothing done.");
    }

    state.error_context = "ERROR reading MAKEWILD.DAT";
    state.bbs_config = load_bbs_config(state);
    if (bad_path_information(state.bbs_config)) bad_path_exit(state);

    state.error_context = "ERROR reading SECLEVEL.DAT";
    if (!file_present(state, "SECLEVEL.DAT"))
        exit_with_message(state, 22, "SECLEVEL.DAT not found in current directory -- nothing done.");
    load_level_names(state);

    const bool present = file_present(state, state.bbs_config.user_file_path);
    // A name that could mean another file too is left alone: the wrong copy might change.
    // One that DOS finds nowhere may have rivals too: letter-case twins, which DOS cannot
    // tell apart.
    const std::string user_file = state.bbs_config.user_file_path + '\0';
    // A drive the current folder is not on has no folder that can be guessed.
    if (const char unmapped = unmapped_drive(state.files, user_file)) {
        exit_with_message(state, 22,
                          std::string("ALLUSERS.DAT is on drive ") + unmapped +
                              ":, not this folder's -- set RELEVEL_DRIVE_" + unmapped + ".");
    }
    char drive = 0;
    if (name_has_rivals(state.files, user_file, drive))
        exit_with_message(state, 22, rivals_message(state, drive));
    if (!present)
        exit_with_message(state, 22, "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.");
    // A change to a file with another name changes that one too: a backup made with ln.
    if (file_has_other_names(state.files, user_file))
        exit_with_message(state, 22,
                          "ALLUSERS.DAT has another name (a hard link) -- copy it with cp first.");
}

}  // namespace relevel
