// The file checks in their fixed order, their exits, and the error-context text of each phase.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "driver_run.h"
#include "platform/run_time_error.h"

namespace relevel::testing {
namespace {

using Names = std::vector<std::string>;

struct ExitCase {
    const char* name;
    std::function<void(DriverRun&)> setup;
    int row;
    const char* text;
    Names searched;
    Names opened;
    const char* context;  // error-context text at the end
};

class FileCheckExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FileCheckExit, MessageOnItsRowAfterExactlyTheChecksBeforeIt) {
    const ExitCase& c = GetParam();
    DriverRun run;
    run.add_bbs(standard_bbs({{.name = "JOHN DOE", .level = "PREVIEW"}}));
    const fakes::Bytes users_before = run.user_bytes();
    c.setup(run);
    // What the screen and the files look like when the 2-second wait begins.
    std::string row_at_wait;
    int open_at_wait = -1;
    run.console.on_key_check = [&] {
        if (open_at_wait < 0) {
            row_at_wait = run.text_on(c.row);
            open_at_wait = run.dos.open_count();
        }
    };

    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(row_at_wait, c.text);
    EXPECT_EQ(run.text_on(c.row), c.text);
    const Cell& first = run.console.screen.cell(c.row, 40 - static_cast<int>(std::strlen(c.text)) / 2);
    EXPECT_EQ(first.ch, static_cast<uint8_t>(c.text[0]));
    EXPECT_EQ(first.foreground, 14);  // 15 on 0 as the colour display shows it
    EXPECT_EQ(first.background, 1);
    EXPECT_EQ(open_at_wait, 0);
    EXPECT_EQ(run.console.key_checks, 20);  // the 2-second wait
    EXPECT_TRUE(run.tones.tones.empty());
    EXPECT_EQ(run.searched(), c.searched);
    EXPECT_EQ(run.opened(), c.opened);
    EXPECT_EQ(run.state.error_context, c.context);
    EXPECT_EQ(run.dos.calls_of("write"), 0);
    if (run.dos.exists(user_file)) {
        EXPECT_EQ(run.user_bytes(), users_before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exits, FileCheckExit,
    ::testing::Values(
        ExitCase{"MakewildAbsent", [](DriverRun& r) { r.dos.files.erase("MAKEWILD.DAT"); }, 12,
                 "No MAKEWILD.DAT in the current directory - nothing done.",
                 {"MAKEWILD.DAT"}, {}, ""},
        ExitCase{"SeclevelAbsent", [](DriverRun& r) { r.dos.files.erase("SECLEVEL.DAT"); }, 22,
                 "SECLEVEL.DAT not found in current directory -- nothing done.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT"}, {"MAKEWILD.DAT"}, "ERROR reading SECLEVEL.DAT"},
        ExitCase{"AllusersAbsent", [](DriverRun& r) { r.dos.files.erase(user_file); }, 22,
                 "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT", user_file}, {"MAKEWILD.DAT", "SECLEVEL.DAT"},
                 "ERROR reading SECLEVEL.DAT"},
        // The directory text is used as stored: without its backslash the name runs on.
        ExitCase{"DirectoryWithoutSeparator",
                 [](DriverRun& r) {
                     r.dos.add_file("MAKEWILD.DAT",
                                    as_string(fakes::makewild_bytes({.user_dir = "C:\\WC30"})));
                 },
                 22, "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT", "C:\\WC30ALLUSERS.DAT"},
                 {"MAKEWILD.DAT", "SECLEVEL.DAT"}, "ERROR reading SECLEVEL.DAT"},
        // A user file that could be another one too: a drive root guessed with a rival,
        // and a path whose 8.3 spellings lead to two files, which no setting settles.
        ExitCase{"AllusersInMoreThanOnePlace", [](DriverRun& r) { r.dos.rivals[user_file] = 'C'; },
                 22, "ALLUSERS.DAT is found in more than one place -- set RELEVEL_DRIVE_C.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT", user_file}, {"MAKEWILD.DAT", "SECLEVEL.DAT"},
                 "ERROR reading SECLEVEL.DAT"},
        // The same with the drive's setting made already: it leads to one of the files, so
        // it is the setting to check.
        ExitCase{"AllusersInMoreThanOnePlaceWithTheDriveSet",
                 [](DriverRun& r) {
                     r.dos.rivals[user_file] = 'C';
                     r.dos.set_drives.insert('C');
                 },
                 22, "ALLUSERS.DAT is found in more than one place -- check RELEVEL_DRIVE_C.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT", user_file}, {"MAKEWILD.DAT", "SECLEVEL.DAT"},
                 "ERROR reading SECLEVEL.DAT"},
        ExitCase{"AllusersUnderTwoSpellings", [](DriverRun& r) { r.dos.rivals[user_file] = 0; },
                 22, "ALLUSERS.DAT is found in more than one place -- nothing done.",
                 {"MAKEWILD.DAT", "SECLEVEL.DAT", user_file}, {"MAKEWILD.DAT", "SECLEVEL.DAT"},
                 "ERROR reading SECLEVEL.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileChecks, BbsNameCentredOnRowSixBelowTheSeparator) {
    DriverRun run;
    run.add_bbs(standard_bbs());
    run.type({""});
    run.run();
    EXPECT_EQ(run.row(6, 2, 78), std::string(32, ' ') + "THE TEST BBS" + std::string(33, ' '));
    EXPECT_EQ(run.console.screen.cell(6, 34).foreground, 14);
    EXPECT_EQ(run.console.screen.cell(6, 34).background, 1);
}

