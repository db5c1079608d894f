#include "launch/command_line.h"

#include "launch/host_start.h"
#include "terminal_screen/cp437.h"

namespace relevel {
namespace {

// WHAT 'ARG', for a usage error; the argument as host text, so it cannot act on a terminal.
std::string naming(std::string_view what, std::string_view arg) {
    std::string text(what);
    text.append(" '").append(host_text_to_utf8(arg)).append("'");
    return text;
}

}  // namespace

bool is_help_option(std::string_view arg) { return arg == "-h" || arg == "--help"; }

bool is_version_option(std::string_view arg) { return arg == "-V" || arg == "--version"; }

std::string version_text(std::string_view program) {
    std::string text(program);
    text += " " RELEVEL_VERSION "\n"
            "Copyright (c) 2026 the relevel developers\n"
            "MIT License: see the file LICENSE, or /usr/share/doc/relevel/copyright where\n"
            "relevel was installed from its Debian package. There is NO WARRANTY.\n";
    return text;
}

int write_stdout(std::string_view program, std::string_view text) {
    const long error = write_standard_output(host_output_text(text));
    if (error == 0) return 0;
    write_stderr(std::string(program) + ": cannot write to standard output: " +
                 standard_output_error_text(error) + "\n");
    return usage_status;
}

void write_stderr(std::string_view text) { write_standard_error(host_output_text(text)); }

int usage_error(std::string_view program, std::string_view message) {
    const std::string name(program);
    write_stderr(name + ": " + std::string(message) + "\nTry '" + name + " --help'.\n");
    return usage_status;
}

std::optional<int> handle_no_argument_command_line(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   std::string_view help) {
    if (args.size() < 2) return std::nullopt;
    const std::string_view arg = args[1];
    if (args.size() == 2 && is_help_option(arg)) return write_stdout(program, help);
    if (args.size() == 2 && is_version_option(arg))
        return write_stdout(program, version_text(program));
    if (args.size() > 2 && (is_help_option(arg) || is_version_option(arg)))
        return usage_error(program, naming("unexpected argument", args[2]));
    if (arg.starts_with("-") && arg != "-") return usage_error(program, naming("unknown option", arg));
    return usage_error(program, naming("unexpected argument", arg));
}

}  // namespace relevel
