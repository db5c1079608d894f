#pragma once
// relevel's help text, one for every host: the words all hosts share, with the lines that
// differ by host given by the host's main.
#include <string>

namespace relevel {

// The lines of the help that are the host's own, each ended by a line end.
struct RelevelHelpLines {
    const char* usage;        // "usage: relevel [...]"
    const char* user_file;    // how ALLUSERS.DAT is found, and what the screen needs
    const char* environment;  // the settings read, with their heading; or ""
    const char* exit_status;  // the exit status or errorlevel, with its heading
    const char* options;      // the options, with their heading
    const char* see_also;     // where more is said
};

// The help text: usage, what relevel does, how to run it, then the host's sections,
// paragraphs parted by an empty line, within 79 columns.
std::string relevel_help_text(const RelevelHelpLines& host);

}  // namespace relevel
