#pragma once
// The Windows host objects of a run, built in the order they depend on each other, and the
// Platform that hands them to the program.
#include <windows.h>

#include "driver/run_state.h"
#include "hosted_console/emulated_pc.h"
#include "hosts/windows/win_clock.h"
#include "hosts/windows/win_console.h"
#include "hosts/windows/win_dos.h"
#include "hosts/windows/win_signals.h"
#include "hosts/windows/win_tones.h"

namespace relevel {

struct WinPlatform {
    // Takes the console on input and draws on output. Colours follow NO_COLOR (and TERM).
    WinPlatform(HANDLE input, HANDLE output);
    WinPlatform(const WinPlatform&) = delete;
    WinPlatform& operator=(const WinPlatform&) = delete;

    Platform platform();

    bool monochrome;
    WinSignals signals;
    WinConsole console;
    WinClock clock;
    WinTones tones;
    EmulatedPc hardware;
    WinDos dos;
};

}  // namespace relevel
