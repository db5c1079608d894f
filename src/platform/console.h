#pragma once
// The text console: an 80x25 character screen with a cursor and a colour pair.
// Rows and columns are 1-based. Every text is code page 437 bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace relevel {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

// What kept the last line read_line gave from being the answer as it was sent.
enum class LineFault {
    none,
    too_long,    // input that is not typed went on past the longest line the console takes
    unreadable,  // it held a character the console could not take: one that code page 437
                 // or the input's character set lacks (typed, the key was refused)
};

class Console {
public:
    virtual ~Console() = default;
    // Clears the whole screen in the colours in effect; the cursor goes to row 1, column 1.
    virtual void clear_screen() = 0;
    // Moves the cursor to row, column.
    virtual void move_to(int row, int column) = 0;
    // Moves the cursor to row, keeping the column.
    virtual void move_to_row(int row) = 0;
    // Moves the cursor to column, keeping the row.
    virtual void move_to_column(int column) = 0;
    // Prints text at the cursor in the colours in effect, without a line end; the cursor
    // moves past it, wrapping to the next row after column 80. Never scrolls the screen.
    // Like the other screen changes it may reach the display only at the next present,
    // present_due, input or bell; it never waits and never stops the program.
    virtual void print(std::string_view text) = 0;
    // Ends the line: the cursor goes to column 1 of the next row; on row 25 the screen scrolls.
    virtual void print_line_end() = 0;
    // Sets the colours of later clears and prints: foreground 0-31 (16-31 blink), background 0-7.
    virtual void set_colours(int foreground, int background) = 0;
    // Reads one typed line, echoed from the cursor, ended by Enter (not part of the text).
    // Raises SignalEnd when a terminating signal arrives while it waits.
    virtual std::string read_line() = 0;
    // What kept the last line read from being the answer as sent; the line then gives what
    // was taken. A console that takes every line whole keeps the default.
    virtual LineFault line_fault() const { return LineFault::none; }
    // Where the last line read held the characters it could not take (LineFault::
    // unreadable): for each, in order, the number of characters of the line before it, so
    // that a refusal can show it. None for a line taken whole, the default.
    virtual std::vector<std::size_t> untaken_places() const { return {}; }
    // Takes one waiting key from the keyboard, if there is one; true when a key was taken.
    // Never waits. Raises SignalEnd when a terminating signal has arrived.
    virtual bool key_pressed() = 0;
    // Sounds the terminal's bell.
    virtual void bell() = 0;
    // Sends every change not yet shown to the terminal now.
    virtual void present() = 0;
    // Sends the changes not yet shown if a frame is due (at most 30 a second), and takes a
    // job-control stop asked for meanwhile; no result. Called at the head of each record of
    // the pass, the one point there where the display may wait or the program stop.
    // Raises SignalEnd when a terminating signal ends output that is held up.
    virtual void present_due() = 0;
};

}  // namespace relevel
