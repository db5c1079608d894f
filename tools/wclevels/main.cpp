// wclevels: a read-only census of the security levels of a Wildcat! 3.x BBS, run from the
// BBS main directory: every level SECLEVEL.DAT defines with the number of active users
// carrying it, and every level active users carry that SECLEVEL.DAT no longer defines.
// The files are read through the same file layer and data-file readers as relevel.
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/file_checks.h"
#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/program_end.h"
#include "terminal_screen/cp437.h"
#include "terminal_screen/emulated_pc.h"
#include "launch/host_start.h"
#include "launch/command_line.h"
#include "launch/run_report.h"
#include "platform/run_time_error.h"
#include "wcdata/bbs_config.h"
#include "wcdata/layouts.h"
#include "wcdata/level_table.h"
#include "wcdata/record_access.h"
#include "wcdata/user_database.h"
#include "offscreen.h"

namespace relevel::census {
namespace {

constexpr const char* help_text =
    "usage: wclevels [--help | --version]\n"
    "\n"
    "Lists the security levels of a Wildcat! 3.x BBS: every level defined in\n"
    "SECLEVEL.DAT with the number of active users that carry it, and every level\n"
    "that active users in ALLUSERS.DAT still carry but SECLEVEL.DAT no longer\n"
    "defines; those need a rename with relevel. It writes nothing.\n"
    "\n"
    "Run it without arguments from the BBS main directory, like relevel; the user\n"
    "file is found the same way (RELEVEL_DRIVE_<letter> maps a DOS drive). When the\n"
    "user file could be more than one file, it lists them and names the setting.\n"
    "\n"
    "Exit status:\n"
    "  0  all three files were read\n"
    "  1  a file is missing or could be more than one file, MAKEWILD.DAT names no\n"
    "     usable user-file directory, or the user file cannot be read to its end\n"
    "     (records too short, or 4 GiB or more)\n"
    "  2  a file could not be read, a bad argument, or the output could not be\n"
    "     written\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version and the licence\n"
    "\n"
    "See wclevels(1) for more, or README.txt beside the Windows programs.\n";

struct LevelRow {
    std::string level;  // CP437 bytes as stored
    int32_t active = 0;
    bool defined = false;
};

struct Census {
    std::string bbs_name;
    std::string user_file;  // host path, as shown (UTF-8)
    int32_t record_length = 0;
    int32_t records = 0;
    int32_t active = 0;
    int32_t active_without_level = 0;
    std::vector<LevelRow> levels;  // SECLEVEL.DAT order, then undefined ones as first met
};

// Ends the census with a status and a message for standard error.
struct Stop {
    int status;
    std::string message;
};

void count_level(Census& c, const std::string& level) {
    for (auto& row : c.levels)
        if (row.level == level) {
            ++row.active;
            return;
        }
    c.levels.push_back({level, 1, false});
}

// Opens the user file read-only (the census never writes, and a run of relevel may hold
// the file's write lock) and sizes the record buffer from the header as the pass does.
void open_user_file_read_only(RunState& state) {
    open_data_file(state, state.bbs_config.user_file_path, 0x40);
    read_user_header(state);
}

// Every file a name could mean (what names it), and the setting that settles them.
std::string rivals_text(const HostDos& dos, const std::string& what,
                        const std::vector<std::string>& paths, char drive) {
    std::string text = what + " could be any of these files:\n";
    for (const std::string& p : paths) text += "  " + dos.shown_path(p) + "\n";
    if (drive != 0)
        return text + "wclevels: set RELEVEL_DRIVE_" + drive + " to the folder of drive " +
               drive + ": to say which";
    return text + "wclevels: DOS cannot tell their names apart; move all but one away";
}

// Why a file the search did not find is missing: its letter-case twins, which DOS cannot
// tell apart, or else the words given.
Stop missing(const HostDos& dos, const std::string& what, std::string not_found) {
    const std::vector<std::string>& twins = dos.notes().rivals;
    if (!twins.empty()) return Stop{1, rivals_text(dos, what, twins, 0)};
    return Stop{1, std::move(not_found)};
}

Census take_census(RunState& state, const HostDos& dos) {
    Census c;
    state.dos_version_number = dos_version(state);
    state.dos_class = dos_class_of(state.dos_version_number);

    if (!file_present(state, "MAKEWILD.DAT"))
        throw missing(dos, "MAKEWILD.DAT", "no MAKEWILD.DAT in the current directory");
    state.error_context = "MAKEWILD.DAT";
    state.bbs_config = load_bbs_config(state);
    c.bbs_name = state.bbs_config.bbs_name;
    if (bad_path_information(state.bbs_config))
        throw Stop{1, "MAKEWILD.DAT names no usable user-file directory (bad path information)"};

    state.error_context = "SECLEVEL.DAT";
    if (!file_present(state, "SECLEVEL.DAT"))
        throw missing(dos, "SECLEVEL.DAT", "no SECLEVEL.DAT in the current directory");
    load_level_names(state);
    for (int i = 0; i < state.level_count; ++i)
        c.levels.push_back({state.level_names[static_cast<std::size_t>(i)], 0, true});

    const std::string& path = state.bbs_config.user_file_path;
    const std::string what = "user file " + cp437_text_to_utf8(path);
    const bool present = file_present(state, path);
    DosNameRules::Candidates found = dos.candidates(path);
    if (found.paths.size() > 1) throw Stop{1, rivals_text(dos, what, found.paths, found.drive)};
    if (!present) throw missing(dos, what, what + " not found" + not_found_where(dos, path));
    // A name DOS's search matched by a wildcard opens nothing: the open then says so.
    c.user_file =
        found.paths.empty() ? cp437_text_to_utf8(path) : dos.shown_path(found.paths.front());

    state.error_context = "ALLUSERS.DAT";
    open_user_file_read_only(state);
    c.record_length = state.user_record_length;
    const std::string refusal = user_file_refusal(state);
    if (!refusal.empty()) {
        close_data_file(state);
        throw Stop{1, refusal + " (records of at least " +
                          std::to_string(allusers_layout::shortest_record) +
                          " bytes, below 4 GiB, are read)"};
    }
    UserRecordView view;
    for (int32_t n = 1;; ++n) {
        UserRecordStatus s = read_user_record(state, n, view);
        if (s == UserRecordStatus::end_of_data) break;
        ++c.records;
        if (s != UserRecordStatus::active) continue;
        ++c.active;
        if (view.security_level.empty()) ++c.active_without_level;
        else count_level(c, view.security_level);
    }
    close_data_file(state);
    return c;
}

std::string padded(std::string_view bytes, std::size_t width) {
    std::string out = cp437_text_to_utf8(bytes);
    if (bytes.size() < width) out.append(width - bytes.size(), ' ');
    return out;
}

std::string format_census(const Census& c) {
    std::ostringstream out;
    out << "BBS name:   " << cp437_text_to_utf8(c.bbs_name) << "\n";
    out << "User file:  " << c.user_file << "\n";
    out << "Records:    " << c.records << " of " << c.record_length << " bytes, " << c.active
        << " active\n\n";
    out << "Level       Active users\n";
    out << "----------  ------------\n";
    for (const auto& row : c.levels) {
        std::string name = row.level.empty() ? "(empty)" : row.level;
        out << padded(name, 10) << "  " << std::setw(12) << row.active;
        if (!row.defined) out << "  not in SECLEVEL.DAT: needs a rename";
        out << "\n";
    }
    if (c.active_without_level > 0)
        out << padded("(none)", 10) << "  " << std::setw(12) << c.active_without_level
            << "  active users without a level\n";
    return out.str();
}

int run() {
    OffscreenConsole console;
    std::unique_ptr<Clock> clock = make_host_clock();
    SilentTones tones;
    EmulatedPc hardware(true);
    std::unique_ptr<HostDos> dos = make_host_dos();
    NoSignals signals;
    RunState state(Platform{console, *clock, tones, hardware, *dos, signals});
    try {
        return write_stdout("wclevels", format_census(take_census(state, *dos)));
    } catch (const Stop& stop) {
        write_stderr("wclevels: " + stop.message + "\n");
        return stop.status;
    } catch (const RunEnded&) {
        // A reader met a file-layer failure and reported its ECode.
        write_stderr("wclevels: " + ecode_failure_text(state, *dos) + "\n");
    } catch (const RunTimeError& e) {
        write_stderr("wclevels: run-time error " + std::to_string(e.number) + " reading " +
                     state.error_context + "\n");
    }
    return 2;  // program_end has closed the file the reader left open
}

}  // namespace
}  // namespace relevel::census

int main(int argc, char** argv) {
    if (!relevel::set_up_standard_streams()) return relevel::usage_status;
    if (auto status = relevel::handle_no_argument_command_line(
            "wclevels", relevel::program_arguments(argc, argv), relevel::census::help_text))
        return *status;
    return relevel::census::run();
}
