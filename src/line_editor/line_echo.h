#pragma once
// What the line editor needs of a screen to echo a typed answer: the cursor's column, a
// move along the row, and text printed at the cursor. Each host's console gives it: the
// hosted consoles through their shadow screen, the DOS console on video memory.
#include <string_view>

namespace relevel {

class LineEcho {
public:
    virtual ~LineEcho() = default;
    // The cursor's column, 1-80.
    virtual int column() const = 0;
    // Moves the cursor to column, keeping the row.
    virtual void move_to_column(int column) = 0;
    // Prints text (CP437 bytes) at the cursor in the colours in effect; the cursor moves
    // past it.
    virtual void put(std::string_view text) = 0;
};

}  // namespace relevel
