#pragma once
// The console on a POSIX terminal. Every operation works on an 80x25 ShadowScreen; a
// TerminalRenderer sends the terminal what changed: at most 30 frames a second while the
// program prints, and at once on present(), before a line is read, at the bell and when
// the terminal is handed back.
//
// Input on a terminal is non-canonical without echo (the console echoes), with signals
// kept so Ctrl-C raises SIGINT; a hang-up ends the run as SIGHUP does. When the input is
// not a terminal, lines are read from it as they come, end of input reads as an empty
// line and key_pressed never takes input.
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/output_sink.h"
#include "host/posix_signals.h"
#include "host/renderer.h"
#include "host_common/shadow_screen.h"
#include "platform/console.h"

namespace relevel {

class TerminalConsole final : public Console {
public:
    // Takes the terminal on input_fd (its settings are saved and restored by restore())
    // and writes to output_fd. monochrome: attributes only, no colour codes. utf8: the
    // terminal speaks UTF-8 (see locale_is_utf8); otherwise ASCII stand-ins are shown and
    // only ASCII is typed. The first frame paints the whole screen.
    TerminalConsole(PosixSignals& signals, bool monochrome, bool utf8, int input_fd = 0,
                    int output_fd = 1);
    // Restores the terminal (see restore()).
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    void clear_screen() override;
    void move_to(int row, int column) override;
    void move_to_row(int row) override;
    void move_to_column(int column) override;
    void print(std::string_view text) override;
    void print_line_end() override;
    void set_colours(int foreground, int background) override;
    // Echoes the typed characters at the cursor; Backspace erases the last one; a
    // character that would reach column 79 is not taken; Enter ends the line. Escape
    // sequences (cursor and function keys) and characters without a CP437 form are
    // ignored. A terminal that hangs up ends the run as SIGHUP does (SignalEnd); input
    // that is not a terminal ends the line as it stands when it runs out.
    std::string read_line() override;
    // Takes one key: a byte, a UTF-8 character or a whole escape sequence.
    bool key_pressed() override;
    void bell() override;
    void present() override;

    // Shows the last frame, resets the attributes and puts the saved terminal settings
    // back; a console that never drew anything, or that handed the terminal back to the
    // shell when the program stopped, sends nothing. Safe to call more than once and
    // never throws; the main program calls it on every way out, the destructor once more.
    void restore() noexcept;

    const ShadowScreen& screen() const { return screen_; }
    const TerminalRenderer& renderer() const { return renderer_; }

private:
    enum class ReadResult { data, timeout, interrupted, end };

    void changed();
    void frame();
    void check_job_control();
    // Before a stop: the last frame, the cursor below the screen, the saved settings;
    // no frame is sent until take_back.
    void hand_back();
    // After the program continued: the terminal settings of the console again and a
    // whole new frame, unless a terminating signal is ending the run.
    void take_back();
    void enter_raw_mode();
    void leave_raw_mode();
    ReadResult read_more(int timeout_ms);
    // The next key from the terminal: waits for one when `wait`, otherwise takes only
    // what has already arrived (empty when there is none).
    std::string next_key(bool wait);
    // Applies one key to the line being read; true when it ends the line.
    bool apply_key(std::string& line, std::string_view key);
    std::string read_piped_line();

    PosixSignals& signals_;
    int input_fd_;
    bool utf8_;
    FdSink sink_;
    TerminalRenderer renderer_;
    ShadowScreen screen_;
    bool is_terminal_ = false;
    termios saved_{};
    bool restored_ = false;
    bool raw_ = false;          // the console's settings are in force on the terminal
    bool handed_back_ = false;  // stopped, the terminal was given back to the shell
    bool input_ended_ = false;  // input that is not a terminal has run out
    std::string input_;
    bool dirty_ = false;  // the screen changed since the last frame
    std::chrono::steady_clock::time_point last_frame_{};
    bool framed_once_ = false;
};

// True when the locale's character set (after setlocale(LC_ALL, "")) is UTF-8.
bool locale_is_utf8();

}  // namespace relevel
