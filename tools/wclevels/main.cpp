// wclevels: a read-only census of the security levels of a Wildcat! 3.x BBS, run from the
// BBS main directory (census.h), on a hosted build: the command line, the host's DOS
// services and the census on standard output.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "census.h"
#include "driver/run_state.h"
#include "main_support/command_line.h"
#include "main_support/host_start.h"
#include "main_support/run_report.h"
#include "offscreen.h"
#include "charset/cp437.h"
#include "hosted_console/emulated_pc.h"

namespace relevel::census {
namespace {

constexpr const char* help_text =
    "usage: wclevels [--help | --version]\n"
    "\n"
    "Lists the security levels of a Wildcat! 3.x BBS: every level defined in\n"
    "SECLEVEL.DAT with the number of active users that carry it, and every level\n"
    "that active users in ALLUSERS.DAT still carry but SECLEVEL.DAT no longer\n"
    "defines; those need a rename with relevel. It writes nothing.\n"
    "\n"
    "Run it without arguments from the BBS main directory, like relevel; the user\n"
    "file is found the same way (RELEVEL_DRIVE_<letter> maps a DOS drive). When the\n"
    "user file could be more than one file, it lists them and names the setting.\n"
    "\n"
    "Exit status:\n"
    "  0  all three files were read\n"
    "  1  a file is missing or could be more than one file, MAKEWILD.DAT names no\n"
    "     usable user-file directory, or the user file cannot be read to its end\n"
    "     (records too short, or 4 GiB or more)\n"
    "  2  a file could not be read, a bad argument, or the output could not be\n"
    "     written\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version and the licence\n"
    "\n"
    "See wclevels(1) for more, or README.txt beside the Windows programs.\n";

// The hosted DOS services' part of the census: UTF-8 output, the places a name was
// looked for, and the rivals of a guessed drive root.
class HostedCensus final : public CensusHost {
public:
    explicit HostedCensus(const HostDos& dos) : dos_(dos) {}
    std::string shown(std::string_view cp437) const override { return cp437_text_to_utf8(cp437); }
    std::string not_found_where(std::string_view dos_name) const override {
        return relevel::not_found_where(dos_, dos_name);
    }
    // Every file the name could mean, and the setting that settles it.
    std::string rivals(const std::string& what, std::string_view dos_name) const override {
        if (const char drive = dos_.names().unmapped_drive(dos_name))
            return what + ": " + unmapped_drive_text(dos_, drive);
        const DosNameRules::Candidates found = dos_.candidates(dos_name);
        if (found.paths.size() <= 1) return {};
        return rivals_text(what, found.paths, found.drive_settles ? found.drive : 0);
    }
    // A file the search did not find: its letter-case twins, which DOS cannot tell apart,
    // or else the words given.
    std::string missing(const std::string& what, std::string not_found) const override {
        const std::vector<std::string>& twins = dos_.notes().rivals;
        if (!twins.empty()) return rivals_text(what, twins, 0);
        return not_found;
    }
    // The host file and the cause in words, as the line after relevel's run gives them.
    std::string unreadable(const RunState& state) const override {
        return ecode_failure_text(state, dos_);
    }
    // A name DOS's search matched by a wildcard opens nothing: the open then says so.
    std::string user_file(std::string_view dos_name) const override {
        const DosNameRules::Candidates found = dos_.candidates(dos_name);
        return found.paths.empty() ? cp437_text_to_utf8(dos_name)
                                   : dos_.shown_path(found.paths.front());
    }

private:
    // Every file a name could mean (what names it), and the setting that settles them.
    std::string rivals_text(const std::string& what, const std::vector<std::string>& paths,
                            char drive) const {
        std::string text = what + " could be any of these files:\n";
        for (const std::string& p : paths) text += "  " + dos_.shown_path(p) + "\n";
        if (drive != 0 && dos_.names().drive_root(drive)) {
            return text + "wclevels: check RELEVEL_DRIVE_" + drive + ", which makes " +
                   dos_.shown_path(*dos_.names().drive_root(drive)) + " drive " + drive + ":";
        }
        if (drive != 0)
            return text + "wclevels: set RELEVEL_DRIVE_" + drive + " to the folder of drive " +
                   drive + ": to say which";
        return text + "wclevels: DOS cannot tell their names apart; move all but one away";
    }

    const HostDos& dos_;
};

int run() {
    OffscreenConsole console;
    std::unique_ptr<Clock> clock = make_host_clock();
    SilentTones tones;
    EmulatedPc hardware(true);
    std::unique_ptr<HostDos> dos = make_host_dos();
    NoSignals signals;
    RunState state(Platform{console, *clock, tones, hardware, *dos, signals});
    const HostedCensus host(*dos);
    Census census;
    const CensusEnd end = take_census(state, host, census);
    if (end.status == 0) return write_stdout("wclevels", format_census(census, host));
    write_stderr("wclevels: " + end.message + "\n");
    return end.status;
}

}  // namespace
}  // namespace relevel::census

int main(int argc, char** argv) {
    if (!relevel::set_up_standard_streams()) return relevel::usage_status;
    if (auto status = relevel::handle_no_argument_command_line(
            "wclevels", relevel::program_arguments(argc, argv), relevel::census::help_text))
        return *status;
    return relevel::census::run();
}
