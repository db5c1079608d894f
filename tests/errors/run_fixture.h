#pragma once
// A whole RunState over the test console, clock, tones and in-memory DOS, with the
// helpers the error tests read the screen with.
#include <string>

#include "fakes/fake_run.h"

namespace relevel::testing {

struct RunFixture : fakes::FakeRun<> {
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
