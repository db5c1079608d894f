#pragma once
// A whole RunState over the test console, clock, tones and in-memory DOS, with the
// helpers the error tests read the screen with.
#include <string>

#include "driver/run_state.h"
#include "fakes/memory_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"

namespace relevel::testing {

// Display hardware where nothing answers.
class SilentHardware final : public PcHardware {
public:
    uint8_t equipment_byte() override { return 0; }
    void display_combination(uint8_t&, uint8_t&) override {}
    void ega_information(uint8_t&, uint8_t&) override {}
    void font_information(uint8_t&) override {}
    void current_video_mode(uint8_t&, uint8_t&) override {}
    uint16_t read_video_word(uint16_t, uint16_t) override { return 0; }
    void write_video_word(uint16_t, uint16_t, uint16_t) override {}
    uint8_t port_in(uint16_t) override { return 0; }
    void port_out(uint16_t, uint8_t) override {}
};

struct RunFixture {
    fakes::TestConsole console;
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    SilentHardware hardware;
    fakes::MemoryDos dos;
    fakes::FakeSignals signals;
    RunState state{Platform{console, clock, tones, hardware, dos, signals}};

    // Columns 2-78 of a row, as show_message would leave text centred there.
    static std::string centred(const std::string& text) {
        std::string row(77, ' ');
        row.replace(40 - static_cast<int>(text.size()) / 2 - 2, text.size(), text);
        return row;
    }
    std::string inside(int row) const { return console.screen.row_text(row, 2, 78); }
    static std::string blank() { return std::string(77, ' '); }
    // Marks rows first..last so that blanking shows.
    void scribble(int first, int last) {
        for (int r = first; r <= last; ++r) {
            console.move_to(r, 2);
            console.print(std::string(77, '#'));
        }
    }
    // Opens ALLUSERS.DAT and records it as the open handle.
    void open_user_file() {
        dos.add_file("ALLUSERS.DAT", std::string(2048, 'u'));
        uint16_t handle = 0;
        dos.open(std::string("ALLUSERS.DAT") + '\0', 2, handle);
        state.open_handle = handle;
    }
};

}  // namespace relevel::testing
