#include "hosted_console/shadow_screen.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

namespace {

static_assert(sizeof(Cell) == 3, "four cells are twelve bytes");

// Writes the cells of text in one colour pair from at on. Four cells go as three 32-bit
// words on a little-endian machine, the bytes ch f b ch | f b ch f | b ch f b, instead of
// one narrow store per byte.
void write_cells(Cell* at, std::string_view text, uint8_t foreground, uint8_t background) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const uint32_t f = foreground;
        const uint32_t b = background;
        const uint32_t colours0 = f << 8 | b << 16;
        const uint32_t colours1 = f | b << 8 | f << 24;
        const uint32_t colours2 = b | f << 16 | b << 24;
        auto* out = reinterpret_cast<unsigned char*>(at);
        for (; i + 4 <= n; i += 4, out += 12) {
            const uint32_t w0 = colours0 | in[i] | uint32_t{in[i + 1]} << 24;
            const uint32_t w1 = colours1 | uint32_t{in[i + 2]} << 16;
            const uint32_t w2 = colours2 | uint32_t{in[i + 3]} << 8;
            std::memcpy(out, &w0, 4);
            std::memcpy(out + 4, &w1, 4);
            std::memcpy(out + 8, &w2, 4);
        }
    }
    for (; i < n; ++i) at[i] = Cell{in[i], foreground, background};
}

}  // namespace

void ShadowScreen::put(std::string_view text) {
    // A row's share of the text at a time; the pass prints a few dozen bytes a record.
    while (!text.empty()) {
        const std::size_t room = static_cast<std::size_t>(screen_columns - column_ + 1);
        const std::size_t n = std::min(room, text.size());
        Cell* at = &cells_[index(row_, column_)];
        write_cells(at, text.substr(0, n), foreground_, background_);
        text.remove_prefix(n);
        if (n < room) {
            column_ += static_cast<int>(n);
        } else if (row_ < screen_rows) {
            column_ = 1;
            ++row_;
        } else {
            // The cursor stays on the last cell of row 25: the rest lands there in turn.
            column_ = screen_columns;
            if (!text.empty()) {
                at[n - 1].ch = static_cast<uint8_t>(text.back());
                text = {};
            }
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
