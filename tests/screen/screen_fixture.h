#pragma once
// The screen of a run built from test doubles.
#include "fakes/scripted_clock.h"
#include "fakes/scripted_hardware.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "screen/screen.h"

namespace relevel::fakes {

struct ScreenRig {
    explicit ScreenRig(ScriptedHardware hw = ScriptedHardware::vga_colour())
        : hardware(std::move(hw)) {}
    TestConsole console;
    ScriptedHardware hardware;
    ScriptedClock clock;
    ToneRecorder tones;
    Screen screen{console, hardware, clock, tones, {}};
};

}  // namespace relevel::fakes
