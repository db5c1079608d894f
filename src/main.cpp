// relevel: renames a security level in the Wildcat! 3.x user database.
#include <chrono>
#include <clocale>
#include <cstdio>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "host/command_line.h"
#include "host/host_platform.h"
#include "host/run_report.h"
#include "host/terminal_size.h"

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
    "ALLUSERS.DAT is found in the directory MAKEWILD.DAT names. The terminal must\n"
    "be at least 80x25; a smaller one is asked to grow and given its size back.\n"
    "\n"
    "Environment:\n"
    "  RELEVEL_DRIVE_<letter>  host directory of a DOS drive, for example\n"
    "                          RELEVEL_DRIVE_C=/srv/dos/c; without it, the drive\n"
    "                          root is the nearest ancestor of the current\n"
    "                          directory under which the named file exists;\n"
    "                          a path that could mean two files changes neither\n"
    "  NO_COLOR                any non-empty value: the monochrome screen (as with\n"
    "                          TERM=dumb)\n"
    "\n"
    "Exit status:\n"
    "  0      the conversion reached its summary\n"
    "  1      ended before the conversion (refused answer, missing file, bad path,\n"
    "         terminal smaller than 80x25)\n"
    "  2      a file or run-time error was reported, a bad argument, or this text\n"
    "         could not be written\n"
    "  128+n  ended by signal n (interrupt, quit, terminate, hang-up)\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version and the licence\n";

// How long a terminal that was asked to grow has to do it.
constexpr std::chrono::milliseconds resize_wait{1000};

}  // namespace

int main(int argc, char** argv) {
    if (auto status = relevel::handle_no_argument_command_line("relevel", argc, argv, help_text))
        return *status;

    std::setlocale(LC_ALL, "");
    const relevel::TerminalFit fit = relevel::fit_terminal(1, resize_wait);
    if (!fit.fits) {
        relevel::restore_terminal_size(1, fit);
        std::fprintf(stderr, "relevel: the terminal is %dx%d; it needs at least 80x25.\n",
                     fit.size.columns, fit.size.rows);
        return 1;
    }

    int status = 0;
    {
        relevel::HostPlatform host;
        relevel::RunState state(host.platform());
        status = relevel::run_with_error_trap(state, relevel::main_sequence);
        host.console.restore();
        relevel::write_run_report(state, host.dos);
    }
    relevel::restore_terminal_size(1, fit);
    return status;
}
