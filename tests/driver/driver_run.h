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
#include "fakes/fake_run.h"

namespace relevel::testing {

using fakes::as_bytes;
using fakes::as_string;

constexpr const char* user_file = "C:\\WC30\\ALLUSERS.DAT";

// With colour false the display answers as a machine where nothing answers (flag word 0,
// the monochrome mapping).
struct DriverRun : fakes::FakeRun<> {
    explicit DriverRun(bool colour = true)
        : FakeRun(colour ? fakes::ScriptedHardware::vga_colour()
                         : fakes::ScriptedHardware::nothing()) {}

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
