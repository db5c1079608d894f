#pragma once
// A whole run of the program in-process: the test console and keyboard, a scripted clock,
// a tone recorder, display hardware that answers as a colour or a monochrome adapter,
// and a BBS held in memory (MAKEWILD.DAT and SECLEVEL.DAT in the current directory,
// ALLUSERS.DAT in C:\WC30\).
#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "driver/run_state.h"
#include "errors/error_trap.h"
#include "fakes/memory_dos.h"
#include "fakes/scripted_clock.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "fakes/wildcat_fixture.h"

namespace relevel::testing {

// Answers as a VGA colour adapter in text mode 3, or, with colour false, as a machine
// where nothing answers (flag word 0, the monochrome mapping).
class DisplayHardware final : public PcHardware {
public:
    explicit DisplayHardware(bool colour_display = true) : colour(colour_display) {}
    uint8_t equipment_byte() override { return colour ? 0x20 : 0x30; }
    void display_combination(uint8_t& al, uint8_t& bl) override {
        al = colour ? 0x1A : 0x00;
        bl = colour ? 8 : 0;
    }
    void ega_information(uint8_t& bh, uint8_t& bl) override {
        bh = 0;
        bl = colour ? 3 : 0x10;
    }
    void font_information(uint8_t& dl) override { dl = 24; }
    void current_video_mode(uint8_t& al, uint8_t& ah) override {
        al = colour ? 3 : 7;
        ah = 80;
    }
    uint16_t read_video_word(uint16_t, uint16_t) override { return 0; }
    void write_video_word(uint16_t, uint16_t, uint16_t) override {}
    uint8_t port_in(uint16_t) override { return 0; }
    void port_out(uint16_t, uint8_t) override {}
    bool colour;
};

inline std::string as_string(const fakes::Bytes& b) { return {b.begin(), b.end()}; }
inline fakes::Bytes as_bytes(const std::string& s) { return {s.begin(), s.end()}; }

constexpr const char* user_file = "C:\\WC30\\ALLUSERS.DAT";

struct DriverRun {
    explicit DriverRun(bool colour = true) : hardware(colour) {}

    // Puts a whole BBS into the memory DOS.
    void add_bbs(const fakes::BbsSpec& spec) {
        dos.add_file("MAKEWILD.DAT", as_string(fakes::makewild_bytes(spec.makewild)));
        dos.add_file("SECLEVEL.DAT", as_string(fakes::seclevel_bytes(spec.seclevel)));
        dos.add_file(user_file, as_string(fakes::allusers_bytes(spec.allusers)));
    }
    fakes::Bytes user_bytes() { return as_bytes(dos.bytes(user_file)); }

    void type(std::vector<std::string> typed) {
        for (auto& l : typed) console.lines.push_back(std::move(l));
    }
    int run() { return run_with_error_trap(state, main_sequence); }

    std::string row(int r, int first = 1, int last = screen_columns) const {
        return console.screen.row_text(r, first, last);
    }
    // The text on row r with the spaces at both ends and the frame's columns left out.
    std::string text_on(int r) const {
        std::string t = console.screen.row_text(r, 2, 78);
        auto a = t.find_first_not_of(' ');
        if (a == std::string::npos) return {};
        return t.substr(a, t.find_last_not_of(' ') - a + 1);
    }
    // Names of the files the run opened, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        for (const auto& c : dos.log)
            if (c.service == "open") out.push_back(c.name);
        return out;
    }
    std::vector<std::string> searched() const {
        std::vector<std::string> out;
        for (const auto& c : dos.log)
            if (c.service == "find_first") out.push_back(c.name);
        return out;
    }

    fakes::TestConsole console;
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    DisplayHardware hardware;
    fakes::MemoryDos dos;
    fakes::FakeSignals signals;
    Platform platform{console, clock, tones, hardware, dos, signals};
    RunState state{platform};
};

inline fakes::SeclevelSpec level_list(const std::vector<std::string>& names) {
    fakes::SeclevelSpec spec;
    for (const auto& n : names) spec.levels.push_back({n, std::nullopt});
    return spec;
}

// A BBS with the levels a sysop has after renaming PREVIEW to GUEST in MAKEWILD.
inline fakes::BbsSpec standard_bbs(std::vector<fakes::UserSpec> users = {}) {
    fakes::BbsSpec spec;
    spec.seclevel = level_list({"NEWUSER", "GUEST", "REGULAR", "SYSOP"});
    spec.allusers.users = std::move(users);
    return spec;
}

}  // namespace relevel::testing
