#pragma once
// The console on a POSIX terminal: an 80x25 ShadowScreen drawn on the terminal by a
// TerminalRenderer, typed lines through the LineEditor, the terminal's modes put back on
// every way out. When and how it draws and reads: docs/consoles.md.
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "hosts/posix/output_charset.h"
#include "hosts/posix/output_sink.h"
#include "hosts/posix/posix_signals.h"
#include "hosts/posix/renderer.h"
#include "hosts/posix/typed_charset.h"
#include "line_editor/line_editor.h"
#include "hosted_console/shadow_console.h"

namespace relevel {

class TerminalConsole final : public ShadowConsole {
public:
    // Takes the terminal on input_fd (its settings are saved and restored by restore())
    // and writes to output_fd. monochrome: attributes only, no colour codes. codeset: the
    // locale's character set (see locale_codeset); under UTF-8 the glyphs are shown and
    // typed as UTF-8, under any other set they are shown in that set where it has them
    // (ASCII stand-ins where not) and typed text is converted from it. The first frame
    // paints the whole screen.
    TerminalConsole(PosixSignals& signals, bool monochrome, std::string_view codeset,
                    int input_fd = 0, int output_fd = 1);
    // Restores the terminal (see restore()).
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Edits the line as LineEditor does, ringing the bell for a refused key. Escape
    // sequences (cursor and function keys, the terminal's reports) type nothing. A
    // terminal that hangs up ends the run as SIGHUP does (SignalEnd). Input that is not a
    // terminal is taken as it comes, as LineEditor::take_piped takes it (past the field
    // end without echo; a line longer than the longest piped line ends as too long and the
    // rest of it is dropped), and ends the line as it stands when it runs out.
    std::string read_line() override;
    LineFault line_fault() const override { return editor_.fault(); }
    std::vector<std::size_t> untaken_places() const override { return editor_.untaken_places(); }
    // Takes one key: a byte, a typed character or a whole escape sequence.
    bool key_pressed() override;
    void bell() override;
    void present() override;
    // Reads the clock only every so many calls, as many as make about a millisecond.
    void present_due() override;

    // Shows the last frame, resets the attributes and puts the saved terminal settings
    // back; a console that never drew anything, that handed the terminal back to the shell
    // when the program stopped, or whose output a signal ended while it was held up, sends
    // nothing. Safe to call more than once and never throws; the main program calls it on
    // every way out, the destructor once more.
    void restore() noexcept;
    // Whether restore() left the final screen on the terminal: it had drawn it, the
    // terminal was not handed back to the shell, and its last frame went out whole.
    bool shows_screen() const { return shows_screen_; }

    // The terminal may still answer requests sent to it before the console began (the
    // window-size control): for `within` from now, an escape sequence that has begun in a
    // typed line is waited for whole, so that a reply that comes in parts never types
    // anything. A whole reply, at any time, is a key that types nothing; keys typed ahead
    // stay typed.
    void expect_replies(std::chrono::milliseconds within);

    const TerminalRenderer& renderer() const { return renderer_; }

private:
    enum class ReadResult { data, timeout, interrupted, end };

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
    std::string_view pending_input() const;
    // The length of the key that begins the pending input, waiting for the rest of it
    // when it has not all come (only a little, unless a reply is due and `wait`).
    std::size_t rest_of_key(bool wait);
    // The next key from the terminal: waits for one when `wait`, otherwise takes only
    // what has already arrived (empty when there is none).
    std::string next_key(bool wait);
    void read_typed_line();
    void read_piped_line();

    PosixSignals& signals_;
    int input_fd_;
    int output_fd_;
    TypedCharset charset_;         // of the keys typed
    OutputCharset shown_charset_;  // of the glyphs shown
    FdSink sink_;
    TerminalRenderer renderer_;
    LineEditor editor_{screen_};
    bool is_terminal_ = false;
    termios saved_{};
    bool restored_ = false;
    bool shows_screen_ = false;
    bool raw_ = false;          // the console's settings are in force on the terminal
    bool handed_back_ = false;  // stopped, the terminal was given back to the shell
    bool input_ended_ = false;  // input that is not a terminal has run out
    std::string input_;         // bytes read and not yet taken, from input_taken_ on
    std::size_t input_taken_ = 0;
    std::chrono::steady_clock::time_point replies_due_until_{};
};

}  // namespace relevel
