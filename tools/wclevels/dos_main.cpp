// WCLEVELS.EXE: the census of wclevels (census.h) as a DOS program, built as RELEVEL.EXE
// is, with the command line of the hosted builds (main_support/command_line.h, and DOS's own
// /?). DOS resolves the names itself: the user file is shown by its DOS name, and no name
// has rivals. The census goes to standard output, a failure to standard error, in code
// page 437 with CR LF line ends; the errorlevel is the hosted program's exit status. The
// interrupt vectors are taken over as relevel takes them (a divide error and a device
// error end the census as run-time errors; a Ctrl-C is not taken) and put back at the end.
#include <string>
#include <string_view>

#include "census.h"
#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/dos_clock.h"
#include "hosts/dos/int21_dos.h"
#include "hosts/dos/interrupt_hooks.h"
#include "driver/run_state.h"
#include "main_support/command_line.h"
#include "main_support/host_start.h"
#include "offscreen.h"
#include "charset/cp437.h"
#include "hosted_console/emulated_pc.h"

namespace relevel::census {

namespace {

// What WCLEVELS.EXE does, within the 23 rows a DOS screen shows above the prompt.
constexpr const char* help_text =
    "usage: wclevels [/? | -h | --help | -V | --version]\n"
    "\n"
    "Lists the security levels of a Wildcat! 3.x BBS: every level defined in\n"
    "SECLEVEL.DAT with the number of active users that carry it, and every level\n"
    "that active users in ALLUSERS.DAT still carry but SECLEVEL.DAT no longer\n"
    "defines; those need a rename with RELEVEL. It writes nothing.\n"
    "\n"
    "Run it without arguments from the BBS main directory, like RELEVEL: DOS finds\n"
    "the user file in the directory MAKEWILD.DAT names. WCLEVELS >LEVELS.TXT keeps\n"
    "the list.\n"
    "\n"
    "Errorlevel:\n"
    "  0  all three files were read\n"
    "  1  a file is missing, MAKEWILD.DAT names no usable user-file directory, or\n"
    "     the user file cannot be read to its end (records too short)\n"
    "  2  a file could not be read, a bad argument, or the output could not be\n"
    "     written\n"
    "\n"
    "Options:\n"
    "  /?, -h, --help  show this text\n"
    "  -V, --version   show the version and the licence\n"
    "\n"
    "See README.TXT beside WCLEVELS.EXE for more.\n";

class DosCensus final : public CensusHost {
public:
    std::string shown(std::string_view cp437) const override { return cp437_text_to_utf8(cp437); }
    std::string not_found_where(std::string_view) const override { return {}; }
    std::string rivals(const std::string&, std::string_view) const override { return {}; }
    std::string missing(const std::string&, std::string not_found) const override {
        return not_found;
    }
    std::string user_file(std::string_view dos_name) const override {
        return cp437_text_to_utf8(dos_name);
    }
    // DOS names no more than the file and its ECode.
    std::string unreadable(const RunState& state) const override {
        return "cannot read " + cp437_text_to_utf8(state.error_context) + " (ECode " +
               std::to_string(state.ecode) + ")";
    }
};

}  // namespace

}  // namespace relevel::census

extern "C" int dos_main() {
    using namespace relevel;
    using namespace relevel::census;
    if (auto status = handle_no_argument_command_line("wclevels", program_arguments(0, nullptr),
                                                      help_text))
        return *status;
    dos::hook_vectors();
    // On the heap: the data segment's stack is kept small.
    auto* console = new OffscreenConsole;
    auto* clock = new dos::DosClock;
    auto* tones = new SilentTones;
    auto* hardware = new EmulatedPc(true);
    auto* dos = new dos::Int21Dos;
    auto* signals = new NoSignals;
    auto* state = new RunState(Platform{*console, *clock, *tones, *hardware, *dos, *signals});
    const DosCensus host;
    auto* census = new Census;
    const CensusEnd end = take_census(*state, host, *census);
    dos::restore_hooked_vectors();
    if (end.status != 0) {
        write_stderr("wclevels: " + end.message + "\n");
        return end.status;
    }
    return write_stdout("wclevels", format_census(*census, host));
}
