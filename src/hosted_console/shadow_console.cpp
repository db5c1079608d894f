#include "hosted_console/shadow_console.h"

namespace relevel {

namespace {

// frame_due reads the clock about this often: it doubles the calls between readings
// while they come closer than the lower bound, and halves them past the upper one.
constexpr auto due_check_low = std::chrono::microseconds(500);
constexpr auto due_check_high = std::chrono::microseconds(2000);
constexpr int longest_due_stride = 4096;

}  // namespace

void ShadowConsole::clear_screen() {
    screen_.clear();
    dirty_ = true;
}

void ShadowConsole::move_to(int row, int column) {
    screen_.move_to(row, column);
    dirty_ = true;
}

void ShadowConsole::move_to_row(int row) {
    screen_.move_to_row(row);
    dirty_ = true;
}

void ShadowConsole::move_to_column(int column) {
    screen_.move_to_column(column);
    dirty_ = true;
}

void ShadowConsole::print(std::string_view text) {
    screen_.put(text);
    dirty_ = true;
}

void ShadowConsole::print_line_end() {
    screen_.line_end();
    dirty_ = true;
}

void ShadowConsole::set_colours(int foreground, int background) {
    screen_.set_colours(foreground, background);
}

bool ShadowConsole::frame_due() {
    if (!dirty_ || --due_countdown_ > 0) return false;
    const Clock::time_point now = Clock::now();
    const Clock::duration since = now - last_due_check_;
    if (since < due_check_low && due_stride_ < longest_due_stride) {
        due_stride_ *= 2;
    } else if (since > due_check_high && due_stride_ > 1) {
        due_stride_ /= 2;
    }
    last_due_check_ = now;
    due_countdown_ = due_stride_;
    return !framed_once_ || now - last_frame_ >= frame_interval;
}

void ShadowConsole::framed() {
    last_frame_ = Clock::now();
    framed_once_ = true;
    dirty_ = false;
}

}  // namespace relevel
