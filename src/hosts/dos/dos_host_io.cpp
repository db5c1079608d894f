// What the DOS host gives the command line of its programs (main_support/host_start.h): the
// arguments from the command tail of the PSP, and texts on standard output and standard
// error through INT 21h, in code page 437 with CR LF line ends.
#include <algorithm>

#include "hosts/dos/runtime/dos_runtime.h"
#include "main_support/host_start.h"
#include "platform/dos_services.h"
#include "charset/cp437.h"

namespace relevel {

namespace {

// Where the PSP holds the command tail: its length, then its bytes, ended by a CR.
constexpr uint16_t tail_length = 0x80;
constexpr uint16_t tail_text = 0x81;
constexpr uint16_t tail_most = 127;

// Writes all of text to a DOS handle, each "\n" as CR LF: 0, or DOS's error code. A
// write that takes nothing more (a full disk, which DOS reports as no error) is 39.
long write_handle(uint16_t handle, std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    for (std::size_t done = 0; done < out.size();) {
        dos::Registers r;
        r.ax = 0x4000;
        r.bx = handle;
        r.cx = static_cast<uint16_t>(std::min<std::size_t>(out.size() - done, 0x4000));
        r.dx = dos::offset_of(out.data() + done);
        dos::interrupt<0x21>(r);
        if (r.carry) return r.ax;
        if (r.ax == 0) return dos_err::disk_full;
        done += r.ax;
    }
    return 0;
}

// DOS's own spelling of the help option, taken as --help.
std::string argument_of(const std::string& cp437) {
    return cp437 == "/?" ? std::string("--help") : cp437_text_to_utf8(cp437);
}

}  // namespace

// DOS gives the program's name apart from its command tail: the first argument is empty.
// The tail is split at blanks and tabs (COMMAND.COM has taken the redirections out).
std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> arguments{std::string()};
    const uint16_t psp = dos_psp_segment;
    const uint16_t length = std::min<uint16_t>(dos::peek_byte(psp, tail_length), tail_most);
    std::string argument;
    for (uint16_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(dos::peek_byte(psp, static_cast<uint16_t>(tail_text + i)));
        if (c == '\r') break;
        if (c != ' ' && c != '\t') {
            argument += c;
            continue;
        }
        if (!argument.empty()) arguments.push_back(argument_of(argument));
        argument.clear();
    }
    if (!argument.empty()) arguments.push_back(argument_of(argument));
    return arguments;
}

std::string host_output_text(std::string_view utf8) { return utf8_text_to_cp437(utf8); }

long write_standard_output(std::string_view text) { return write_handle(1, text); }

void write_standard_error(std::string_view text) { write_handle(2, text); }

std::string standard_output_error_text(long error) {
    switch (error) {
        case dos_err::access_denied: return "access denied";
        case dos_err::invalid_handle: return "not open";
        case dos_err::disk_full: return "disk full";
        default: return "DOS error " + std::to_string(error);
    }
}

}  // namespace relevel
