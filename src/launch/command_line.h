#pragma once
// The command-line conventions of relevel and its tools: -h/--help and -V/--version, a
// bad argument named on standard error with a pointer to --help (status 2), and standard
// output that is checked, so that a write that fails is an error (status 2). The texts go
// through the host's standard streams (host_start.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

constexpr int usage_status = 2;

bool is_help_option(std::string_view arg);     // -h or --help
bool is_version_option(std::string_view arg);  // -V or --version

// "PROGRAM VERSION", then the copyright and the licence.
std::string version_text(std::string_view program);

// Writes text (UTF-8) to standard output as the host writes its texts (host_output_text)
// and flushes it. Gives 0, or after a failed write 2 with "PROGRAM: cannot write to
// standard output: REASON" on standard error.
int write_stdout(std::string_view program, std::string_view text);

// Writes text (UTF-8) to standard error as the host writes its texts. A failure goes
// unsaid: there is nowhere left to say it.
void write_stderr(std::string_view text);

// Prints "PROGRAM: MESSAGE" and "Try 'PROGRAM --help'." on standard error; gives 2.
int usage_error(std::string_view program, std::string_view message);

// For a program that takes no arguments but the help and version options: nullopt when it
// was given none (args holds its name alone: program_arguments, host_start.h), so that it
// runs; otherwise the exit status after the help text, the version text or the usage
// error.
std::optional<int> handle_no_argument_command_line(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   std::string_view help);

}  // namespace relevel
