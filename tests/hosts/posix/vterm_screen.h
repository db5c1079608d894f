/*
 * Turns the bytes a host writes into a screen that tests can read back. feed() passes them to
 * libvterm's parser, and cell(), row_text() and the cursor methods read the resulting state
 * without changing it. Rows and columns are 1-based here, as in the terminal's own cursor
 * controls, and 0-based in the library; the shift is made in these methods.
 */
#pragma once
// A real terminal emulator (libvterm), 80x25 unless told otherwise, fed with what the host
// console sends.
#include <vterm.h>

#include <string_view>

#include "platform/console.h"

namespace relevel::testing_vterm {

struct ShownCell {
    char32_t ch;
    int foreground;  // colour index 0-15, or -1 for the default
    int background;
    bool bold;
    bool blink;
    bool reverse;
};

class VtermScreen {
public:
    explicit VtermScreen(bool utf8 = true, int rows = screen_rows, int columns = screen_columns)
        : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, utf8 ? 1 : 0);
        // The screen belongs to vt_ and goes with it in vterm_free, so it is not freed separately.
        // The reset prepares it before the first feed().
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // Row and column 1-based.
    ShownCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        // A cell never written to holds 0 and is read as a space, so row_text() gives one
        // character per cell.
        return ShownCell{c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]),
                         index_of(c.fg, true), index_of(c.bg, false), c.attrs.bold != 0,
                         c.attrs.blink != 0, c.attrs.reverse != 0};
    }
    std::u32string row_text(int row, int first, int last) const {
        std::u32string text;
        for (int c = first; c <= last; ++c) text += cell(row, c).ch;
        return text;
    }
    int cursor_row() const { return cursor().row + 1; }
    int cursor_column() const { return cursor().col + 1; }

private:
    static int index_of(const VTermColor& colour, bool foreground) {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
            return -1;
        }
        // -2 marks a direct RGB colour, which has no palette index, and so matches neither an
        // index nor the default.
        return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace relevel::testing_vterm
