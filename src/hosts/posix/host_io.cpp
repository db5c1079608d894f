/*
 * Passes the arguments on as strings and writes text through stdio, flushing after each write so
 * that none waits in a buffer.
 */
#include "main_support/host_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace relevel {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

long write_standard_output(std::string_view text) {
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Flushed even after a short write; buffered bytes may fail only here.
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    // EIO stands in when errno stayed 0, since 0 means success.
    return errno != 0 ? errno : EIO;
}

void write_standard_error(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string standard_output_error_text(long error) {
    return std::strerror(static_cast<int>(error));
}

}  // namespace relevel
