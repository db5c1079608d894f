#include "hosts/dos/video_console.h"

#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/dos_clock.h"

namespace relevel::dos {

namespace {

constexpr uint8_t ctrl_c = 0x03;
constexpr uint8_t ctrl_z = 0x1A;
constexpr uint16_t ioctl_device = 0x0080;
constexpr uint16_t ioctl_console_input = 0x0001;

int clamp(int value, int low_end, int high_end) {
    return value < low_end ? low_end : value > high_end ? high_end : value;
}

// A byte of a line read from a file as the line editor takes it.
Key key_of_byte(uint8_t byte) {
    switch (byte) {
        case '\r': return {Key::Kind::carriage_return};
        case '\n': return {Key::Kind::line_feed};
        case 0x08:
        case 0x7F: return {Key::Kind::backspace};
        case 0x1B: return {Key::Kind::other};
        default: return {Key::Kind::character, byte};
    }
}

// A key from INT 16h (AH scan code, AL character) as the line editor takes it.
Key key_of_bios(uint16_t ax) {
    const uint8_t ch = static_cast<uint8_t>(low(ax));
    const uint8_t scan = static_cast<uint8_t>(high(ax));
    if (ch == 0 || (ch == 0xE0 && scan != 0)) return {Key::Kind::other};  // cursor, F-keys
    return key_of_byte(ch);
}

// Puts the display in an 80-column text mode and gives its mode. An 80-column text mode
// (2, 3, or 7 on a monochrome adapter) is kept, with its rows; any other (40 columns, a
// graphics mode) is replaced through the video BIOS by 80x25 text: mode 7 where the BIOS
// equipment byte names a monochrome display, mode 3 otherwise.
uint8_t text_mode_of_80_columns() {
    Registers r;
    r.ax = 0x0F00;
    interrupt<0x10>(r);
    const auto mode = static_cast<uint8_t>(low(r.ax) & 0x7F);  // bit 7: memory kept at the set
    const bool text_80 = (mode == 2 || mode == 3 || mode == 7) && high(r.ax) == 80;
    if (text_80) return mode;
    const bool monochrome = (peek_byte(0x0040, 0x0010) & 0x30) == 0x30;
    const uint8_t wanted = monochrome ? 7 : 3;
    r = {};
    r.ax = wanted;
    interrupt<0x10>(r);
    return wanted;
}

// The rows of the current text mode, from the BIOS data area where an EGA or later keeps
// them; 25 where it holds nothing sensible (an MDA or a CGA).
int rows_of_text_mode() {
    const int rows = peek_byte(0x0040, 0x0084) + 1;
    return rows > screen_rows && rows <= 60 ? rows : screen_rows;
}

}  // namespace

VideoConsole::VideoConsole(BreakSignals& signals) : signals_(signals) {
    if (text_mode_of_80_columns() == 7) segment_ = 0xB000;
    mode_rows_ = rows_of_text_mode();
    Registers r;
    r.ax = 0x4400;
    r.bx = 0;  // standard input
    interrupt<0x21>(r);
    const bool console = !r.carry && (r.dx & ioctl_device) && (r.dx & ioctl_console_input);
    input_is_file_ = !console;
}

void VideoConsole::put_cell(int row, int column, uint8_t ch) {
    const auto offset = static_cast<uint16_t>(((row - 1) * screen_columns + (column - 1)) * 2);
    poke_word(segment_, offset, static_cast<uint16_t>(attribute_ << 8 | ch));
}

void VideoConsole::clear_screen() {
    // Every row of the mode: in a mode of more than 25 rows those below the screen are
    // blank too, and are never written after.
    for (int row = 1; row <= mode_rows_; ++row)
        for (int column = 1; column <= screen_columns; ++column) put_cell(row, column, ' ');
    row_ = 1;
    column_ = 1;
}

void VideoConsole::move_to(int row, int column) {
    move_to_row(row);
    move_to_column(column);
}

void VideoConsole::move_to_row(int row) { row_ = clamp(row, 1, screen_rows); }

void VideoConsole::move_to_column(int column) { column_ = clamp(column, 1, screen_columns); }

void VideoConsole::print(std::string_view text) {
    const auto* next = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* const end = next + text.size();
    while (next != end) {
        // The bytes that fit on the cursor's row, in one run of cells.
        const int room = screen_columns - column_ + 1;
        const int run = end - next < room ? static_cast<int>(end - next) : room;
        const int cell = (row_ - 1) * screen_columns + (column_ - 1);
        poke_cells(segment_, static_cast<uint16_t>(cell * 2), attribute_, next,
                   static_cast<uint16_t>(run));
        next += run;
        if (run < room) {
            column_ += run;
        } else if (row_ < screen_rows) {
            column_ = 1;
            ++row_;
        }
        // On the last cell of row 25 the cursor stays: the rest lands there in turn.
    }
}

void VideoConsole::print_line_end() {
    column_ = 1;
    if (row_ < screen_rows) {
        ++row_;
        return;
    }
    constexpr uint16_t row_bytes = screen_columns * 2;
    for (uint16_t at = 0; at < (screen_rows - 1) * row_bytes; at += 2)
        poke_word(segment_, at, peek_word(segment_, static_cast<uint16_t>(at + row_bytes)));
    for (int column = 1; column <= screen_columns; ++column) put_cell(screen_rows, column, ' ');
}

void VideoConsole::set_colours(int foreground, int background) {
    attribute_ = static_cast<uint8_t>((foreground & 15) | (background & 7) << 4 |
                                      (foreground & 16 ? 0x80 : 0));
}

void VideoConsole::show_cursor() {
    Registers r;
    r.ax = 0x0200;
    r.bx = 0x0000;  // page 0
    r.dx = static_cast<uint16_t>((row_ - 1) << 8 | (column_ - 1));
    interrupt<0x10>(r);
}

void VideoConsole::present() { show_cursor(); }

void VideoConsole::present_due() {
    // Between the records of a pass the cursor follows at the BIOS clock's tick (18.2 a
    // second), not at every record: a call of the video BIOS a record costs the pass more
    // than the eye can see. Everything else shows it at once.
    const uint16_t tick = peek_word(0x0040, 0x006C);
    if (tick == cursor_tick_) return;
    cursor_tick_ = tick;
    show_cursor();
}

void VideoConsole::bell() {
    Registers r;
    r.ax = 0x0E07;
    r.bx = 0x0000;
    interrupt<0x10>(r);
}

Key VideoConsole::next_typed_key() {
    for (;;) {
        honour_signals(signals_);
        Registers r;
        r.ax = 0x0100;
        interrupt<0x16>(r);
        if (!r.zero) {
            r.ax = 0x0000;
            interrupt<0x16>(r);
            if (low(r.ax) == ctrl_c || r.ax == 0) {
                signals_.note_break();
                continue;
            }
            return key_of_bios(r.ax);
        }
        idle();
    }
}

void VideoConsole::read_typed_line() {
    for (;;) {
        const LineEditor::Result result = editor_.type(next_typed_key());
        show_cursor();
        if (result == LineEditor::Result::ended) return;
        if (result == LineEditor::Result::refused) bell();
    }
}

int VideoConsole::next_input_byte() {
    if (input_ended_) return -1;
    if (input_taken_ == input_length_) {
        // A file may go on for long, or for ever (NUL): a break is looked for at each read.
        honour_signals(signals_);
        Registers r;
        r.ax = 0x3F00;
        r.bx = 0;  // standard input
        r.cx = sizeof input_;
        r.dx = offset_of(input_);
        interrupt<0x21>(r);
        input_taken_ = 0;
        input_length_ = r.carry ? 0 : r.ax;
        if (input_length_ == 0) {
            input_ended_ = true;
            return -1;
        }
    }
    const uint8_t byte = input_[input_taken_++];
    if (byte == ctrl_z) {
        input_ended_ = true;
        return -1;
    }
    // A line that never ends (NUL gives zero bytes for ever) ends the input.
    line_bytes_ = byte == '\r' || byte == '\n' ? 0 : line_bytes_ + 1;
    if (line_bytes_ > longest_input_line) {
        input_ended_ = true;
        return -1;
    }
    return byte;
}

void VideoConsole::read_piped_line() {
    bool rang = false;  // a file rings the bell once a line at most
    for (;;) {
        const int byte = next_input_byte();
        if (byte < 0) return;
        const LineEditor::Result result = editor_.take_piped(key_of_byte(static_cast<uint8_t>(byte)));
        if (result == LineEditor::Result::ended) return;
        if (result == LineEditor::Result::refused && !rang) {
            rang = true;
            bell();
        }
    }
}

std::string VideoConsole::read_line() {
    honour_signals(signals_);
    show_cursor();
    editor_.start();
    if (input_is_file_) {
        read_piped_line();
    } else {
        read_typed_line();
    }
    show_cursor();
    // A break that came while the line was read ends the run: the line is no answer.
    honour_signals(signals_);
    return editor_.line();
}

bool VideoConsole::key_pressed() {
    honour_signals(signals_);
    show_cursor();
    Registers r;
    r.ax = 0x0100;
    interrupt<0x16>(r);
    if (r.zero) return false;
    r.ax = 0x0000;
    interrupt<0x16>(r);
    if (low(r.ax) == ctrl_c || r.ax == 0) {
        signals_.note_break();
        honour_signals(signals_);
    }
    return true;
}

}  // namespace relevel::dos
