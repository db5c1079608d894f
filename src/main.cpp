// relevel: renames a security level in the Wildcat! 3.x user database. The same main for
// every host: the command line here, the rest in the host's start (host_start.h).
#include "main_support/command_line.h"
#include "main_support/host_start.h"
#include "main_support/relevel_help.h"

namespace {

// The help's lines of the hosted builds (main_support/relevel_help.h).
constexpr relevel::RelevelHelpLines help_lines = {
#ifdef _WIN32
    "usage: relevel [/? | -h | --help | -V | --version]\n",
    "ALLUSERS.DAT is found in the directory MAKEWILD.DAT names. The console\n"
    "window must be at least 80x25; a smaller one is refused before anything is\n"
    "read: make the window larger and run relevel again. Standard output must be\n"
    "the console window, not a file or a pipe.\n",
#else
    "usage: relevel [--help | --version]\n",
    "ALLUSERS.DAT is found in the directory MAKEWILD.DAT names. The terminal or\n"
    "console window must be at least 80x25; a smaller terminal is asked to grow\n"
    "and given its size back. Answers typed at the terminal need the screen there\n"
    "too (no > or |); answers from a file may go with any output.\n",
#endif
    "Environment:\n"
    "  RELEVEL_DRIVE_<letter>  host directory of a DOS drive, for example\n"
    "                          RELEVEL_DRIVE_C=/srv/dos/c or D:\\DOS\\C; without\n"
    "                          it, the drive root is the nearest ancestor of the\n"
    "                          current directory under which the named file\n"
    "                          exists; a path that could mean two files changes\n"
    "                          neither\n"
    "  NO_COLOR                any non-empty value: the monochrome screen (as with\n"
    "                          TERM=dumb)\n",
    "Exit status:\n"
    "  0      the conversion reached its summary\n"
    "  1      ended before the conversion (refused answer, missing file, bad path,\n"
    "         terminal smaller than 80x25)\n"
    "  2      a file or run-time error was reported, a bad argument, or this text\n"
    "         could not be written\n"
    "  128+n  ended by signal n (interrupt, quit, terminate, hang-up; on Windows\n"
    "         Ctrl-C 130, Ctrl-Break 131, a closed window 129, log-off or\n"
    "         shutdown 143)\n",
#ifdef _WIN32
    "Options:\n"
    "  /?, -h, --help  show this text\n"
    "  -V, --version   show the version and the licence\n",
#else
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version and the licence\n",
#endif
    "See relevel(1) for more, or README.txt beside the Windows programs.\n",
};

}  // namespace

int main(int argc, char** argv) {
    if (!relevel::set_up_standard_streams()) return relevel::usage_status;
    if (auto status = relevel::handle_no_argument_command_line(
            "relevel", relevel::program_arguments(argc, argv),
            relevel::relevel_help_text(help_lines)))
        return *status;

    return relevel::run_relevel_on_host_console();
}
