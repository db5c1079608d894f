#pragma once
// Splitting terminal input into keys, and what each key is to the line editor.
#include <cstddef>
#include <string_view>

#include "hosts/posix/typed_charset.h"
#include "line_editor/line_editor.h"
#include "hosted_console/typed_keys.h"

namespace relevel {

// The length of the key at the front of `input`: one byte, one character of the typed
// character set, or one whole escape sequence (CSI, SS3, the Linux console's ESC [ [ x, a
// control string as a terminal's reports are, or ESC with one character). 0 when the
// input ends inside the key, so more bytes are due. An escape sequence never runs longer
// than 32 bytes, a control string than 512, and neither takes a CR or LF.
std::size_t key_length(std::string_view input, TypedCharset& charset);

// The key that `input`, in which key_length found no whole key and after which nothing
// more came, begins with: a control string that never ended is the Alt key of its ESC and
// introducer, the rest typed keys; any other unfinished key is all of it.
std::size_t unfinished_key_length(std::string_view input);

// True when ESC followed by `introducer` begins a control sequence or string, the forms a
// terminal's replies to requests take (CSI, OSC, DCS, APC, PM, SOS).
bool begins_control_sequence(char introducer);

// What one whole key (as key_length splits them) is: Enter as CR or LF, Backspace (DEL or
// BS), a key that types nothing (any escape sequence), or a character: a byte below 128
// as it stands, control bytes included; any other in CP437, or unmapped when CP437 lacks it.
Key classify_key(std::string_view key, TypedCharset& charset);

}  // namespace relevel
