/*
 * Runs an 80x25 text screen and its line input over two Win32 handles. The constructor saves the
 * console's settings and changes them, and restore() puts them back once. A line reaches the
 * editor by one of two routes: key events queued in keys_ when the input is a console, otherwise
 * bytes gathered in piped_. Both routes mark the screen dirty as the editor works, and frame()
 * draws it. Signals are honoured around the waits, and a failed console call ends in a
 * RunTimeError.
 */
#include "hosts/windows/win_console.h"

#include <vector>

#include "charset/cp437.h"
#include "platform/run_time_error.h"

namespace relevel {

namespace {

// A wait for a key looks at the signals at least this often, should the wake event be
// missing.
constexpr DWORD signal_check_ms = 200;
// How often input that is a pipe is looked at while nothing has come.
constexpr DWORD pipe_check_ms = 50;

[[noreturn]] void console_failed() { throw RunTimeError{runtime_err::device_io}; }

}  // namespace

bool modifier_only(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS: return true;
        default: return false;
    }
}

WinConsole::WinConsole(HANDLE input, HANDLE output, bool monochrome, Signals* signals,
                       HANDLE wake)
    : input_(input), output_(output), signals_(signals), wake_(wake) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // All three queries must succeed before anything is changed. Otherwise renderer_ stays empty
    // and output_known false, so restore() never writes back settings that were only partly read.
    if (GetConsoleScreenBufferInfo(output_, &info) &&
        GetConsoleMode(output_, &saved_.output_mode) &&
        GetConsoleCursorInfo(output_, &saved_.cursor)) {
        saved_.output_known = true;
        saved_.attributes = info.wAttributes;
        renderer_.emplace(output_, info.srWindow, info.wAttributes, monochrome);
        // The bell rings instead of showing as a glyph; the operator types at a cursor.
        SetConsoleMode(output_, saved_.output_mode | ENABLE_PROCESSED_OUTPUT);
        CONSOLE_CURSOR_INFO shown = saved_.cursor;
        shown.bVisible = TRUE;
        SetConsoleCursorInfo(output_, &shown);
    }
    // GetConsoleMode fails on a file or a pipe, so its success also decides which route read_line
    // takes.
    saved_.input_mode_known = GetConsoleMode(input_, &saved_.input_mode) != 0;
    input_is_console_ = saved_.input_mode_known;
    if (input_is_console_) {
        // Keys one by one, without the console's echo and line editing; Ctrl-C stays a
        // signal. Quick edit and the other extended flags stay as they were.
        SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS |
                                   (saved_.input_mode & (ENABLE_QUICK_EDIT_MODE |
                                                         ENABLE_INSERT_MODE)));
    }
}

WinConsole::~WinConsole() { restore(); }

void WinConsole::restore() noexcept {
    if (restored_) return;
    // Set before the work, so that the destructor does nothing after an explicit call, even when
    // the last frame failed.
    restored_ = true;
    try {
        // A console that never showed anything leaves the window's contents alone.
        if (renderer_ && (framed_once_ || dirty_)) frame();
    } catch (...) {
        // The console cannot be written; its settings are still put back.
    }
    if (saved_.output_known) {
        SetConsoleMode(output_, saved_.output_mode);
        SetConsoleCursorInfo(output_, &saved_.cursor);
        SetConsoleTextAttribute(output_, saved_.attributes);
    }
    if (saved_.input_mode_known) SetConsoleMode(input_, saved_.input_mode);
}

void WinConsole::frame() {
    // An output that cannot be drawn on is an error, not a silent skip: read_line draws first, so
    // it throws here before it takes any input.
    if (!renderer_) console_failed();
    renderer_->render(screen_);
    framed();
}

void WinConsole::honour() {
    if (signals_ != nullptr) honour_signals(*signals_);
}

void WinConsole::bell() {
    frame();
    DWORD written = 0;
    if (!WriteConsoleW(output_, L"\a", 1, &written, nullptr)) console_failed();
}

