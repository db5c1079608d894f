#pragma once
// The Windows host objects of a run, built in the order they depend on each other, and the
// Platform that hands them to the program.
#include <windows.h>

#include "driver/run_state.h"
#include "terminal_screen/emulated_pc.h"
#include "winhost/win_clock.h"
#include "winhost/win_console.h"
#include "winhost/win_dos.h"
#include "winhost/win_signals.h"
#include "winhost/win_tones.h"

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
