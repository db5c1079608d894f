#include "main_support/command_line.h"

#include "main_support/host_start.h"
#include "charset/cp437.h"

namespace relevel {
namespace {

// WHAT 'ARG', for a usage error; the argument as host text, so it cannot act on a terminal.
std::string naming(std::string_view what, std::string_view arg) {
    std::string text(what);
    text.append(" '").append(host_text_to_utf8(arg)).append("'");
    return text;
}

}  // namespace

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

namespace {

// The options every program takes, beside its own.
constexpr LongOption help_option{"help", false};
constexpr LongOption version_option{"version", false};

// The long option `name` stands for: the one of that name, or else the one it is the
// start of, when it starts one alone. nullptr when it names none; `starts` then holds the
// names it is the start of, when there are several.
const LongOption* long_option_named(std::string_view name, std::span<const LongOption> options,
                                    std::string& starts) {
    const LongOption* found = nullptr;
    int count = 0;
    auto look = [&](const LongOption& o) {
        if (o.name == name) {
            found = &o;
            count = -1;
        } else if (count >= 0 && o.name.starts_with(name)) {
            if (count++ == 0) found = &o;
            starts.append(" '--").append(o.name).append("'");
        }
    };
    look(help_option);
    look(version_option);
    for (const LongOption& o : options) look(o);
    if (count > 1) return nullptr;
    starts.clear();
    return found;
}

}  // namespace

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
        if (!arg.starts_with("--")) {
            // Short options, alone or bundled (-hV): -h and -V, each acted on where it is
            // met, so that the first one decides.
            if (arg[1] == 'h') return write_stdout(program, help);
            if (arg[1] == 'V') return write_stdout(program, version_text(program));
            return usage_error(program, naming("unknown option", arg.substr(0, 2)));
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(2, equals - 2);
        const std::string_view shown = arg.substr(0, equals);
        std::string starts;
        const LongOption* known = name.empty() ? nullptr : long_option_named(name, options, starts);
        if (!starts.empty())
            return usage_error(program,
                               naming("option", shown) + " is ambiguous; possibilities:" + starts);
        if (known == nullptr) return usage_error(program, naming("unknown option", shown));
        const std::string full = "option '--" + std::string(known->name) + "'";
        std::string value;
        if (equals != std::string_view::npos) {
            if (!known->takes_value) return usage_error(program, full + " takes no value");
            value = arg.substr(equals + 1);
        } else if (known->takes_value) {
            if (i + 1 >= args.size()) return usage_error(program, full + " needs a value");
            value = args[++i];
        }
        if (known == &help_option) return write_stdout(program, help);
        if (known == &version_option) return write_stdout(program, version_text(program));
        line.options.emplace_back(known->name, std::move(value));
    }
    return std::nullopt;
}

std::optional<int64_t> decimal_number(std::string_view text, int64_t low, int64_t high) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return std::nullopt;
    return v;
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
