#include "hosts/posix/renderer.h"

namespace relevel {

namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, light grey) in
// the ANSI order of SGR 30-37 (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

TerminalRenderer::TerminalRenderer(OutputSink& sink, bool monochrome,
                                   const OutputCharset& charset)
    : sink_(sink), monochrome_(monochrome), charset_(charset) {}

void TerminalRenderer::invalidate() {
    shown_known_ = false;
    pair_known_ = false;
    cursor_row_ = 0;
}

void TerminalRenderer::append_pair(std::string& out, const Cell& cell) {
    if (pair_known_ && cell.foreground == pair_foreground_ &&
        cell.background == pair_background_) {
        return;
    }
    out += "\x1b[0";
    if (monochrome_) {
        // The monochrome pairs: 7 on 0 normal, 15 on 0 bold, 31 on 0 bold and blinking,
        // 0 on 7 reverse; any other pair is shown as the one it is closest to.
        if (cell.background >= 7) {
            out += ";7";
        } else if (cell.foreground >= 16) {
            out += ";1;5";
        } else if (cell.foreground >= 8) {
            out += ";1";
        }
    } else {
        int foreground = cell.foreground & 15;
        if (cell.foreground >= 16) out += ";5";
        out += ';';
        append_number(out, (foreground < 8 ? 30 : 90) + ansi_colour[foreground & 7]);
        out += ';';
        append_number(out, 40 + ansi_colour[cell.background & 7]);
    }
    out += 'm';
    pair_known_ = true;
    pair_foreground_ = cell.foreground;
    pair_background_ = cell.background;
}

void TerminalRenderer::render(const ShadowScreen& screen) {
    std::string out;
    if (!shown_known_) {
        pair_known_ = false;
        out += "\x1b[0m\x1b[H\x1b[2J";
        cursor_row_ = 1;
        cursor_column_ = 1;
    }
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            Cell& shown = shown_[(row - 1) * screen_columns + (column - 1)];
            if (shown_known_ && cell == shown) continue;
            if (cursor_row_ != row || cursor_column_ != column) {
                out += "\x1b[";
                if (cursor_row_ == row) {
                    append_number(out, column);
                    out += 'G';
                } else {
                    append_number(out, row);
                    out += ';';
                    append_number(out, column);
                    out += 'H';
                }
            }
            append_pair(out, cell);
            out += charset_.glyph(cell.ch);
            shown = cell;
            cursor_row_ = row;
            cursor_column_ = column + 1;
            // After the last column the terminal waits to wrap; where the cursor stands
            // then differs between terminals, so the next cell is placed explicitly.
            if (column == screen_columns) cursor_row_ = 0;
        }
    }
    shown_known_ = true;
    if (cursor_row_ != screen.row() || cursor_column_ != screen.column()) {
        out += "\x1b[";
        append_number(out, screen.row());
        out += ';';
        append_number(out, screen.column());
        out += 'H';
        cursor_row_ = screen.row();
        cursor_column_ = screen.column();
    }
    if (out.empty()) return;
    ++frames_sent_;
    emit(out);
}

void TerminalRenderer::reset_attributes() {
    pair_known_ = false;
    emit("\x1b[0m");
}

void TerminalRenderer::send_raw(std::string_view bytes) { emit(std::string(bytes)); }

void TerminalRenderer::emit(const std::string& out) {
    sink_.write(out);
    bytes_sent_ += out.size();
}

}  // namespace relevel
