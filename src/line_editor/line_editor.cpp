#include "line_editor/line_editor.h"

namespace relevel {

namespace {

// The echo stops before this column, so it never reaches the frame.
constexpr int field_end_column = 79;

}  // namespace

bool LineEditor::completes_enter(const Key& key) {
    const bool rest_of_enter = after_cr_ && key.kind == Key::Kind::line_feed;
    after_cr_ = false;
    return rest_of_enter;
}

LineEditor::Result LineEditor::type(const Key& key) {
    if (completes_enter(key)) return Result::editing;
    switch (key.kind) {
        case Key::Kind::carriage_return:
            after_cr_ = true;
            return Result::ended;
        case Key::Kind::line_feed:
            return Result::ended;
        case Key::Kind::backspace:
            if (!line_.empty()) {
                line_.pop_back();
                screen_.move_to_column(screen_.column() - 1);
                screen_.put(" ");
                screen_.move_to_column(screen_.column() - 1);
            }
            // Back to where a refused character came: it is erased with what followed it.
            while (!untaken_.empty() && line_.size() <= untaken_.back()) untaken_.pop_back();
            return Result::editing;
        case Key::Kind::character:
            if (screen_.column() >= field_end_column) return Result::refused;
            line_ += static_cast<char>(key.ch);
            screen_.put(std::string_view(line_).substr(line_.size() - 1));
            return Result::editing;
        case Key::Kind::unmapped:
            untaken_.push_back(line_.size());
            return Result::refused;
        case Key::Kind::other:
            return Result::editing;
    }
    return Result::editing;
}

LineEditor::Result LineEditor::take_piped(const Key& key) {
    if (dropping_) {
        if (completes_enter(key)) return Result::editing;
        if (key.kind == Key::Kind::carriage_return) after_cr_ = true;
        if (key.kind == Key::Kind::carriage_return || key.kind == Key::Kind::line_feed)
            dropping_ = false;
        return Result::editing;
    }
    // A pipe holds bytes, not keys: a control byte in it (a Backspace, a tab, an escape
    // sequence) edits nothing but is part of the answer sent, which cannot be taken.
    const bool control = key.kind == Key::Kind::other || key.kind == Key::Kind::backspace ||
                         (key.kind == Key::Kind::character && (key.ch < 0x20 || key.ch == 0x7F));
    const bool typing =
        control || key.kind == Key::Kind::character || key.kind == Key::Kind::unmapped;
    // The bytes not taken are the line's too: a line of them alone (NUL's zero bytes) is
    // too long like any other, and never held a byte at a time.
    if (typing && line_.size() + untaken_.size() >= longest_piped_line) {
        too_long_ = true;
        dropping_ = true;
        return Result::ended;
    }
    if (control) return type(Key{Key::Kind::unmapped});
    const Result result = type(key);
    if (result != Result::refused || key.kind != Key::Kind::character) return result;
    // Past the field end: taken without echo.
    line_ += static_cast<char>(key.ch);
    return Result::editing;
}

LineFault LineEditor::fault() const {
    if (too_long_) return LineFault::too_long;
    if (!untaken_.empty()) return LineFault::unreadable;
    return LineFault::none;
}

}  // namespace relevel
