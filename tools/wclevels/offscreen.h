#pragma once
// The platform parts a census needs besides the files: a console that keeps its screen in
// memory (the data-file readers show the BBS name; nothing reaches the terminal), silent
// tones, no signals. Waits end at once, as if a key had been pressed.
#include <string>

#include "host/shadow_screen.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/tones.h"

namespace relevel::census {

class OffscreenConsole final : public Console {
public:
    void clear_screen() override { screen.clear(); }
    void move_to(int row, int column) override { screen.move_to(row, column); }
    void move_to_row(int row) override { screen.move_to_row(row); }
    void move_to_column(int column) override { screen.move_to_column(column); }
    void print(std::string_view text) override { screen.put(text); }
    void print_line_end() override { screen.line_end(); }
    void set_colours(int foreground, int background) override {
        screen.set_colours(foreground, background);
    }
    std::string read_line() override { return {}; }
    bool key_pressed() override { return true; }
    void bell() override {}
    void present() override {}

    ShadowScreen screen;
};

class SilentTones final : public ToneGenerator {
public:
    void play(int, int) override {}
};

class NoSignals final : public Signals {
public:
    int take_pending() override { return 0; }
};

}  // namespace relevel::census
