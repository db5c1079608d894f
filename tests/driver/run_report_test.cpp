// Every kind of line the run report writes, fitted to a row of an 80-column terminal with
// a host path of 60 characters: the path gives way, then the words are given briefly, and
// no word of the verdict or the advice is cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "driver_run.h"
#include "errors/program_end.h"
#include "fakes/temp_dir.h"
#include "fakes/text_columns.h"
#include "hosts/posix/posix_dos.h"
#include "main_support/run_report.h"
#include "platform/run_time_error.h"

namespace relevel::testing {
namespace {

namespace fs = std::filesystem;

// Feeds hand-made run states and DOS notes to run_report_text and checks the wording of the lines
// it yields. A table pairs a function that sets up one outcome with the ending its line must have.
// The loop builds a new driver, DOS services and state for a case, fills in defaults, lets the
// case change them, then fits the resulting text to 79 and to 80 columns. No conversion runs here:
// the outcomes are written straight into the fields, so a case must set what its ending depends
// on.
const std::string ellipsis = "\xe2\x80\xa6";  // …

using fakes::columns_of;

// Host DOS services over a drive C: whose user file's path is 60 characters, with the
// notes a case gives.
class NotedDos final : public PosixDos {
public:
    // The lookup holds its own copy of drive_c and answers for RELEVEL_DRIVE_C alone, so any other
    // drive's setting reads as unset. An empty drive_c counts as unset too.
    NotedDos(const std::string& current_dir, const std::string& drive_c)
        : PosixDos(DosNames(current_dir,
                            [drive_c](const std::string& name) -> std::optional<std::string> {
                                if (name == "RELEVEL_DRIVE_C" && !drive_c.empty()) return drive_c;
                                return std::nullopt;
                            }),
                   system_io()) {}
    // Hands out the public member below, so what a case writes into it is what the report reads.
    const DosNotes& notes() const override { return shown; }
    DosNotes shown;
};

struct Case {
    const char* name;
    std::function<void(RunState&, DosNotes&, const std::string& users)> set;
    // Where the ending starts with "relevel: " it spells the line out from its prefix; the others
    // leave the front open, since the path there depends on the temporary folder.
    std::string ends;  // what the line ends with at 79 and 80 columns
};

// The record number is one past the last modified: 5606 modified gives record 5607, the one the
// disk-full line says to check.
void pass_ended(RunState& s, int status, int modified) {
    s.exit_status = status;
    s.modified_count = modified;
    s.record_number = modified + 1;
}

TEST(RunReportAt80Columns, EveryKindOfLineKeepsItsVerdictAndAdvice) {
    fakes::TempDir tmp("relevel-report");
    // tmp/<padding>/c/WC30/ALLUSERS.DAT, 60 characters in all (longer when the temporary
    // folder's own path is).
    const std::string tail = "/c/WC30/ALLUSERS.DAT";
    // The tail is 20 characters, so a temporary path of 25 leaves 60 - 25 - 1 - 20 = 14 for the
    // padding. The comparison comes first because the sizes are unsigned: with a path of 39 or
    // more the subtraction would give zero or wrap round to a huge length.
    const std::size_t room = 60 > tmp.path().string().size() + 1 + tail.size()
                                 ? 60 - tmp.path().string().size() - 1 - tail.size()
                                 : 1;
    const fs::path drive = tmp.path() / std::string(room, 'd') / "c";
    fs::create_directories(drive / "WC30");
    const std::string users = (drive / "WC30" / "ALLUSERS.DAT").string();
    // With a shorter path a line could fit without the path giving way, and the cases would prove
    // less.
    ASSERT_GE(users.size(), 60u);

    const std::vector<Case> cases = {
        {"Converted", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::converted, 32767);
             n.written_path = u;
         }, "ALLUSERS.DAT: 32767 user records modified"},
        {"ConvertedWithLinks", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::converted, 32767);
             n.written_path = u;
             // This count includes the name written through, so 3 is reported as 2 others;
             // other_names in HardLinked leaves that name out, so 1 is reported as 1.
             n.written_links = 3;
         }, "relevel: ALLUSERS.DAT: 32767 user records modified; 2 other hard links share it"},
        {"ConvertedAndCutShort", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::converted, 32767);
             n.written_path = u;
             n.cut_short = true;
         }, "relevel: ALLUSERS.DAT: 32767 user records modified; the file was cut short"},
        {"ConvertedInAReplacedFile", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::converted, 32767);
             n.written_path = u;
             n.replaced = true;
         }, "/ALLUSERS.DAT: 32767 modified in a file since replaced there"},
        {"AnotherDriveWithoutItsSetting", [](RunState&, DosNotes& n, const std::string&) {
             // Replaces the C: name the loop sets beforehand.
             n.dos_name = "D:\\WC30\\ALLUSERS.DAT";
             n.unmapped_drive = 'D';
         }, "relevel: ALLUSERS.DAT is on drive D:; nothing changed -- set RELEVEL_DRIVE_D"},
        {"NoneMatched", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::converted, 0);
             // Ten characters of level name make the line longer, and it must still appear whole.
             s.old_level = "ABCDEFGHIJ";
             n.written_path = u;
         }, "relevel: ALLUSERS.DAT: no user records matched ABCDEFGHIJ; nothing changed"},
        {"Refused", [](RunState& s, DosNotes&, const std::string&) {
             s.screen.message_line = "ABCDEFGHIJ - still a valid level -- run MAKEWILD first";
         }, " ABCDEFGHIJ - still a valid level -- run MAKEWILD first"},
        {"NoSeclevel", [](RunState& s, DosNotes&, const std::string&) {
             s.screen.message_line = "SECLEVEL.DAT not found in current directory -- nothing done.";
         }, "relevel: SECLEVEL.DAT not found in current directory -- nothing done."},
        {"BadPath", [](RunState& s, DosNotes&, const std::string&) {
             s.bbs_config.path_missing = flag_true;
         }, "relevel: MAKEWILD.DAT names no usable user-file folder; nothing changed"},
        {"NotFound", [](RunState&, DosNotes& n, const std::string&) {
             // Undoes the loop's default of true. The ending shows that the drive folder's path
             // keeps its last part, "/c", when it is shortened.
             n.name_found = false;
         }, "/c); nothing changed"},
        {"RivalSpellings", [](RunState&, DosNotes& n, const std::string& u) {
             // Dropping 12 characters takes off "ALLUSERS.DAT", so the rival differs from the
             // first path in letter case alone.
             n.rivals = {u, u.substr(0, u.size() - 12) + "allusers.dat"};
         }, "relevel: ALLUSERS.DAT matches 2 files; nothing changed -- move all but one away"},
        {"RivalsOfADrive", [](RunState&, DosNotes& n, const std::string& u) {
             // Dropping 20 characters takes off the "/c" as well, so this rival lies in a WC30
             // beside the drive folder, not inside it. With rivals_drive set, the advice turns
             // from moving files to checking the drive's setting.
             n.rivals = {u, u.substr(0, u.size() - 20) + "/WC30/ALLUSERS.DAT"};
             n.rivals_drive = 'C';
         }, "relevel: ALLUSERS.DAT matches 2 files; nothing changed -- check RELEVEL_DRIVE_C"},
        {"HardLinked", [](RunState&, DosNotes& n, const std::string& u) {
             n.host_path = u;
             n.other_names = 1;
         }, "/ALLUSERS.DAT: 1 more hard link; nothing changed -- copy with cp"},
        {"TooLarge", [](RunState& s, DosNotes& n, const std::string& u) {
             n.written_path = u;
             s.user_file_too_large = true;
         }, "relevel: ALLUSERS.DAT is too large for DOS (4 GiB or more); nothing changed"},
        {"Locked", [](RunState& s, DosNotes& n, const std::string& u) {
             s.exit_status = exit_status::failed;
             // The DOS error sits in the low byte: 256 + 33 gives the 289 shown, and disk full
             // gives 256 + 39 = 295.
             s.ecode = 0x0100 | dos_err::lock_violation;
             n.host_path = u;
         }, "relevel: ALLUSERS.DAT: locked by another program (ECode 289); nothing changed"},
        {"DiskFullPartWay", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::failed, 5606);
             s.ecode = 0x0100 | dos_err::disk_full;
             n.host_path = n.written_path = u;
             // One more than the 5606 modified: the last write landed only in part, which is why
             // record 5607 needs checking.
             n.writes_landed = 5607;
             n.partial_write = true;
         }, "relevel: ALLUSERS.DAT: disk full (ECode 295); 5606 modified; check record 5607"},
        {"CtrlCBeforeThePass", [](RunState& s, DosNotes&, const std::string&) {
             s.exit_status = exit_status::signal_base + 2;
         }, "relevel: ended by Ctrl-C; nothing changed"},
        {"CtrlCPartWay", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::signal_base + 2, 32766);
             n.written_path = u;
             // Two links are noted, yet the expected line leaves them out and keeps the advice to
             // run again.
             n.written_links = 2;
             n.writes_landed = 32766;
         }, "relevel: ended by Ctrl-C; 32766 modified; run again with the same answers"},
        {"HangUpPartWay", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::signal_base + 1, 32766);
             n.written_path = u;
             n.writes_landed = 32766;
         }, "relevel: ended by signal 1; 32766 modified; run again with the same answers"},
        {"TerminalLost", [](RunState& s, DosNotes&, const std::string&) {
             s.exit_status = exit_status::failed;
             s.error_number = runtime_err::device_io;
             // The context is set but is not expected in the line, which gives the error's number
             // and meaning instead.
             s.error_context = "ERROR reading ALLUSERS.DAT";
         }, "relevel: run-time error 57: terminal not written or read; nothing changed"},
        {"OutOfMemoryPartWay", [](RunState& s, DosNotes& n, const std::string& u) {
             pass_ended(s, exit_status::failed, 5606);
             s.error_number = runtime_err::out_of_memory;
             s.error_context = "ERROR reading ALLUSERS.DAT";
             n.written_path = u;
             n.writes_landed = 5606;
         }, "relevel: run-time error 7: out of memory; 5606 modified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRun driver;
        NotedDos dos((drive / "WC30").string(), drive.string());
        RunState state(Platform{driver.console, driver.clock, driver.tones, driver.hardware, dos,
                                driver.signals});
        // These defaults must come before c.set, or they would overwrite what a case puts in the
        // same fields.
        dos.shown.dos_name = "C:\\WC30\\ALLUSERS.DAT";
        dos.shown.name_found = true;
        c.set(state, dos.shown, users);
        // Signal 2 gets a fixed name here; others go by number, which gives "signal 1" in
        // HangUpPartWay.
        const ReportText text = run_report_text(state, dos, [](int signal) {
            return signal == 2 ? std::string("Ctrl-C") : signal_number_words(signal);
        });
        // The line ends as the case says, and nothing of it is cut: a path may have given
        // way, in its middle or down to the file name.
        for (std::size_t columns : {79, 80}) {
            const std::string line = text.fitted(columns, ellipsis);
            // Measured in columns, not bytes: the ellipsis is three bytes long but fills one
            // column.
            EXPECT_LE(columns_of(line), columns) << line;
            EXPECT_TRUE(line.starts_with("relevel: ")) << line;
            EXPECT_TRUE(line.ends_with(c.ends)) << line;
        }
    }
}

}  // namespace
}  // namespace relevel::testing