void WinConsole::present() { frame(); }

void WinConsole::present_due() {
    if (frame_due()) frame();
}

// The flag lasts: from then on key_pressed answers false and next_key throws once its queue is
// empty, neither of them asking the console again.
void WinConsole::input_failed() {
    input_failed_ = true;
    console_failed();
}

// ReadConsoleInputW blocks while no record is waiting, so next_key calls this only after it has
// counted some. A batch of mouse or focus records alone may add no key at all.
void WinConsole::take_console_input() {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, 64, &count)) input_failed();
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType != KEY_EVENT) continue;  // mouse, focus, size, menu
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        const wchar_t ch = key.uChar.UnicodeChar;
        // A character typed as Alt and digits on the keypad comes with the release of Alt.
        const bool alt_code = !key.bKeyDown && key.wVirtualKeyCode == VK_MENU && ch != 0;
        // Other releases are dropped, or each key would be typed twice.
        if (!key.bKeyDown && !alt_code) continue;
        // A key without a character, such as an arrow, keeps this kind and is queued like the
        // rest.
        Key typed{Key::Kind::other};
        if (ch == 0) {
            if (modifier_only(key.wVirtualKeyCode)) continue;
        } else if (ch >= 0xD800 && ch < 0xDC00) {
            // Kept in a member because the second half may come in a later batch of records.
            high_surrogate_ = ch;
            continue;
        } else if (ch >= 0xDC00 && ch < 0xE000) {
            if (high_surrogate_ == 0) continue;
            // For U+1F600 the halves are D83D and DE00: 10000h + (3Dh << 10 = F400h) + 200h =
            // 1F600h.
            const char32_t full = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                                  (static_cast<char32_t>(ch) - 0xDC00);
            high_surrogate_ = 0;
            typed = key_of_character(full);
        } else {
            typed = key_of_character(ch);
        }
        // A held key can come as one record with a count; a count of 0 is taken as one press.
        const WORD repeats = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
        for (WORD r = 0; r < repeats; ++r) keys_.push_back(typed);
    }
}

std::optional<Key> WinConsole::next_key(bool wait) {
    for (;;) {
        if (!keys_.empty()) {
            const Key key = keys_.front();
            keys_.pop_front();
            return key;
        }
        // Checked after the queue, so that keys typed before the failure are still handed out.
        if (input_failed_) console_failed();
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(input_, &waiting)) input_failed();
        if (waiting > 0) {
            take_console_input();
            continue;
        }
        if (!wait) return std::nullopt;
        // Drawn only when about to wait, so a burst of keys already waiting does not cost a frame
        // for each.
        if (dirty_) frame();
        HANDLE handles[2] = {input_, wake_};
        const DWORD count = wake_ != nullptr ? 2 : 1;
        // A timeout is no failure: input, the wake event and 200 ms without either all lead to
        // honour() and another look at the queue.
        if (WaitForMultipleObjects(count, handles, FALSE, signal_check_ms) == WAIT_FAILED) {
            input_failed();
        }
        honour();
    }
}

void WinConsole::read_typed_line() {
    for (;;) {
        // With wait set, next_key returns a key or throws, so the optional is never empty here.
        const LineEditor::Result result = editor_.type(*next_key(true));
        dirty_ = true;
        if (result == LineEditor::Result::ended) return;
        if (result == LineEditor::Result::refused) bell();
    }
}

