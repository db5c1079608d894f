#pragma once
// The command-line conventions of relevel and its tools, those of getopt_long: long
// options as `--name value` or `--name=value`, or by any start of the name that starts no
// other (`--vers`), options and operands in any order, `--` ending the options; -h/--help
// and -V/--version, bundled or not (`-hV`), acted on where they are met, whatever
// follows; a bad argument named on standard error with a pointer to --help (status 2); and
// standard output that is checked, so that a write that fails is an error (status 2).
// The texts go through the host's standard streams (host_start.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relevel {

constexpr int usage_status = 2;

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

// A long option a program takes besides --help and --version.
struct LongOption {
    std::string_view name;  // without the leading --
    bool takes_value;
};

struct CommandLine {
    std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for none)
    std::vector<std::string> operands;                         // in their order
};

// Reads args (the program's name first: program_arguments, host_start.h) with the
// conventions above into `line`. Gives nullopt when the program is to run with it, or
// the exit status once the help text (help) or the version text has been written, or a
// usage error (an unknown option, an ambiguous start of names, a missing value, a value
// for an option that takes none) reported; options are taken in order, so an error met
// before --help is reported instead. `line` holds each option under its whole name.
std::optional<int> read_command_line(std::string_view program,
                                     const std::vector<std::string>& args,
                                     std::span<const LongOption> options, std::string_view help,
                                     CommandLine& line);

// A decimal number of digits alone (no sign, no blank) from low to high, or nullopt.
std::optional<int64_t> decimal_number(std::string_view text, int64_t low, int64_t high);

// For a program that takes no arguments but the help and version options: nullopt when it
// was given none (args holds its name alone: program_arguments, host_start.h), so that it
// runs; otherwise the exit status after the help text, the version text or the usage
// error, which names the first operand ("unexpected argument").
std::optional<int> handle_no_argument_command_line(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   std::string_view help);

}  // namespace relevel