// No directory, one whose text holds a NUL byte, which would end the name DOS is given
// early and so name another file (here a user-file-shaped backup), or one with a wildcard,
// whose presence check another file answers (M*ALLUSERS.DAT is M*.DAT to DOS, and
// MAKEWILD.DAT matches it): bad path information, before SECLEVEL.DAT is looked at.
TEST(FileChecks, BadPathInformationClearsTheScreenForItsTextWithoutWaiting) {
    const fakes::MakewildSpec cases[] = {
        {.user_dir_length = 0},
        {.user_dir = std::string("DATA\\USERS.BAK\0", 15)},
        {.user_dir = std::string("\0:\\WC30\\", 8)},
        {.user_dir = ".\\*"},
        {.user_dir = "M*"},
        {.user_dir = "C:\\WC?0\\"},
    };
    for (const fakes::MakewildSpec& makewild : cases) {
        SCOPED_TRACE(makewild.user_dir);
        DriverRun run;
        fakes::BbsSpec spec = standard_bbs({{.name = "JOHN DOE", .level = "PREVIEW"}});
        spec.makewild = makewild;
        run.add_bbs(spec);
        run.dos.add_file("DATA\\USERS.BAK", as_string(fakes::allusers_bytes(spec.allusers)));

        EXPECT_EQ(run.run(), 1);
        const std::string text = "Error reading MAKEWILD.DAT -- bad path information.";
        EXPECT_EQ(run.row(10, 10, 9 + static_cast<int>(text.size())), text);
        for (int r = 1; r <= 25; ++r) {
            std::string want(80, ' ');
            if (r == 10) want.replace(9, text.size(), text);
            EXPECT_EQ(run.row(r), want) << "row " << r;
        }
        EXPECT_EQ(run.console.key_checks, 0);
        EXPECT_EQ(run.searched(), Names{"MAKEWILD.DAT"});
        EXPECT_EQ(run.opened(), Names{"MAKEWILD.DAT"});
        EXPECT_EQ(run.dos.open_count(), 0);
        EXPECT_EQ(run.console.screen.row(), 24);
    }
}

// A run-time error shows, on row 20, the error-context text of the phase it falls in.
struct ContextCase {
    const char* name;
    const char* service;  // the DOS service that fails ...
    int nth;              // ... on its nth call
    const char* shown;
};

class ErrorContext : public ::testing::TestWithParam<ContextCase> {};

TEST_P(ErrorContext, RowTwentyNamesTheFileLastBegun) {
    const ContextCase& c = GetParam();
    DriverRun run;
    run.add_bbs(standard_bbs({{.name = "JOHN DOE", .level = "PREVIEW"}}));
    run.type({"preview", "guest"});
    int calls = 0;
    run.dos.before_call = [&](std::string_view service) {
        if (service == c.service && ++calls == c.nth) throw RunTimeError{75};
    };
    EXPECT_EQ(run.run(), 2);
    EXPECT_EQ(run.text_on(20), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, ErrorContext,
    ::testing::Values(ContextCase{"TitleScreen", "version", 1, ""},
                      ContextCase{"MakewildSearch", "find_first", 1, ""},
                      ContextCase{"MakewildRead", "read", 1, "ERROR reading MAKEWILD.DAT"},
                      ContextCase{"SeclevelRead", "read", 2, "ERROR reading SECLEVEL.DAT"},
                      ContextCase{"UserFileSearch", "find_first", 3, "ERROR reading SECLEVEL.DAT"},
                      ContextCase{"UserFileOpen", "open", 3, "ERROR reading ALLUSERS.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorContextDuringDialogue, IsStillTheLevelFile) {
    DriverRun run;
    run.add_bbs(standard_bbs());
    run.console.on_read_line = [] { throw RunTimeError{75}; };
    EXPECT_EQ(run.run(), 2);
    EXPECT_EQ(run.text_on(20), "ERROR reading SECLEVEL.DAT");
}

}  // namespace
}  // namespace relevel::testing
