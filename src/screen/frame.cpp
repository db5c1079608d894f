#include "screen/frame.h"

#include <string>

#include "screen/colour.h"

namespace relevel {

namespace {

// Code page 437 double-line box characters.
constexpr char top_left = '\xC9';
constexpr char top_right = '\xBB';
constexpr char bottom_left = '\xC8';
constexpr char bottom_right = '\xBC';
constexpr char horizontal = '\xCD';
constexpr char vertical = '\xBA';
constexpr char tee_right = '\xCC';
constexpr char tee_left = '\xB9';

constexpr int frame_last_column = 79;
constexpr int inside_width = 77;

void draw_rule(Console& console, int row, char left, char right) {
    console.move_to(row, 1);
    std::string line(1, left);
    line.append(inside_width, horizontal);
    line += right;
    console.print(line);
}

}  // namespace

void draw_frame(Screen& screen, std::string_view title1, std::string_view title2,
                std::string_view title3) {
    Console& console = screen.console;
    set_colour(screen, 7, 0);
    console.clear_screen();
    draw_rule(console, 1, top_left, top_right);
    draw_rule(console, screen_rows, bottom_left, bottom_right);
    const std::string side(1, vertical);
    for (int row = 2; row <= screen_rows - 1; ++row) {
        console.move_to(row, 1);
        console.print(side);
        console.move_to(row, frame_last_column);
        console.print(side);
    }

    int separator_row = 0;
    const std::string_view titles[] = {title1, title2, title3};
    for (int k = 1; k <= 3; ++k) {
        if (titles[k - 1].empty()) continue;
        console.move_to_row(k + 1);
        show_message(screen, titles[k - 1]);
        separator_row = k + 2;
    }
    if (separator_row != 0) draw_rule(console, separator_row, tee_right, tee_left);
}

void show_message(Screen& screen, std::string_view text) {
    screen.message_line = std::string(text.substr(0, message_width));
    const int length = static_cast<int>(screen.message_line.size());
    screen.console.move_to_column(40 - length / 2);
    screen.console.print(screen.message_line);
}

void clear_rows(Screen& screen, int16_t first, int16_t last) {
    const std::string blank(inside_width, ' ');
    for (int row = first; row <= last; ++row) {
        screen.console.move_to(row, 2);
        screen.console.print(blank);
    }
}

}  // namespace relevel
