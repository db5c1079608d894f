// Start-up, the title screen and the phases of a run.
#include "driver/main_sequence.h"

#include <string>

#include "driver/conversion.h"
#include "driver/file_checks.h"
#include "driver/rename_dialogue.h"
#include "driver/run_state.h"
#include "screen/frame.h"

namespace relevel {

namespace {

constexpr const char* title_line_1 = " RELEVEL version " RELEVEL_VERSION " ";
constexpr const char* title_line_2 =
    " Renames a security level throughout the Wildcat! 3.x user database ";
constexpr const char* title_line_3 = " Copyright (c) the relevel developers";

// The version number divided by 100, as "#.##". A version of 10.00 or more simply
// takes the digits it needs before the point. The number is never negative: it is made
// of two bytes.
std::string version_text(int16_t number) {
    const int minor = number % 100;
    std::string text = std::to_string(number / 100) + '.';
    text += static_cast<char>('0' + minor / 10);
    text += static_cast<char>('0' + minor % 10);
    return text;
}

void start_up(RunState& state) {
    state.level_names.fill(std::string{});
    state.level_count = 0;
    state.title1 = title_line_1;
    state.title2 = title_line_2;
    state.title3 = title_line_3;
}

void title_screen(RunState& state) {
    draw_frame(state.screen, state.title1, state.title2, state.title3);
    state.dos_version_number = 0;
    state.dos_version_number = dos_version(state);
    Console& console = state.platform.console;
    console.move_to(24, 28);
    console.print("DOS Version ");
    console.print(version_text(state.dos_version_number));
    console.print(" detected.");
    state.dos_class = dos_class_of(state.dos_version_number);
}

}  // namespace

int16_t dos_version(RunState& state) {
    uint8_t major = 0;
    uint8_t minor = 0;
    state.platform.dos.version(major, minor);
    return static_cast<int16_t>(major * 100 + minor);
}

void main_sequence(RunState& state) {
    start_up(state);
    title_screen(state);
    file_checks(state);
    rename_dialogue(state);
    convert_user_database(state);
}

}  // namespace relevel
