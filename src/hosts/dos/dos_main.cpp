// The DOS program: the run of relevel on the machine itself. start.S has checked the
// CPU, kept the memory the program needs and given back the rest; here the command line
// is read with the hosted builds' conventions (main_support/command_line.h, and DOS's own /?),
// then the interrupt vectors are taken over for the run, the main sequence runs under the
// error trap, and the vectors are put back before the errorlevel goes to DOS. The run is
// as on the hosted builds, without the line after it: DOS resolves the names itself and
// the screen tells all.
#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/bios_hardware.h"
#include "hosts/dos/break_signals.h"
#include "hosts/dos/dos_clock.h"
#include "hosts/dos/int21_dos.h"
#include "hosts/dos/interrupt_hooks.h"
#include "hosts/dos/speaker_tones.h"
#include "hosts/dos/video_console.h"
#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "main_support/command_line.h"
#include "main_support/host_start.h"
#include "main_support/relevel_help.h"

namespace relevel::dos {

namespace {

// The DOS program's lines of the help (main_support/relevel_help.h), which fits the 23 rows a
// DOS screen shows above the prompt.
constexpr RelevelHelpLines help_lines = {
    "usage: relevel [/? | -h | --help | -V | --version]\n",
    "DOS finds ALLUSERS.DAT in the directory MAKEWILD.DAT names: no setting is\n"
    "needed or read. The answers may come from a file: RELEVEL <ANSWERS.TXT.\n",
    "",
    "Errorlevel:\n"
    "  0    the conversion reached its summary\n"
    "  1    ended before the conversion (refused answer, missing file, bad path)\n"
    "  2    a file or run-time error was reported, or a bad argument\n"
    "  130  ended by Ctrl-C or Ctrl-Break\n",
    "Options:\n"
    "  /?, -h, --help  show this text\n"
    "  -V, --version   show the version and the licence\n",
    "See README.TXT beside RELEVEL.EXE for more.\n",
};

// The DOS host's objects of a run, built in the order they depend on each other.
struct DosPlatform {
    BreakSignals signals;
    VideoConsole console{signals};
    DosClock clock;
    SpeakerTones tones;
    BiosHardware hardware;
    Int21Dos dos;

    Platform platform() { return Platform{console, clock, tones, hardware, dos, signals}; }
};

}  // namespace

}  // namespace relevel::dos

extern "C" int dos_main() {
    using namespace relevel;
    if (auto status = handle_no_argument_command_line("relevel", program_arguments(0, nullptr),
                                                      relevel_help_text(dos::help_lines)))
        return *status;
    dos::hook_vectors();
    // On the heap: the data segment's stack is kept small.
    auto* host = new dos::DosPlatform;
    auto* state = new RunState(host->platform());
    const int status = run_with_error_trap(*state, main_sequence);
    dos::drop_break_words();
    dos::restore_hooked_vectors();
    return status;
}
