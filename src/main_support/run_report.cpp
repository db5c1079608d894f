#include "main_support/run_report.h"

#include "driver/run_state.h"
#include "errors/program_end.h"
#include "main_support/report_text.h"
#include "charset/cp437.h"
#include "dos_emulation/host_dos.h"
#include "doslayer/file_layer.h"
#include "platform/run_time_error.h"
#include "wcdata/bbs_config.h"
#include "wcdata/user_database.h"

namespace relevel {

namespace {

std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The ECodes a sysop can meet, in words; brief: in fewer where they are many.
std::string ecode_cause(uint16_t ecode, const HostDos& dos, bool brief) {
    const long host_error = dos.notes().host_error;
    switch (ecode) {
        case dos_error_ecode(dos_err::file_not_found): return "not found";
        case dos_error_ecode(dos_err::path_not_found): return "folder not found";
        case dos_error_ecode(dos_err::too_many_open_files): return "too many open files";
        case dos_error_ecode(dos_err::access_denied):
            return brief ? "read-only or no permission" : "read-only or permission denied";
        case dos_error_ecode(dos_err::sharing_violation):
        case dos_error_ecode(dos_err::lock_violation): return "locked by another program";
        case dos_error_ecode(dos_err::disk_full): return "disk full";
        // DOS meets a write-protected disk as a critical error (code 0), failed: 83.
        case dos_error_ecode(dos_err::fail_on_int24):
            return dos.notes().write_protected ? "write-protected medium" : "device error";
        case dos_error_ecode(dos_err::negative_seek): return "position beyond 4 GiB";
        default: break;
    }
    // Below the ECodes of DOS errors: a critical error's own code, failed.
    if (ecode < dos_error_ecode(0))
        return "device error (critical error " + std::to_string(ecode) + ")";
    if (host_error != 0) return dos.host_error_text(host_error);
    return "DOS error " + std::to_string(ecode & 0xFF);
}

// The run-time errors the hosts raise, in words; brief: in fewer.
const char* runtime_cause(int16_t number, bool brief) {
    switch (number) {
        case runtime_err::out_of_memory: return "out of memory";
        case runtime_err::device_io:
            return brief ? "terminal not written or read"
                         : "the terminal could not be written or read";
        default: return nullptr;
    }
}

// The components a host file the DOS name led to keeps in a shortened line: the folder of
// the name's drive (or the current one) and the name's own components.
std::size_t kept_components(std::string_view dos_name) {
    return parse_dos_name(dos_name).components.size() + 1;
}

// A folder, marked in the line: it keeps its own name.
std::string folder_path(const HostDos& dos, const std::string& host_path) {
    return marked_path(dos.shown_path(host_path), 1);
}

std::string marked_not_found_where(const HostDos& dos, std::string_view dos_name) {
    const DosNameRules& names = dos.names();
    const DosName name = parse_dos_name(dos_name);
    const char drive = name.drive != 0 ? name.drive : names.current_drive();
    const char letter = drive != 0 ? drive : 'C';
    const std::string dir = folder_path(dos, names.current_dir());
    if (names.root_is_guessed(name)) {
        return " under " + dir + " or a folder above it (RELEVEL_DRIVE_" + letter +
               " names the folder of drive " + letter + ":)";
    }
    if (name.rooted || (name.drive != 0 && name.drive != names.current_drive())) {
        if (std::optional<std::string> root = names.drive_root(letter))
            return " on drive " + std::string(1, letter) + ": (" + folder_path(dos, *root) + ")";
    }
    return " in " + dir;
}

// A host file as the line names it, marked: its path, and the file it leads to when a
// symbolic link is on the way. A shortened path keeps `kept` components.
std::string shown_file(const HostDos& dos, const std::string& path, std::size_t kept) {
    std::string text = marked_path(dos.shown_path(path), kept);
    const std::optional<std::string> real = dos.names().real_path(path);
    if (real && *real != path)
        text += " (a link to " + marked_path(dos.shown_path(*real), 1) + ")";
    return text;
}

// The host file of the services' last DOS name, marked.
std::string named_file(const HostDos& dos, const std::string& path) {
    return shown_file(dos, path, kept_components(dos.notes().dos_name));
}

// The other names of a file, and what they do with a change to it.
std::string other_names_text(unsigned long others, const char* change) {
    return counted(static_cast<long>(others), "other name (hard link), which ",
                   "other names (hard links), which ") +
           (others == 1 ? "shares" : "share") + change;
}

// What the records written so far mean for the other names of the file.
std::string links_note(const DosNotes& notes, bool brief) {
    if (notes.written_links < 2) return {};
    const unsigned long others = notes.written_links - 1;
    if (brief)
        return "; " + counted(static_cast<long>(others), "other hard link shares it",
                              "other hard links share it");
    return "; the file has " + other_names_text(others, " the change");
}

// A user file another program cut short while the pass went on; brief: in fewer words.
std::string cut_note(const DosNotes& notes, bool brief) {
    if (!notes.cut_short) return {};
    if (brief) return "; the file was cut short";
    return "; another program cut the file short during the pass, which ended at its new end";
}

// What a run that did not reach its summary had written; brief: the counts alone.
std::string modified_before(const RunState& state, const DosNotes& notes, bool brief) {
    if (notes.writes_landed == 0) return "; nothing changed";
    std::string text;
    if (state.modified_count > 0 && brief) {
        text += "; " + std::to_string(state.modified_count) + " modified";
    } else if (state.modified_count > 0) {
        text += "; " + counted(state.modified_count, "user record", "user records") +
                " modified before it" + links_note(notes, false);
    }
    // A write that landed, wholly or in part, without being counted: the one that failed.
    const auto counted_writes = static_cast<unsigned long>(state.modified_count);
    if (notes.partial_write || notes.writes_landed > counted_writes) {
        const std::string record = std::to_string(state.record_number);
        text += brief ? "; check record " + record
                      : "; record " + record + " may be damaged -- compare it with your copy";
    }
    return text;
}

// The file's own name of a DOS name: its last component, or the whole name when it has none.
std::string file_name_of(const std::string& dos_name) {
    const std::vector<std::string> parts = parse_dos_name(dos_name).components;
    return cp437_text_to_utf8(parts.empty() ? dos_name : parts.back());
}

// Why a name on a drive no folder stands for is left alone, marked. The folder a drive
// the current folder is not on could be is not guessed: a copy of a folder at the same
// path on the current drive would be taken for it.
std::string marked_unmapped_drive(const HostDos& dos, char drive) {
    const std::string d(1, drive);
    return "drive " + d + ": is not the drive of " + folder_path(dos, dos.names().current_dir()) +
           ", and no RELEVEL_DRIVE_" + d + " names its folder; nothing changed -- set RELEVEL_DRIVE_" +
           d + " to the folder your DOS emulator mounts as " + d + ":";
}

// A run ended before the pass, in words; brief: in fewer, without the paths.
std::string ended_before_pass(const RunState& state, const HostDos& dos, bool brief) {
    const DosNotes& notes = dos.notes();
    const std::string name = cp437_text_to_utf8(notes.dos_name);
    if (notes.unmapped_drive != 0 && brief) {
        const std::string file = file_name_of(notes.dos_name);
        const std::string d(1, notes.unmapped_drive);
        return file + " is on drive " + d + ":; nothing changed -- set RELEVEL_DRIVE_" + d;
    }
    if (notes.unmapped_drive != 0)
        return name + ": " + marked_unmapped_drive(dos, notes.unmapped_drive);
    if (!notes.rivals.empty() && brief) {
        // The file's own name alone: the DOS name's folders are what the rivals differ in.
        const std::string file = file_name_of(notes.dos_name);
        const std::string text = file + " matches " + std::to_string(notes.rivals.size()) +
                                 " files; nothing changed -- ";
        const char drive = notes.rivals_drive;
        if (drive == 0) return text + "move all but one away";
        return text + (dos.names().drive_root(drive) ? "check" : "set") + " RELEVEL_DRIVE_" + drive;
    }
    if (!notes.rivals.empty()) {
        std::string text = name + " could be any of";
        for (std::size_t i = 0; i < notes.rivals.size(); ++i)
            text += (i == 0 ? " " : ", ") + named_file(dos, notes.rivals[i]);
        if (notes.rivals_drive == 0)
            return text +
                   "; nothing changed -- DOS cannot tell their names apart; move all but one away";
        const char drive = notes.rivals_drive;
        // A setting made already leads to one of them, the current folder to another.
        if (const std::optional<std::string> root = dos.names().drive_root(drive)) {
            return text + "; nothing changed -- check RELEVEL_DRIVE_" + drive + ", which makes " +
                   folder_path(dos, *root) + " drive " + drive + ":";
        }
        return text + "; nothing changed -- set RELEVEL_DRIVE_" + drive +
               " to the folder of drive " + drive + ": to say which";
    }
    if (bad_path_information(state.bbs_config)) {
        return brief ? "MAKEWILD.DAT names no usable user-file folder; nothing changed"
                     : "MAKEWILD.DAT holds no usable folder for the user file (bad path "
                       "information); nothing changed";
    }
    if (!notes.name_found && brief) {
        const DosName parsed = parse_dos_name(notes.dos_name);
        if (!dos.names().root_is_guessed(parsed)) return name + " not found; nothing changed";
        const char drive = parsed.drive != 0 ? parsed.drive : dos.names().current_drive();
        return name + " not found; nothing changed -- see RELEVEL_DRIVE_" +
               (drive != 0 ? drive : 'C');
    }
    if (!notes.name_found)
        return name + ": not found" + marked_not_found_where(dos, notes.dos_name) +
               "; nothing changed";
    if (notes.other_names > 0 && brief) {
        return named_file(dos, notes.host_path) + ": " +
               counted(static_cast<long>(notes.other_names), "more hard link", "more hard links") +
               "; nothing changed -- copy with cp";
    }
    if (notes.other_names > 0) {
        return named_file(dos, notes.host_path) + ": the file has " +
               other_names_text(notes.other_names, " every change made to it") +
               "; nothing changed -- make the copy with cp";
    }
    if (!notes.written_path.empty() && !user_file_refusal(state).empty()) {
        if (brief) return user_file_refusal(state) + "; nothing changed";
        return named_file(dos, notes.written_path) + ": " + user_file_refusal(state) +
               "; nothing changed";
    }
    // The driver's own message, which says what was done.
    if (brief) return cp437_text_to_utf8(state.screen.message_line);
    return "nothing changed: " + cp437_text_to_utf8(state.screen.message_line);
}

std::string marked_ecode_failure(const RunState& state, const HostDos& dos, bool brief) {
    const DosNotes& notes = dos.notes();
    const std::string subject = !notes.host_path.empty() ? named_file(dos, notes.host_path)
                                                         : cp437_text_to_utf8(notes.dos_name);
    return subject + ": " + ecode_cause(state.ecode, dos, brief) + " (ECode " +
           std::to_string(state.ecode) + ")";
}

// The line, marked; brief: the same verdict and advice in fewer words, for a row too
// narrow for the line even with its paths at their shortest.
std::string marked_report(const RunState& state, const HostDos& dos, SignalWords ended_by,
                          bool brief) {
    const DosNotes& notes = dos.notes();
    const std::string user_file = named_file(dos, notes.written_path);
    std::string line = "relevel: ";
    if (state.exit_status == exit_status::converted) {
        if (notes.replaced && state.modified_count > 0 && brief) {
            return line + user_file + ": " + std::to_string(state.modified_count) +
                   " modified in a file since replaced there";
        }
        if (notes.replaced && state.modified_count > 0) {
            return line + user_file + ": " +
                   counted(state.modified_count, "user record", "user records") +
                   " modified in a file another program then replaced or removed there -- "
                   "the file at that path now has none of the changes";
        }
        if (state.modified_count == 0)
            return line + user_file + ": no user records matched " +
                   cp437_text_to_utf8(state.old_level) + "; nothing changed" + cut_note(notes, brief);
        return line + user_file + ": " +
               counted(state.modified_count, "user record", "user records") + " modified" +
               links_note(notes, brief) + cut_note(notes, brief);
    }
    if (state.exit_status == exit_status::ended_before_pass)
        return line + ended_before_pass(state, dos, brief);
    if (state.exit_status >= exit_status::signal_base) {
        line += "ended by " + ended_by(state.exit_status - exit_status::signal_base);
        if (state.modified_count > 0 && !brief) line += " at " + user_file;
        line += modified_before(state, notes, brief);
        if (state.modified_count > 0)
            line += brief ? "; run again with the same answers"
                          : "; run relevel again with the same answers";
        return line;
    }
    if (state.ecode > 0)
        return line + marked_ecode_failure(state, dos, brief) +
               modified_before(state, notes, brief);
    line += "run-time error " + std::to_string(state.error_number);
    if (!state.error_context.empty() && !brief)
        line += " (" + cp437_text_to_utf8(state.error_context) + ")";
    if (const char* cause = runtime_cause(state.error_number, brief))
        line += std::string(": ") + cause;
    return line + modified_before(state, notes, brief);
}

}  // namespace

std::string not_found_where(const HostDos& dos, std::string_view dos_name) {
    return ReportText(marked_not_found_where(dos, dos_name)).whole();
}

std::string unmapped_drive_text(const HostDos& dos, char drive) {
    return ReportText(marked_unmapped_drive(dos, drive)).whole();
}

std::string ecode_failure_text(const RunState& state, const HostDos& dos) {
    return ReportText(marked_ecode_failure(state, dos, false)).whole();
}

std::string signal_number_words(int signal) { return "signal " + std::to_string(signal); }

ReportText run_report_text(const RunState& state, const HostDos& dos, SignalWords ended_by) {
    return ReportText(marked_report(state, dos, ended_by, false),
                      marked_report(state, dos, ended_by, true));
}

std::string run_report_line(const RunState& state, const HostDos& dos, SignalWords ended_by) {
    return run_report_text(state, dos, ended_by).whole();
}

int run_exit_status(const RunState& state, const HostDos& dos, int status) {
    if (status == exit_status::converted && dos.notes().replaced && state.modified_count > 0)
        return exit_status::failed;
    return status;
}

}  // namespace relevel
