#pragma once
// What each host gives the programs: the host library built for the system (src/hosts/posix or
// src/hosts/windows) defines these, so that the mains of relevel and its tools are the same for
// every host.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos_emulation/host_dos.h"
#include "platform/clock.h"

namespace relevel {

// Called first by every program, before anything is read or written. Standard input,
// output and error are open before any file is: on POSIX each of descriptors 0-2 that is
// closed gets /dev/null, so that no file the program opens takes its number and a write
// meant for the terminal never lands in a data file (Windows opens files as handles of
// their own). And on POSIX the locale of the environment is taken (setlocale), whose
// character set typed and written text is in. False when the streams cannot be opened;
// the program then ends at once with status 2.
bool set_up_standard_streams();

// The run of relevel on the host's console, from setting the console up to the line on
// standard error after the run: a console smaller than 80x25 is refused (status 1), then
// the main sequence runs under the error trap, the console is restored and the run
// report written. Gives the exit status.
int run_relevel_on_host_console();

// Text as the host writes it on standard output and standard error. The programs build
// their texts in UTF-8 (CP437 texts as their glyphs, host paths through
// host_text_to_utf8); the POSIX host gives them in the locale's character set, with ASCII
// stand-ins where it lacks a character (hosts/posix/output_charset.h), the Windows host as they
// are.
std::string host_output_text(std::string_view utf8);

// The program's arguments, its name first, as UTF-8: argv on POSIX; on Windows the wide
// command line, so that a name outside the ANSI code page arrives as it was given.
std::vector<std::string> program_arguments(int argc, char** argv);

// Writes all of text (host_output_text) to standard output: 0, or the host's error
// number. On Windows text goes to a console as wide characters (WriteConsoleW), so that
// it shows as it is whatever the console's code page, and to a file or a pipe as Windows
// tools write it: in the console's code page (the OEM code page without a console), with
// CR LF line ends. Standard error goes to a file or a pipe as it is (UTF-8).
long write_standard_output(std::string_view text);
// Writes all of text to standard error, as far as it can be written, the same way.
void write_standard_error(std::string_view text);
// An error number of write_standard_output in the host's words.
std::string standard_output_error_text(long error);

// The host's DOS services over the current directory and the process environment.
std::unique_ptr<HostDos> make_host_dos();

// The host's clock, for a program without a console.
std::unique_ptr<Clock> make_host_clock();

}  // namespace relevel
