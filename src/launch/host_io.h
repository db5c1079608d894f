#pragma once
// The program's arguments and its standard output and error as each host gives them, for
// the mains of relevel and its tools: text is UTF-8 inside the programs. On POSIX the
// bytes go as they are. On Windows the arguments come from the wide command line and text
// goes to a console as wide characters (WriteConsoleW), so that names outside the ANSI
// code page arrive and show as they are; to a file or a pipe it goes as UTF-8 bytes.
// Defined by each host (host/host_io.cpp, winhost/win_host_io.cpp).
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

// The arguments, the program's name first, as UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);

// Writes all of text to standard output: 0, or the host's error number.
long write_standard_output(std::string_view text);
// Writes all of text to standard error, as far as it can be written.
void write_standard_error(std::string_view text);
// A host error number of write_standard_output in the host's words.
std::string standard_output_error_text(long error);

}  // namespace relevel
