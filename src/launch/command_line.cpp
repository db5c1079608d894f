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
            "MIT License: see the file LICENSE (LICENSE.TXT beside the DOS programs), or\n"
            "/usr/share/doc/relevel/copyright where relevel was installed from its Debian\n"
            "package. There is NO WARRANTY.\n";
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

std::optional<int> read_command_line(std::string_view program,
                                     const std::vector<std::string>& args,
                                     std::span<const LongOption> options, std::string_view help,
                                     CommandLine& line) {
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options_ended || arg == "-" || !arg.starts_with("-")) {
            line.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (is_help_option(arg)) return write_stdout(program, help);
        if (is_version_option(arg)) return write_stdout(program, version_text(program));
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.starts_with("--") ? arg.substr(2, equals - 2) : "";
        const LongOption* known = nullptr;
        for (const LongOption& o : options)
            if (!name.empty() && o.name == name) known = &o;
        if (known == nullptr && (name == "help" || name == "version"))
            return usage_error(program, "option '--" + std::string(name) + "' takes no value");
        if (known == nullptr) {
            const std::string_view shown = arg.starts_with("--") ? arg.substr(0, equals) : arg;
            return usage_error(program, naming("unknown option", shown));
        }
        std::string value;
        if (equals != std::string_view::npos) {
            if (!known->takes_value)
                return usage_error(program, "option '--" + std::string(name) + "' takes no value");
            value = arg.substr(equals + 1);
        } else if (known->takes_value) {
            if (i + 1 >= args.size())
                return usage_error(program, "option '--" + std::string(name) + "' needs a value");
            value = args[++i];
        }
        line.options.emplace_back(name, std::move(value));
    }
    return std::nullopt;
}

std::optional<int> handle_no_argument_command_line(std::string_view program,
                                                   const std::vector<std::string>& args,
                                                   std::string_view help) {
    CommandLine line;
    if (auto status = read_command_line(program, args, {}, help, line)) return status;
    if (!line.operands.empty())
        return usage_error(program, naming("unexpected argument", line.operands.front()));
    return std::nullopt;
}

}  // namespace relevel
