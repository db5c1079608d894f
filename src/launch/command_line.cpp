#include "launch/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace relevel {
namespace {

// WHAT 'ARG', for a usage error.
std::string naming(std::string_view what, std::string_view arg) {
    std::string text(what);
    text.append(" '").append(arg).append("'");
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
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    const int error = errno;
    std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n",
                 static_cast<int>(program.size()), program.data(),
                 error != 0 ? std::strerror(error) : "write error");
    return usage_status;
}

int usage_error(std::string_view program, std::string_view message) {
    const int n = static_cast<int>(program.size());
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help'.\n", n, program.data(),
                 static_cast<int>(message.size()), message.data(), n, program.data());
    return usage_status;
}

std::optional<int> handle_no_argument_command_line(std::string_view program, int argc,
                                                   char** argv, std::string_view help) {
    if (argc < 2) return std::nullopt;
    const std::string_view arg = argv[1];
    if (argc == 2 && is_help_option(arg)) return write_stdout(program, help);
    if (argc == 2 && is_version_option(arg)) return write_stdout(program, version_text(program));
    if (argc > 2 && (is_help_option(arg) || is_version_option(arg)))
        return usage_error(program, naming("unexpected argument", argv[2]));
    if (arg.starts_with("-") && arg != "-") return usage_error(program, naming("unknown option", arg));
    return usage_error(program, naming("unexpected argument", arg));
}

}  // namespace relevel
