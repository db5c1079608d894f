#pragma once
// The one line relevel writes on standard error once program_end has left the final
// screen: the host file the run changed, or meant and left alone, and how the run ended,
// in plain words. Nothing of it reaches the 80x25 screen before the end. Each host writes
// the line its own way (host/run_report.cpp, winhost/win_run_report.cpp).
#include <string>
#include <string_view>

namespace relevel {

struct RunState;
class HostDos;

// Where a DOS name that led nowhere was looked for, as words to follow "not found": the
// current directory, the folders a guessed drive root was looked for in and the setting
// that names it, or a mapped drive's folder.
std::string not_found_where(const HostDos& dos, std::string_view dos_name);

// What ended a run by signal `signal`, as words to follow "ended by ": the signal's
// number ("signal 2"), or the host's name of the event that stands for it.
using SignalWords = std::string (*)(int signal);
std::string signal_number_words(int signal);

// The line, without its line end, for the run that ended in state over dos.
std::string run_report_line(const RunState& state, const HostDos& dos,
                            SignalWords ended_by = signal_number_words);

// Writes the line and a line end to standard error, as the host does it: on POSIX, on a
// terminal that takes none of it within a second (its output stopped) the line is left
// out; on Windows, as wide characters to a console and as UTF-8 to a file or a pipe.
// Defined by each host.
void write_run_report(const RunState& state, const HostDos& dos);

}  // namespace relevel
