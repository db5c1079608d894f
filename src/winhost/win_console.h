#pragma once
// The console on a Windows console. Every operation works on an 80x25 ShadowScreen; prints
// change only that screen. A ConsoleRenderer draws what changed: at most 30 frames a
// second at present_due(), and at once on present(), at the bell and when the console is
// handed back.
// The console's modes, cursor and colours are saved at the start and put back by
// restore(); the last frame stays visible.
//
// Typed input (read_line, key_pressed) is not built yet: both throw RunTimeError{57}.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host_common/shadow_screen.h"
#include "platform/console.h"
#include "winhost/console_renderer.h"

namespace relevel {

class WinConsole final : public Console {
public:
    // Draws on the console screen buffer `output`, from the top-left of its window as it
    // is now; `input` is the console's input (either may be a handle that is not a
    // console, when drawing fails with RunTimeError{57}). monochrome: the monochrome
    // pairs in the console's own colours instead of PC colours. The first frame blanks
    // the window and paints the whole screen.
    WinConsole(HANDLE input, HANDLE output, bool monochrome);
    // Restores the console (see restore()).
    ~WinConsole() override;
    WinConsole(const WinConsole&) = delete;
    WinConsole& operator=(const WinConsole&) = delete;

    void clear_screen() override;
    void move_to(int row, int column) override;
    void move_to_row(int row) override;
    void move_to_column(int column) override;
    void print(std::string_view text) override;
    void print_line_end() override;
    void set_colours(int foreground, int background) override;
    // TODO: typed lines over ReadConsoleInputW and the shared line editor.
    std::string read_line() override;
    // TODO: the key check over ReadConsoleInputW, waiting on the input handle.
    bool key_pressed() override;
    void bell() override;
    void present() override;
    void present_due() override;

    // Shows the last frame and puts back the console's modes, cursor and colours as they
    // were at the start; the cursor stays where the screen left it. A console that never
    // drew anything leaves the window alone. Safe to call more than once and never
    // throws; the main program calls it on every way out, the destructor once more.
    void restore() noexcept;

    const ShadowScreen& screen() const { return screen_; }
    const std::optional<ConsoleRenderer>& renderer() const { return renderer_; }

private:
    // The console as it was at the start.
    struct Saved {
        bool input_mode_known = false;
        DWORD input_mode = 0;
        bool output_known = false;
        DWORD output_mode = 0;
        CONSOLE_CURSOR_INFO cursor{};
        WORD attributes = 0;
    };

    void changed();
    void frame();

    HANDLE input_;
    HANDLE output_;
    Saved saved_;
    std::optional<ConsoleRenderer> renderer_;  // none when output is not a console
    ShadowScreen screen_;
    bool restored_ = false;
    bool dirty_ = false;  // the screen changed since the last frame
    bool framed_once_ = false;
    std::chrono::steady_clock::time_point last_frame_{};
};

// True when output is a console whose window is smaller than 80 columns by 25 rows; rows
// and columns receive its size. False when output is not a console.
bool console_too_small(HANDLE output, int& rows, int& columns);

}  // namespace relevel
