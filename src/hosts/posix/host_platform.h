#pragma once
// The POSIX host objects of a run, built in the order they depend on each other, and the
// Platform that hands them to the program. Shared by relevel, its tools and benchmarks.
#include "driver/run_state.h"
#include "hosted_console/emulated_pc.h"
#include "hosts/posix/posix_clock.h"
#include "hosts/posix/posix_dos.h"
#include "hosts/posix/posix_signals.h"
#include "hosts/posix/posix_tones.h"
#include "hosts/posix/terminal_console.h"

namespace relevel {

struct HostPlatform {
    // Takes the terminal on input_fd and draws on output_fd. Colours follow NO_COLOR and
    // TERM; the character set follows the locale, so call setlocale first.
    explicit HostPlatform(int input_fd = 0, int output_fd = 1);
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    Platform platform();

    bool monochrome;
    PosixSignals signals;
    TerminalConsole console;
    PosixClock clock;
    PosixTones tones;
    EmulatedPc hardware;
    PosixDos dos;
};

}  // namespace relevel
