#pragma once
// A console that keeps its screen in memory and sends nothing to a terminal: for programs
// that run the data-file readers without a screen, and the base of the tests' console.
// It has no keyboard: a line reads as empty, and a key is always waiting, so waits end
// at their first step.
#include <string>

#include "hosted_console/shadow_screen.h"
#include "platform/console.h"

namespace relevel {

class OffscreenConsole : public Console {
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
    void present_due() override {}

    ShadowScreen screen;
};

}  // namespace relevel
