#pragma once
// Sends a ShadowScreen to a terminal with ECMA-48/xterm control sequences, cell changes
// only. The terminal's own screen (not the alternate screen) is used, so the last frame
// stays visible after the program ends.
#include <array>
#include <cstddef>
#include <string>

#include "hosts/posix/output_charset.h"
#include "hosts/posix/output_sink.h"
#include "hosted_console/shadow_screen.h"

namespace relevel {

class TerminalRenderer {
public:
    // monochrome: attributes only (normal, bold, blink, reverse), no colour codes.
    // charset: the glyphs as its glyph() gives them (UTF-8, the locale's own bytes or
    // ASCII stand-ins); it must outlive the renderer.
    TerminalRenderer(OutputSink& sink, bool monochrome, const OutputCharset& charset);

    // Sends every cell that differs from the last frame, then the cursor position.
    // The first frame, and the first after invalidate(), paints all 2000 cells.
    void render(const ShadowScreen& screen);
    // Forgets what the terminal shows (after a suspension, for example).
    void invalidate();
    // Sends the default attributes, for handing the terminal back.
    void reset_attributes();
    // Sends bytes as they stand (the bell).
    void send_raw(std::string_view bytes);

    std::size_t bytes_sent() const { return bytes_sent_; }
    std::size_t frames_sent() const { return frames_sent_; }

private:
    void append_pair(std::string& out, const Cell& cell);
    void emit(const std::string& out);

    OutputSink& sink_;
    bool monochrome_;
    const OutputCharset& charset_;
    std::array<Cell, screen_rows * screen_columns> shown_{};
    bool shown_known_ = false;
    // The terminal's attributes and cursor as the last bytes left them.
    bool pair_known_ = false;
    uint8_t pair_foreground_ = 0;
    uint8_t pair_background_ = 0;
    int cursor_row_ = 0;  // 0: not known
    int cursor_column_ = 0;
    std::size_t bytes_sent_ = 0;
    std::size_t frames_sent_ = 0;
};

}  // namespace relevel
