#pragma once
// The line editor of typed answers: what a key does to the line being typed and to its
// echo on the screen (LineEcho), the same on every host. Never touches a console itself.
// What each key does: docs/consoles.md.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "line_editor/line_echo.h"
#include "platform/console.h"

namespace relevel {

// One key as the line editor sees it; the host turns what the keyboard sends into these.
struct Key {
    enum class Kind : uint8_t {
        character,        // a character; `ch` holds its CP437 byte
        carriage_return,  // Enter, as CR
        line_feed,        // Enter, as LF
        backspace,        // Backspace (DEL or BS)
        unmapped,         // a character that CP437 lacks
        other,            // a key that types nothing: a cursor or function key, a lone Esc
    };
    Kind kind = Kind::other;
    uint8_t ch = 0;
};

class LineEditor {
public:
    enum class Result {
        editing,  // the line goes on
        refused,  // the key was not taken: ring the bell
        ended,    // Enter: the line is complete
    };

    // Echoes on `screen`, from its cursor.
    explicit LineEditor(LineEcho& screen) : screen_(screen) {}

    // Begins a new, empty line at the cursor.
    void start() {
        line_.clear();
        too_long_ = false;
        untaken_.clear();
    }
    // Applies a key typed at the keyboard.
    Result type(const Key& key);
    // Applies a key of a line read from a pipe or a file: as type(), except that a
    // character past the end of the field is still taken, without echo, so the answer is
    // what was sent and never a cut of it, and that a control byte (Backspace, a tab, any
    // other C0 byte or DEL, an escape sequence) edits nothing but spoils the line as a
    // character CP437 lacks does: a piped line is taken whole or not at all. A line that
    // goes on past longest_piped_line bytes (those not taken counted too) ends at the
    // first byte too many, as too long (LineFault::too_long); the rest of it, up to its
    // Enter, is dropped before the next line begins.
    Result take_piped(const Key& key);

    // The longest piped line taken, as DOS's buffered input takes (255 bytes and the CR).
    static constexpr std::size_t longest_piped_line = 255;
    // What kept the line so far from being the answer as sent.
    LineFault fault() const;
    // Where the characters CP437 lacks came in the line, as Console::untaken_places gives
    // them: the length of the line at each.
    const std::vector<std::size_t>& untaken_places() const { return untaken_; }
    // True when `key` is the LF of a CR LF whose CR ended the last line: it is part of that
    // Enter and no key of its own. Any key ends the chance of such an LF.
    bool completes_enter(const Key& key);

    // The line so far, as CP437 bytes.
    const std::string& line() const { return line_; }

private:
    LineEcho& screen_;
    std::string line_;
    bool after_cr_ = false;   // the last line ended with a CR
    bool dropping_ = false;   // skipping the rest of an over-long piped line
    bool too_long_ = false;   // the piped line went on past the longest taken
    // The places in the line where a character CP437 lacks was refused (the line length
    // then), in order.
    std::vector<std::size_t> untaken_;
};

}  // namespace relevel
