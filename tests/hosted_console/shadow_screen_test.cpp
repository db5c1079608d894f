// ShadowScreen::put writes a row's share of the text at a time, four cells to a group of
// wide stores: every cell and the cursor it leaves must be as a cell-by-cell write gives,
// for texts that end inside a row, at its last column, run on over several rows and run
// off the last cell of row 25, in any colour pair.
#include "hosted_console/shadow_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace relevel {
namespace {

// The rule put follows, one byte at a time.
struct ModelScreen {
    std::array<Cell, screen_rows * screen_columns> cells{};
    int row = 1;
    int column = 1;

    void put(const std::string& text, uint8_t foreground, uint8_t background) {
        for (char c : text) {
            cells[(row - 1) * screen_columns + (column - 1)] =
                Cell{static_cast<uint8_t>(c), foreground, background};
            if (column < screen_columns) {
                ++column;
            } else if (row < screen_rows) {
                column = 1;
                ++row;
            }
        }
    }
};

struct PutCase {
    int row, column;
    std::size_t length;
};

void PrintTo(const PutCase& c, std::ostream* out) {
    *out << c.length << " bytes from row " << c.row << ", column " << c.column;
}

// A text of distinct bytes, all 256 values in turn, so that a byte put in the wrong cell shows.
std::string text_of(std::size_t length, int seed) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>((seed * 37 + i * 11) & 0xFF);
    return text;
}

class ShadowScreenPut : public testing::TestWithParam<PutCase> {};

TEST_P(ShadowScreenPut, WritesTheCellsAndCursorACellByCellWriteWould) {
    const PutCase& c = GetParam();
    const struct {
        int foreground, background;
    } colours[] = {{7, 0}, {31, 7}, {14, 1}, {0, 5}};
    ShadowScreen screen;
    ModelScreen model;
    int seed = 0;
    for (const auto& colour : colours) {
        screen.set_colours(colour.foreground, colour.background);
        screen.move_to(c.row, c.column);
        model.row = c.row;
        model.column = c.column;
        const std::string text = text_of(c.length, ++seed);
        screen.put(text);
        model.put(text, static_cast<uint8_t>(colour.foreground),
                  static_cast<uint8_t>(colour.background));
        EXPECT_EQ(screen.row(), model.row);
        EXPECT_EQ(screen.column(), model.column);
        for (int row = 1; row <= screen_rows; ++row)
            for (int column = 1; column <= screen_columns; ++column)
                ASSERT_EQ(screen.cell(row, column), model.cells[(row - 1) * screen_columns + (column - 1)])
                    << "row " << row << ", column " << column << ", colours "
                    << colour.foreground << " on " << colour.background;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowScreenPut,
    testing::Values(
        // Inside a row: no text, and every length up to two groups of four and a few over.
        PutCase{12, 34, 0}, PutCase{12, 34, 1}, PutCase{12, 34, 2}, PutCase{12, 34, 3},
        PutCase{12, 34, 4}, PutCase{12, 34, 5}, PutCase{12, 34, 7}, PutCase{12, 34, 8},
        PutCase{12, 34, 11}, PutCase{14, 34, 30},
        // Up to the last column, and one over it onto the next row.
        PutCase{3, 71, 10}, PutCase{3, 71, 11}, PutCase{1, 1, 80},
        // Over several rows, and from the last column of a row.
        PutCase{5, 60, 200}, PutCase{9, 80, 6},
        // Off the end of row 25: the rest lands on its last cell.
        PutCase{25, 75, 6}, PutCase{25, 75, 13}, PutCase{24, 70, 95}, PutCase{25, 80, 1},
        PutCase{25, 80, 9}, PutCase{1, 1, 2100}));

}  // namespace
}  // namespace relevel
