#include "host_common/shadow_screen.h"

#include <algorithm>

namespace relevel {

ShadowScreen::ShadowScreen() { cells_.fill(Cell{}); }

void ShadowScreen::clear() {
    cells_.fill(Cell{' ', foreground_, background_});
    row_ = 1;
    column_ = 1;
}

void ShadowScreen::move_to(int row, int column) {
    move_to_row(row);
    move_to_column(column);
}

void ShadowScreen::move_to_row(int row) { row_ = std::clamp(row, 1, screen_rows); }

void ShadowScreen::move_to_column(int column) {
    column_ = std::clamp(column, 1, screen_columns);
}

void ShadowScreen::put(std::string_view text) {
    for (char c : text) {
        cells_[index(row_, column_)] = Cell{static_cast<uint8_t>(c), foreground_, background_};
        if (column_ < screen_columns) {
            ++column_;
        } else if (row_ < screen_rows) {
            column_ = 1;
            ++row_;
        }
    }
}

void ShadowScreen::line_end() {
    column_ = 1;
    if (row_ < screen_rows) {
        ++row_;
        return;
    }
    std::copy(cells_.begin() + screen_columns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - screen_columns, cells_.end(), Cell{' ', foreground_, background_});
}

void ShadowScreen::set_colours(int foreground, int background) {
    foreground_ = static_cast<uint8_t>(foreground & 31);
    background_ = static_cast<uint8_t>(background & 7);
}

std::string ShadowScreen::row_text(int row, int first, int last) const {
    std::string text;
    for (int c = first; c <= last; ++c) text += static_cast<char>(cell(row, c).ch);
    return text;
}

}  // namespace relevel
