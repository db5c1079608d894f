#pragma once
// The console on a Windows console: an 80x25 ShadowScreen drawn by a ConsoleRenderer,
// typed keys through the LineEditor, the console's modes put back by restore(). When and
// how it draws and reads: docs/consoles.md.
#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "line_editor/line_editor.h"
#include "hosted_console/typed_keys.h"
#include "hosted_console/shadow_console.h"
#include "platform/signals.h"
#include "hosts/windows/console_renderer.h"

namespace relevel {

class WinConsole final : public ShadowConsole {
public:
    // Draws on the console screen buffer `output`, from the top-left of its window as it
    // is now; reads keys from `input` (either may be a handle that is not a console; then
    // drawing fails with RunTimeError{57}, and lines are read from the input as a file).
    // monochrome: the monochrome pairs in the console's own colours instead of PC colours.
    // signals and wake (WinSignals and its wake event): the signals honoured while a line
    // is read or a key is checked, and the event that ends a wait for a key at once; none
    // when null. The first frame blanks the window and paints the whole screen.
    WinConsole(HANDLE input, HANDLE output, bool monochrome, Signals* signals = nullptr,
               HANDLE wake = nullptr);
    // Restores the console (see restore()).
    ~WinConsole() override;
    WinConsole(const WinConsole&) = delete;
    WinConsole& operator=(const WinConsole&) = delete;

    // Edits the line as LineEditor does, ringing the bell for a refused key. Cursor and
    // function keys type nothing; Shift, Ctrl, Alt and the lock keys alone are no keys.
    // Throws SignalEnd when a terminating signal arrives while it waits.
    std::string read_line() override;
    LineFault line_fault() const override { return editor_.fault(); }
    std::vector<std::size_t> untaken_places() const override { return editor_.untaken_places(); }
    // Takes one key, if one was typed.
    bool key_pressed() override;
    void bell() override;
    void present() override;
    void present_due() override;

    // Shows the last frame and puts back the console's modes, cursor and colours as they
    // were at the start; the cursor stays where the screen left it. A console that never
    // drew anything leaves the window alone. Safe to call more than once and never
    // throws; the main program calls it on every way out, the destructor once more.
    void restore() noexcept;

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

    void frame();
    void honour();
    // The next typed key: waits for one when `wait` (the screen drawn first), otherwise
    // takes only what has already arrived; none when nothing has.
    std::optional<Key> next_key(bool wait);
    // Takes the waiting input records of the console into keys_.
    void take_console_input();
    // Notes that the console input failed, and throws RunTimeError{57}.
    [[noreturn]] void input_failed();
    void read_typed_line();
    void read_piped_line();
    // Reads more of input that is not a console into piped_; false at its end.
    bool read_piped_bytes();

    HANDLE input_;
    HANDLE output_;
    Signals* signals_;
    HANDLE wake_;
    Saved saved_;
    std::optional<ConsoleRenderer> renderer_;  // none when output is not a console
    LineEditor editor_{screen_};
    bool input_is_console_ = false;
    bool input_failed_ = false;      // a call on the console input has failed
    std::deque<Key> keys_;           // keys typed and not yet taken
    wchar_t high_surrogate_ = 0;     // the first half of a character typed in two events
    std::string piped_;              // bytes of input that is not a console, not yet taken
    bool piped_ended_ = false;
    bool restored_ = false;
};

// Keys that are no key presses of their own: Shift, Ctrl, Alt, the lock keys, the Windows
// and menu keys alone.
bool modifier_only(WORD virtual_key);

// Writes text into the cells of a row of the console `output` from `at` on, in
// `attributes`, characters and colours in one call; the cursor stays where it is, so
// nothing wraps or scrolls. False when it cannot be written.
bool write_cells(HANDLE output, COORD at, std::wstring_view text, WORD attributes);

// True when output is a console whose window is smaller than 80 columns by 25 rows; rows
// and columns receive its size. False when output is not a console.
bool console_too_small(HANDLE output, int& rows, int& columns);

}  // namespace relevel
