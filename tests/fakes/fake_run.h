#pragma once
// An in-process run on test doubles: the test console, a scripted clock, a tone recorder,
// scripted display hardware (a VGA colour adapter unless told otherwise), a DOS (the
// in-memory one unless told otherwise), test signals, and the run state over them.
#include <string>
#include <utility>

#include "driver/run_state.h"
#include "fakes/memory_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/scripted_hardware.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "fakes/wildcat_fixture.h"

namespace relevel::fakes {

inline std::string as_string(const Bytes& b) { return {b.begin(), b.end()}; }
inline Bytes as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

template <class Dos = MemoryDos>
struct FakeRun {
    explicit FakeRun(ScriptedHardware display = ScriptedHardware::vga_colour())
        : hardware(std::move(display)) {}
    FakeRun(const FakeRun&) = delete;
    FakeRun& operator=(const FakeRun&) = delete;

    TestConsole console;
    ScriptedClock clock;
    ToneRecorder tones;
    ScriptedHardware hardware;
    Dos dos;
    FakeSignals signals;
    RunState state{Platform{console, clock, tones, hardware, dos, signals}};
};

}  // namespace relevel::fakes
