#pragma once
// An 80x25 screen of cells (CP437 byte and colour pair) with its cursor: what the console
// shows, kept in memory. The terminal renderer sends it to the terminal; tests read it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "line_editor/line_echo.h"
#include "platform/console.h"

namespace relevel {

struct Cell {
    uint8_t ch = ' ';
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool operator==(const Cell&) const = default;
};

// It is also the line editor's echo (LineEcho) on the hosted consoles.
class ShadowScreen final : public LineEcho {
public:
    ShadowScreen();

    void clear();
    void move_to(int row, int column);
    void move_to_row(int row);
    void move_to_column(int column) override;
    // Writes text from the cursor; after column 80 the cursor goes to the next row, but it
    // stays on the last cell of row 25 (no scrolling).
    void put(std::string_view text) override;
    // Cursor to column 1 of the next row; on row 25 the rows scroll up by one.
    void line_end();
    void set_colours(int foreground, int background);

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    // The characters of a row, columns first..last, as CP437 bytes.
    std::string row_text(int row, int first = 1, int last = screen_columns) const;
    int row() const { return row_; }
    int column() const override { return column_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }

private:
    static int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
    std::array<Cell, screen_rows * screen_columns> cells_;
    int row_ = 1;
    int column_ = 1;
    uint8_t foreground_ = 7;
    uint8_t background_ = 0;
};

}  // namespace relevel