bool WinConsole::read_piped_bytes() {
    char buffer[4096];
    for (;;) {
        honour();
        // ReadFile on an empty pipe would block and keep signals from being honoured, so a pipe is
        // peeked at first. Other input is read straight away.
        if (GetFileType(input_) == FILE_TYPE_PIPE) {
            DWORD available = 0;
            // The peek also fails once the writer has closed an emptied pipe, which counts as the
            // end of the input.
            if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) return false;
            if (available == 0) {
                // Nothing yet: wait a little, or until a signal arrives.
                if (wake_ != nullptr) {
                    WaitForSingleObject(wake_, pipe_check_ms);
                } else {
                    Sleep(pipe_check_ms);
                }
                continue;
            }
        }
        DWORD got = 0;
        if (!ReadFile(input_, buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
        piped_.append(buffer, got);
        return true;
    }
}

void WinConsole::read_piped_line() {
    bool rang = false;  // a pipe rings the bell once a line at most
    for (;;) {
        while (!piped_.empty()) {
            const auto lead = static_cast<uint8_t>(piped_[0]);
            std::size_t length = lead < 0x80 ? 1 : static_cast<std::size_t>(utf8_sequence_length(lead));
            // A length of 0 would erase nothing and repeat this loop forever.
            if (length == 0) length = 1;
            // With a length of 3 and only 2 bytes in piped_, the loop stops to read more; after
            // the end of the input those 2 bytes are taken as they are.
            if (length > piped_.size()) {
                if (!piped_ended_) break;  // the rest of the character is still to come
                length = piped_.size();
            }
            const std::string_view bytes = std::string_view(piped_).substr(0, length);
            Key key = lead < 0x80 ? key_of_character(lead) : Key{Key::Kind::unmapped};
            if (lead >= 0x80) {
                // A character that CP437 has becomes its byte, as C3 A9 (é) becomes 82h; one that
                // it lacks stays unmapped, and the editor decides what to do with it.
                if (std::optional<uint8_t> ch = utf8_to_cp437(bytes)) key = {Key::Kind::character, *ch};
            }
            piped_.erase(0, length);
            const LineEditor::Result result = editor_.take_piped(key);
            dirty_ = true;
            // Bytes after the end of the line stay in piped_ for the next read_line.
            if (result == LineEditor::Result::ended) return;
            if (result == LineEditor::Result::refused && !rang) {
                rang = true;
                if (renderer_) bell();
            }
        }
        // The input may end without a line end; the editor then keeps what it has as the line.
        if (piped_ended_) return;
        if (!read_piped_bytes()) piped_ended_ = true;
    }
}

std::string WinConsole::read_line() {
    honour();
    frame();
    editor_.start();
    if (input_is_console_) {
        read_typed_line();
    } else {
        read_piped_line();
    }
    // The keys that ended the line may not have been drawn yet, since next_key draws only before a
    // wait.
    frame();
    return editor_.line();
}

bool WinConsole::key_pressed() {
    honour();
    if (changed_and_interval_passed()) frame();
    // Piped bytes never count as a key press; they are left for read_line.
    if (!input_is_console_ || input_failed_) return false;
    for (;;) {
        const std::optional<Key> key = next_key(false);
        if (!key) return false;
        // The LF of a CR LF that ended the last line is no key press of its own.
        if (!editor_.completes_enter(*key)) return true;
    }
}

bool write_cells(HANDLE output, COORD at, std::wstring_view text, WORD attributes) {
    if (text.empty()) return true;
    std::vector<CHAR_INFO> cells(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        cells[i].Char.UnicodeChar = text[i];
        cells[i].Attributes = attributes;
    }
    const auto width = static_cast<SHORT>(text.size());
    // Both edges are inclusive: 5 characters from column 10 fill columns 10 to 14.
    SMALL_RECT area{at.X, at.Y, static_cast<SHORT>(at.X + width - 1), at.Y};
    return WriteConsoleOutputW(output, cells.data(), COORD{width, 1}, COORD{0, 0}, &area) != 0;
}

bool console_too_small(HANDLE output, int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return false;
    // The window's edges are inclusive too: Top 0 and Bottom 24 make 25 rows. When the query above
    // fails, rows and columns keep the caller's values.
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return rows < screen_rows || columns < screen_columns;
}

}  // namespace relevel
