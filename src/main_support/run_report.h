#pragma once
// The one line relevel writes on standard error once program_end has left the final
// screen: the host file the run changed, or meant and left alone, and how the run ended,
// in plain words. Nothing of it reaches the 80x25 screen before the end. Each host writes
// the line its own way (hosts/posix/posix_run_report.cpp, hosts/windows/win_run_report.cpp): where
// it goes is the host's, its words are run_report_text's.
#include <string>
#include <string_view>

#include "main_support/report_text.h"

namespace relevel {

struct RunState;
class HostDos;

// Where a DOS name that led nowhere was looked for, as words to follow "not found": the
// current directory, the folders a guessed drive root was looked for in and the setting
// that names it, or a mapped drive's folder.
std::string not_found_where(const HostDos& dos, std::string_view dos_name);

// Why a DOS name on a drive no folder stands for (drive, a letter) is left alone, and the
// setting to make: words to follow the name and ": ".
std::string unmapped_drive_text(const HostDos& dos, char drive);

// A failed file-layer call (state.ecode above 0) in words, as the line gives it: the host
// file, or the DOS name when none was found, then the cause and the ECode:
// "PATH: CAUSE (ECode N)".
std::string ecode_failure_text(const RunState& state, const HostDos& dos);

// What ended a run by signal `signal`, as words to follow "ended by ": the signal's
// number ("signal 2"), or the host's name of the event that stands for it.
using SignalWords = std::string (*)(int signal);
std::string signal_number_words(int signal);

// The line for the run that ended in state over dos, its host paths marked so that it can
// be shortened to fit a row, with its brief wording for a row too narrow even then.
ReportText run_report_text(const RunState& state, const HostDos& dos,
                           SignalWords ended_by = signal_number_words);
// The same line whole, without its line end.
std::string run_report_line(const RunState& state, const HostDos& dos,
                            SignalWords ended_by = signal_number_words);

// The exit status of a run that run_with_error_trap gave status: a pass whose changes went
// to a file no longer at the user file's path (replaced during the pass) is a failure.
int run_exit_status(const RunState& state, const HostDos& dos, int status);

// Writes the line and a line end to standard error, as the host does it. screen_shown:
// the console's final screen stands on its terminal (it was drawn there and the terminal
// was not handed back to the shell), so that a line on the same terminal must leave it
// whole. On POSIX that line goes below the screen or on its row 24, shortened to fit the
// row, and one the terminal takes none of within a second (its output stopped) is left
// out; elsewhere it is written whole. On Windows, as wide characters to a console and
// as UTF-8 to a file or a pipe. Defined by each host.
void write_run_report(const RunState& state, const HostDos& dos, bool screen_shown);

}  // namespace relevel
