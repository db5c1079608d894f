#pragma once
// The key a character typed at a host's terminal or console is, for the line editor.
#include "line_editor/line_editor.h"

namespace relevel {

// The key a typed Unicode character is: CR and LF Enter, BS and DEL Backspace, ESC a key
// that types nothing, any other character below 128 as it stands (control characters
// included), the rest in CP437, or unmapped when CP437 lacks it.
Key key_of_character(char32_t ch);

}  // namespace relevel
