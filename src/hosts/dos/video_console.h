#pragma once
// The console of the DOS program: the 80x25 text screen in video memory, the cursor
// through the BIOS, typed lines from the BIOS keyboard or a redirected file through the
// LineEditor. How: docs/consoles.md.
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/dos/break_signals.h"
#include "line_editor/line_editor.h"
#include "platform/console.h"

namespace relevel::dos {

class VideoConsole final : public Console, public LineEcho {
public:
    // The longest line from a file before the input counts as ended: the longest line
    // taken and 4 KiB more of it to drop.
    static constexpr uint16_t longest_input_line = LineEditor::longest_piped_line + 4096;

    explicit VideoConsole(BreakSignals& signals);

    void clear_screen() override;
    void move_to(int row, int column) override;
    void move_to_row(int row) override;
    void move_to_column(int column) override;
    void print(std::string_view text) override;
    void print_line_end() override;
    void set_colours(int foreground, int background) override;
    std::string read_line() override;
    // What kept the last line from being the answer as sent, as the line editor tells it.
    LineFault line_fault() const override { return editor_.fault(); }
    std::vector<std::size_t> untaken_places() const override { return editor_.untaken_places(); }
    bool key_pressed() override;
    // A beep through the BIOS teletype (BEL), which moves no cursor.
    void bell() override;
    void present() override;
    void present_due() override;

    // LineEcho: the echo of a typed answer.
    int column() const override { return column_; }
    void put(std::string_view text) override { print(text); }

    // The segment of the text screen: B000h in mode 7, B800h otherwise.
    uint16_t video_segment() const { return segment_; }

private:
    void put_cell(int row, int column, uint8_t ch);
    void show_cursor();
    Key next_typed_key();
    void read_typed_line();
    void read_piped_line();
    // The next byte of standard input, or -1 at its end (or a Ctrl-Z).
    int next_input_byte();

    BreakSignals& signals_;
    LineEditor editor_{*this};
    uint16_t segment_ = 0xB800;
    int mode_rows_ = screen_rows;  // of the text mode: 25, or 43 or 50 of an EGA or VGA
    int row_ = 1;
    int column_ = 1;
    uint8_t attribute_ = 0x07;
    uint16_t cursor_tick_ = 0;  // the BIOS clock's tick at the last present_due that showed it
    bool input_is_file_ = false;
    bool input_ended_ = false;
    uint8_t input_[128] = {};
    uint16_t input_length_ = 0;
    uint16_t input_taken_ = 0;
    uint16_t line_bytes_ = 0;  // of the line from the file so far, its end not met
};

}  // namespace relevel::dos
