#pragma once
// One run of the program on the test console and the in-memory DOS, for the fuzz targets:
// every wait ends at once (a key is always waiting and the clock runs fast), and the
// display probe finds nothing, as on a plain monochrome adapter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "errors/program_end.h"
#include "fakes/memory_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "platform/run_time_error.h"

namespace relevel::fuzz {

class SilentHardware final : public PcHardware {
public:
    uint8_t equipment_byte() override { return 0x30; }
    void display_combination(uint8_t& al, uint8_t&) override { al = 0; }
    void ega_information(uint8_t&, uint8_t&) override {}
    void font_information(uint8_t& dl) override { dl = 24; }
    void current_video_mode(uint8_t& al, uint8_t& ah) override {
        al = 7;
        ah = 80;
    }
    uint16_t read_video_word(uint16_t, uint16_t) override { return 0; }
    void write_video_word(uint16_t, uint16_t, uint16_t) override {}
    uint8_t port_in(uint16_t) override { return 0; }
    void port_out(uint16_t, uint8_t) override {}
};

struct FuzzRun {
    FuzzRun() { console.keys = 1 << 20; }

    fakes::TestConsole console;
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    SilentHardware hardware;
    fakes::MemoryDos dos;
    fakes::FakeSignals signals;
    RunState state{Platform{console, clock, tones, hardware, dos, signals}};
};

// Runs one step of the program that may end the run: true when it returned normally.
template <typename Step>
bool returns(FuzzRun& run, Step step) {
    try {
        step(run.state);
        return true;
    } catch (const RunEnded&) {
        return false;
    }
}

inline std::string as_text(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the fuzzer with a message naming the broken invariant.
[[noreturn]] inline void broken(const char* what) {
    __builtin_printf("invariant broken: %s\n", what);
    __builtin_trap();
}

inline void require(bool ok, const char* what) {
    if (!ok) broken(what);
}

}  // namespace relevel::fuzz
