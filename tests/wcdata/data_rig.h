#pragma once
// A run state over test doubles and an in-memory DOS, for the data-file steps.
#include <string>

#include "driver/run_state.h"
#include "errors/program_end.h"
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
struct DataRig {
    DataRig() { state.dos_class = 4; }

    void add(const std::string& name, const Bytes& bytes) { dos.add_file(name, as_string(bytes)); }
    Bytes file(const std::string& name) { return as_bytes(dos.bytes(name)); }
    // Runs step and gives the ECode with which it ended the run, or 0 when it returned.
    template <class F>
    uint16_t ecode_of(F step) {
        try {
            step();
        } catch (const RunEnded& end) {
            last_status = end.status;
            return state.ecode;
        }
        return 0;
    }

    TestConsole console;
    ScriptedClock clock;
    ToneRecorder tones;
    ScriptedHardware hardware = ScriptedHardware::vga_colour();
    Dos dos;
    FakeSignals signals;
    RunState state{Platform{console, clock, tones, hardware, dos, signals}};
    int last_status = -1;
};

}  // namespace relevel::fakes
