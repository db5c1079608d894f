// relevel: renames a security level in the Wildcat! 3.x user database. The same main for
// every host: the command line here, the rest in the host's start (host_start.h).
#include "launch/command_line.h"
#include "launch/host_start.h"

namespace {

constexpr const char* help_text =
    "usage: relevel [--help | --version]\n"
    "\n"
    "Renames a security level throughout the user database ALLUSERS.DAT of a\n"
    "Wildcat! 3.x BBS. Rename the level with MAKEWILD first; relevel then asks for\n"
    "the old and the new level name and rewrites the level of every active user\n"
    "record that still carries the old name. Run WCREPAIR afterwards.\n"
    "\n"
    "Stop the BBS and keep a copy of ALLUSERS.DAT, then run relevel without\n"
    "arguments from the BBS main directory, where MAKEWILD.DAT and SECLEVEL.DAT lie;\n"
    "ALLUSERS.DAT is found in the directory MAKEWILD.DAT names. "
#ifdef _WIN32
    "The console\n"
    "window must be at least 80x25; a smaller one is refused before anything is\n"
    "read: make the window larger and run relevel again. Standard output must be\n"
    "the console window, not a file or a pipe.\n"
#else
    "The terminal or\n"
    "console window must be at least 80x25; a smaller terminal is asked to grow\n"
    "and given its size back.\n"
#endif
    "\n"
    "Environment:\n"
    "  RELEVEL_DRIVE_<letter>  host directory of a DOS drive, for example\n"
    "                          RELEVEL_DRIVE_C=/srv/dos/c or D:\\DOS\\C; without\n"
    "                          it, the drive root is the nearest ancestor of the\n"
    "                          current directory under which the named file\n"
    "                          exists; a path that could mean two files changes\n"
    "                          neither\n"
    "  NO_COLOR                any non-empty value: the monochrome screen (as with\n"
    "                          TERM=dumb)\n"
    "\n"
    "Exit status:\n"
    "  0      the conversion reached its summary\n"
    "  1      ended before the conversion (refused answer, missing file, bad path,\n"
    "         terminal smaller than 80x25)\n"
    "  2      a file or run-time error was reported, a bad argument, or this text\n"
    "         could not be written\n"
    "  128+n  ended by signal n (interrupt, quit, terminate, hang-up; on Windows\n"
    "         Ctrl-C 130, Ctrl-Break 131, a closed window 129, log-off or\n"
    "         shutdown 143)\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version and the licence\n";

}  // namespace

int main(int argc, char** argv) {
    if (!relevel::set_up_standard_streams()) return relevel::usage_status;
    if (auto status = relevel::handle_no_argument_command_line(
            "relevel", relevel::program_arguments(argc, argv), help_text))
        return *status;

    return relevel::run_relevel_on_host_console();
}
