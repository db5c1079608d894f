#include "winhost/win_console.h"

#include "platform/run_time_error.h"

namespace relevel {

namespace {

constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 30);

[[noreturn]] void console_failed() { throw RunTimeError{runtime_err::device_io}; }

}  // namespace

WinConsole::WinConsole(HANDLE input, HANDLE output, bool monochrome)
    : input_(input), output_(output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info) &&
        GetConsoleMode(output_, &saved_.output_mode) &&
        GetConsoleCursorInfo(output_, &saved_.cursor)) {
        saved_.output_known = true;
        saved_.attributes = info.wAttributes;
        renderer_.emplace(output_, info.srWindow, info.wAttributes, monochrome);
        // The bell rings instead of showing as a glyph; the operator types at a cursor.
        SetConsoleMode(output_, saved_.output_mode | ENABLE_PROCESSED_OUTPUT);
        CONSOLE_CURSOR_INFO shown = saved_.cursor;
        shown.bVisible = TRUE;
        SetConsoleCursorInfo(output_, &shown);
    }
    saved_.input_mode_known = GetConsoleMode(input_, &saved_.input_mode) != 0;
}

WinConsole::~WinConsole() { restore(); }

void WinConsole::restore() noexcept {
    if (restored_) return;
    restored_ = true;
    try {
        // A console that never showed anything leaves the window's contents alone.
        if (renderer_ && (framed_once_ || dirty_)) frame();
    } catch (...) {
        // The console cannot be written; its settings are still put back.
    }
    if (saved_.output_known) {
        SetConsoleMode(output_, saved_.output_mode);
        SetConsoleCursorInfo(output_, &saved_.cursor);
        SetConsoleTextAttribute(output_, saved_.attributes);
    }
    if (saved_.input_mode_known) SetConsoleMode(input_, saved_.input_mode);
}

void WinConsole::frame() {
    if (!renderer_) console_failed();
    renderer_->render(screen_);
    last_frame_ = std::chrono::steady_clock::now();
    framed_once_ = true;
    dirty_ = false;
}

void WinConsole::changed() { dirty_ = true; }

void WinConsole::clear_screen() {
    screen_.clear();
    changed();
}

void WinConsole::move_to(int row, int column) {
    screen_.move_to(row, column);
    changed();
}

void WinConsole::move_to_row(int row) {
    screen_.move_to_row(row);
    changed();
}

void WinConsole::move_to_column(int column) {
    screen_.move_to_column(column);
    changed();
}

void WinConsole::print(std::string_view text) {
    screen_.put(text);
    changed();
}

void WinConsole::print_line_end() {
    screen_.line_end();
    changed();
}

void WinConsole::set_colours(int foreground, int background) {
    screen_.set_colours(foreground, background);
}

std::string WinConsole::read_line() { console_failed(); }

bool WinConsole::key_pressed() { console_failed(); }

void WinConsole::bell() {
    frame();
    DWORD written = 0;
    if (!WriteConsoleW(output_, L"\a", 1, &written, nullptr)) console_failed();
}

void WinConsole::present() { frame(); }

void WinConsole::present_due() {
    if (!dirty_) return;
    if (!framed_once_ || std::chrono::steady_clock::now() - last_frame_ >= frame_interval) frame();
}

bool console_too_small(HANDLE output, int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return false;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return rows < screen_rows || columns < screen_columns;
}

}  // namespace relevel
