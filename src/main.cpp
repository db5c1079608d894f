// relevel: renames a security level in the Wildcat! 3.x user database.
#include <clocale>
#include <cstdio>
#include <string_view>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "host/host_platform.h"
#include "host/run_report.h"

namespace {

constexpr const char* usage_line = "usage: relevel [--help | --version]\n";

constexpr const char* help_text =
    "usage: relevel [--help | --version]\n"
    "\n"
    "Renames a security level throughout the user database ALLUSERS.DAT of a\n"
    "Wildcat! 3.x BBS. Rename the level with MAKEWILD first; relevel then asks for\n"
    "the old and the new level name and rewrites the level of every active user\n"
    "record that still carries the old name. Run WCREPAIR afterwards.\n"
    "\n"
    "Run it without arguments from the BBS main directory, where MAKEWILD.DAT and\n"
    "SECLEVEL.DAT lie; ALLUSERS.DAT is found in the directory MAKEWILD.DAT names.\n"
    "\n"
    "Environment:\n"
    "  RELEVEL_DRIVE_<letter>  host directory of a DOS drive, e.g. RELEVEL_DRIVE_C=/srv/dos/c\n"
    "                          (without it, the drive root is the nearest ancestor of the\n"
    "                          current directory under which the named file exists)\n"
    "  NO_COLOR                any non-empty value: monochrome screen (also when TERM=dumb)\n"
    "\n"
    "Exit status:\n"
    "  0        the conversion reached its summary\n"
    "  1        ended before the conversion (refused answer, missing file, bad path,\n"
    "           terminal smaller than 80x25)\n"
    "  2        a file or run-time error was reported, or a bad argument\n"
    "  128+n    ended by signal n (interrupt, quit, terminate, hang-up)\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the name and version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::string_view arg = argv[1];
        if (argc == 2 && arg == "--help") {
            std::fputs(help_text, stdout);
            return 0;
        }
        if (argc == 2 && arg == "--version") {
            std::fputs("relevel " RELEVEL_VERSION "\n", stdout);
            return 0;
        }
        std::fputs(usage_line, stderr);
        return 2;
    }

    std::setlocale(LC_ALL, "");
    int rows = 0;
    int columns = 0;
    if (relevel::terminal_too_small(1, rows, columns)) {
        std::fprintf(stderr, "relevel: the terminal is %dx%d; it needs at least 80x25.\n", columns,
                     rows);
        return 1;
    }

    relevel::HostPlatform host;
    relevel::RunState state(host.platform());
    int status = relevel::run_with_error_trap(state, relevel::main_sequence);
    host.console.restore();
    relevel::write_run_report(state, host.dos);
    return status;
}
