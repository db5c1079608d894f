// relevel run as the sysop runs it: in an 80x25 terminal, with typed answers, against BBS
// files on disk; the screen is what libvterm renders from the program's output.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbs_support.h"
#include "pty_terminal.h"
#include "wcdata/layouts.h"

namespace relevel::e2e {
namespace {

using ::testing::HasSubstr;
namespace al = allusers_layout;

constexpr int blue = 4;           // ANSI index of PC colour 1
const int cyan_bright = ansi_colour(11);
const int yellow = ansi_colour(14);

const std::string old_prompt = "Old security level to change: ";
const std::string new_prompt = " New name for security level: ";
const std::string close_prompt = "Press any key to close this window.";

// Start column of a centred message line of n characters.
int centre_column(const std::string& text) {
    return 40 - static_cast<int>(text.size()) / 2;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

bool row_blank(const PtyTerminal& t, int row) {
    return t.row_text(row, 2, 78) == std::string(77, ' ');
}

// What the pass must make of a user file: every active record whose level is `from`
// gets the counted field of `to`; nothing else changes. Gives the count of such records.
int expected_conversion(Bytes& file, const std::string& from, const std::string& to) {
    const std::size_t r = static_cast<std::size_t>(file[al::record_length_offset]) |
                          static_cast<std::size_t>(file[al::record_length_offset + 1]) << 8;
    int count = 0;
    for (std::size_t base = r; base + r <= file.size(); base += r) {
        bool active = file[base] == 0 && file[base + 1] == 0 && file[base + 2] == 0 &&
                      file[base + 3] == 0;
        bool named = file[base + al::user_name_offset] != 0;
        std::string level(reinterpret_cast<const char*>(&file[base + al::level_offset + 1]),
                          file[base + al::level_offset] <= al::level_width
                              ? file[base + al::level_offset]
                              : 0);
        if (active && named && level == from) {
            fakes::put_counted(file, base + al::level_offset, al::level_width, to);
            ++count;
        }
    }
    return count;
}

class RelevelTerminal : public ::testing::Test {
protected:
    // A sample BBS laid out as drive C: with the BBS in C:\WC30\.
    fs::path make_sample(std::vector<std::string> args = {}) {
        fs::path dir = tmp.path() / "C" / "WC30";
        args.push_back(dir.string());
        ToolResult r = run_tool(sample_bbs_binary, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return dir;
    }

    // Standard error goes to a file of its own unless capture_stderr is false, so that the
    // line after the run can be read whole; on the terminal it would be fitted to a row.
    // Under Wine (see wine_build) relevel.exe runs as plain `wine relevel.exe`, with the
    // same arguments, as the user it runs as.
    std::unique_ptr<PtyTerminal> start(const fs::path& cwd, RunOptions options = {}) {
        options.cwd = cwd;
        if (capture_stderr) options.stderr_path = logs.path() / "stderr";
        if (!under_wine()) return std::make_unique<PtyTerminal>(relevel_binary, options);
        options.args.insert(options.args.begin(), (wine_build() / "relevel.exe").string());
        options.env.merge(wine_environment());
        options.drop_root = false;  // Wine runs only as the owner of its prefix
        options.retry_silent_end = true;
        return std::make_unique<PtyTerminal>(wine_program, options);
    }
    std::string stderr_text() const { return read_text(logs.path() / "stderr"); }

    // Answers DONOR and PATRON, and cuts the wait before the pass short.
    static void answer_donor_patron(PtyTerminal& t) {
        ASSERT_TRUE(t.wait_for_text(10, old_prompt, 20)) << t.dump();
        t.type("DONOR\r");
        ASSERT_TRUE(t.wait_for_text(12, new_prompt, 20)) << t.dump();
        t.type("PATRON\r");
        t.type(" ");
    }

    // Under Wine relevel.exe is the only process on the console Wine gives it, as when it
    // is started from Explorer, and keeps the window open after the run until a key: the
    // prompt is answered once it shows (or the program has ended without it).
    static void answer_close_prompt(PtyTerminal& t, Deadline deadline) {
        const bool asked = t.wait_until(
            [&] { return t.exited() || t.dump().find(close_prompt) != std::string::npos; },
            deadline);
        if (asked && !t.exited()) t.type(" ");
    }

    // Waits for the program to end and checks that it left the terminal as it found it.
    void expect_exit(PtyTerminal& t, int status, Deadline deadline = default_deadline) {
        if (under_wine()) answer_close_prompt(t, deadline);
        auto st = t.wait_exit(deadline);
        ASSERT_TRUE(st.has_value()) << "still running:\n" << t.dump();
        EXPECT_EQ(*st, status) << t.dump();
        EXPECT_TRUE(same_settings(t.terminal_settings(), t.initial_settings()))
            << "terminal settings not restored";
    }

    TempDir tmp;
    TempDir logs;
    bool capture_stderr = true;
};

TEST_F(RelevelTerminal, HappyPathConvertsMatchingRecordsAndShowsEveryScreen) {
    fs::path bbs = make_sample({"--users", "250", "--seed", "7"});
    auto before = snapshot(tmp.path());
    Bytes expected = fakes::read_file(bbs / "ALLUSERS.DAT");
    int matched = expected_conversion(expected, "DONOR", "PATRON");
    ASSERT_GT(matched, 1);

    auto t = start(bbs);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();

    // The title screen: frame, banner, separator, BBS name, DOS version line.
    EXPECT_EQ(t->row_text(1), "╔" + repeat("═", 77) + "╗ ");
    EXPECT_EQ(t->row_text(5, 2, 78), repeat("═", 77));
    EXPECT_EQ(t->row_text(25, 1, 1), "╚");
    EXPECT_EQ(t->row_text(25, 79, 79), "╝");
    EXPECT_EQ(t->row_text(5, 1, 1), "╠");
    EXPECT_EQ(t->row_text(5, 79, 79), "╣");
    for (int row : {2, 3, 4, 6, 12, 24}) {
        EXPECT_EQ(t->row_text(row, 1, 1), "║") << "row " << row;
        EXPECT_EQ(t->row_text(row, 79, 80), "║ ") << "row " << row;
    }
    EXPECT_THAT(t->row_text(2), HasSubstr("RELEVEL"));
    const std::string name = "THE SAMPLE BOARD";
    EXPECT_EQ(t->row_text(6, centre_column(name), centre_column(name) + 15), name);
    EXPECT_EQ(t->cell(6, centre_column(name)).foreground, yellow);  // 15 on 0, colour mapped
    EXPECT_EQ(t->cell(6, centre_column(name)).background, blue);
    EXPECT_EQ(t->row_text(24, 28, 53), "DOS Version 5.00 detected.");
    EXPECT_EQ(t->cell(24, 28).foreground, cyan_bright);  // 7 on 0 maps to 11 on 1
    EXPECT_EQ(t->cell(1, 1).foreground, cyan_bright);
    EXPECT_EQ(t->cell(1, 1).background, blue);
    EXPECT_EQ(t->cell(10, 20).foreground, yellow);

    t->type("  donor \r");
    ASSERT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
    EXPECT_EQ(t->row_text(10, 50, 57), "  donor ") << "the old answer stays as typed";
    t->type("PATRON");
    ASSERT_TRUE(t->wait_for_text(12, "PATRON", 50)) << t->dump();
    t->type("\r");
    t->type(" ");  // cuts the one-second wait before the pass short

    expect_exit(*t, 0, 30s);
    const std::string converting = "Converting DONOR to PATRON";
    EXPECT_EQ(t->row_text(8, centre_column(converting), centre_column(converting) + 25), converting);
    EXPECT_THAT(t->row_text(10), HasSubstr("Scanning Wildcat! User database for changes"));
    EXPECT_EQ(t->row_text(12, 18, 33), "     User Name: ");
    EXPECT_EQ(t->row_text(14, 18, 33), "Security Level: ");
    EXPECT_EQ(t->cell(12, 18).foreground, yellow);
    EXPECT_EQ(t->cell(12, 34).foreground, cyan_bright);
    EXPECT_NE(t->row_text(12, 34, 34), " ") << "the last active user is shown";
    const std::string summary = " " + std::to_string(matched) + " user records modified.";
    EXPECT_EQ(t->row_text(18, centre_column(summary), centre_column(summary) +
                                                          static_cast<int>(summary.size()) - 1),
              summary)
        << t->dump();
    const std::string repair = "IMPORTANT: You MUST run WCREPAIR to correct USER record KEYS";
    EXPECT_EQ(t->row_text(20, centre_column(repair), centre_column(repair) + 59), repair);
    EXPECT_EQ(t->cell(18, centre_column(summary) + 1).foreground, yellow);

    // program_end: cursor below row 23, colour 7 on 0 applied directly (white on black, or
    // the terminal's own default once the console is restored), never the blue screen's.
    // (Under Wine the pen is Wine's, left at the last cell it drew: the console's own
    // colours are put back inside the console, which the Windows host tests read back.)
    EXPECT_EQ(t->cursor_row(), 24);
    EXPECT_EQ(t->cursor_column(), 1);
    if (!under_wine()) {
        EXPECT_THAT(t->pen_foreground(), ::testing::AnyOf(7, -1));
        EXPECT_THAT(t->pen_background(), ::testing::AnyOf(0, -1));
    }

    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), expected);
    for (const auto& [path, bytes] : before) {
        if (path.filename() != "ALLUSERS.DAT") {
            EXPECT_EQ(fakes::read_file(path), bytes) << path;
        }
    }
    EXPECT_EQ(stderr_text(), "relevel: " + shown_path(bbs / "ALLUSERS.DAT") + ": " +
                                 std::to_string(matched) + " user records modified\n");
}

// One scripted run of the dialogue: wait for a text (centred when column is -1, anywhere
// when 0; a blank row 2-78 when text is empty), then type.
struct Step {
    int row;
    std::string text;
    int column;
    std::string send;
};

// A named script of steps, one row of a table of runs.
struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

void play(PtyTerminal& t, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        bool seen = s.text.empty()
                        ? t.wait_until([&] { return row_blank(t, s.row); })
                        : t.wait_for_text(s.row, s.text,
                                          s.column < 0 ? centre_column(s.text) : s.column);
        ASSERT_TRUE(seen) << "row " << s.row << " never showed \"" << s.text << "\"\n"
                          << t.dump();
        t.type(s.send);
    }
}

class RelevelDialogue : public RelevelTerminal,
                        public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RelevelDialogue, RefusesOrEndsWithItsMessageAndWritesNothing) {
    fs::path bbs = make_sample({"--users", "40"});
    auto before = snapshot(tmp.path());
    auto t = start(bbs);
    ASSERT_NO_FATAL_FAILURE(play(*t, GetParam().steps));
    expect_exit(*t, 1);
    EXPECT_EQ(snapshot(tmp.path()), before);
}

const Step old_asked{10, old_prompt, 20, ""};
const Step new_asked{12, new_prompt, 20, ""};

Step answer(Step s, std::string typed) {
    s.send = std::move(typed);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RelevelDialogue,
    ::testing::Values(
        ScriptCase{"EmptyOld",
                     {answer(old_asked, "\r"),
                      {12, "No level specified -- nothing done.", -1, " "}}},
        ScriptCase{"OnlySpacesOld",
                     {answer(old_asked, "   \r"),
                      {12, "No level specified -- nothing done.", -1, " "}}},
        ScriptCase{"TooLongOldIsAskedAgain",
                     {answer(old_asked, "abcdefghijk\r"),
                      {12, "ABCDEFGHIJK << TOO LONG - Maximum is 10 characters.", -1, " "},
                      {12, "", 0, ""},
                      answer(old_asked, "\r"),
                      {12, "No level specified -- nothing done.", -1, " "}}},
        ScriptCase{"SpaceInOldIsAskedAgain",
                     {answer(old_asked, "OLD GOLD\r"),
                      {12, "OLD GOLD << CANNOT CONTAIN SPACES -- try again.", -1, " "},
                      {12, "", 0, ""},
                      answer(old_asked, "\r"),
                      {12, "No level specified -- nothing done.", -1, " "}}},
        ScriptCase{"OldStillValid",
                     {answer(old_asked, "patron\r"),
                      {12, "PATRON - still a valid level -- run MAKEWILD first", -1, " "}}},
        ScriptCase{"NewNotValid",
                     {answer(old_asked, "DONOR\r"), answer(new_asked, "GOLD\r "),
                      {14, "New level is not valid - RUN MAKEWILD FIRST.", -1, " "}}},
        ScriptCase{"NewTooLongIsNotValid",
                     {answer(old_asked, "DONOR\r"), answer(new_asked, "PATRONPATRON\r "),
                      {14, "New level is not valid - RUN MAKEWILD FIRST.", -1, " "}}},
        ScriptCase{"EmptyNew",
                     {answer(old_asked, "DONOR\r"), answer(new_asked, "\r"),
                      {14, "No level specified -- nothing done.", -1, " "}}},
        // A character CP437 lacks rings the bell and is not echoed; the answer is not
        // DONOR, which the users carry, but refused, with a '?' where the character was.
        ScriptCase{"CharacterNotTakenInOldIsAskedAgain",
                     {answer(old_asked, "DON\xe2\x82\xacOR\r"),
                      {12, "DON?OR << A CHARACTER COULD NOT BE TAKEN -- try again.", -1, " "},
                      {12, "", 0, ""},
                      answer(old_asked, "\r"),
                      {12, "No level specified -- nothing done.", -1, " "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A level defined with a space in its name is refused as the new name and the new name
// alone is asked again: the old answer stays on row 10 as typed and the run goes on.
TEST_F(RelevelTerminal, SpaceInNewIsAskedAgainWithTheOldAnswerKept) {
    fs::path bbs = make_sample({"--users", "30"});
    fakes::write_file(bbs, "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{"NEWUSER", "NEW LEVEL", "PATRON"}));
    Bytes expected = fakes::read_file(bbs / "ALLUSERS.DAT");
    int matched = expected_conversion(expected, "DONOR", "PATRON");

    auto t = start(bbs);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    t->type(" donor\r");
    ASSERT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
    t->type("new level\r");
    const std::string refusal = "NEW LEVEL << CANNOT CONTAIN SPACES -- try again.";
    ASSERT_TRUE(t->wait_for_text(14, refusal, centre_column(refusal))) << t->dump();
    t->type(" ");  // cuts the refusal's wait short
    ASSERT_TRUE(t->wait_until([&] {
        return row_blank(*t, 14) && t->row_text(12, 20, 78) == new_prompt + std::string(29, ' ');
    })) << "the new name is asked again\n" << t->dump();
    EXPECT_EQ(t->row_text(10, 20, 55), old_prompt + " donor");
    t->type("patron\r");
    t->type(" ");
    expect_exit(*t, 0, 30s);
    const std::string summary = " " + std::to_string(matched) + " user record" +
                                (matched == 1 ? "" : "s") + " modified.";
    EXPECT_EQ(t->row_text(18, centre_column(summary),
                          centre_column(summary) + static_cast<int>(summary.size()) - 1),
              summary);
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), expected);
}

// MAKEWILD.DAT in folder d naming dos_dir as the user file's folder, its other bytes kept.
void name_user_dir(const fs::path& d, const std::string& dos_dir) {
    Bytes makewild = fakes::read_file(d / "MAKEWILD.DAT");
    fakes::put_counted(makewild, makewild_layout::user_dir_offset, makewild_layout::user_dir_width,
                       dos_dir);
    fakes::write_file(d, "MAKEWILD.DAT", makewild);
}

// The BBS in folder d with its user file in a folder DATA of its own, which dos_dir names.
void user_file_in_data(const fs::path& d, const std::string& dos_dir = "C:\\WC30\\DATA\\") {
    name_user_dir(d, dos_dir);
    fs::create_directories(d / "DATA");
    fs::rename(d / "ALLUSERS.DAT", d / "DATA" / "ALLUSERS.DAT");
}

// A copy of folder from, as `cp -a` makes it, at to.
void copy_folder(const fs::path& from, const fs::path& to) {
    const fs::path aside = from.parent_path() / (from.filename().string() + ".copying");
    fs::copy(from, aside, fs::copy_options::recursive);
    fs::create_directories(to.parent_path());
    fs::rename(aside, to);
}

// The ends before the dialogue: a missing file, bad path information in MAKEWILD.DAT, or
// a user file that could be another one too.
struct FileCase {
    const char* name;
    std::function<void(const fs::path& bbs)> spoil;
    int row;
    int column;          // -1: centred
    std::string text;
    const char* run_in = ".";       // the folder relevel runs in, from the BBS folder
    const char* drive_c = nullptr;  // RELEVEL_DRIVE_C, from the BBS folder
    // Files the line after the run names, from the BBS folder.
    std::vector<std::string> named = {};
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class RelevelFiles : public RelevelTerminal, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RelevelFiles, EndsWithItsMessageAndWritesNothing) {
    const FileCase& c = GetParam();
    fs::path bbs = make_sample({"--users", "20"});
    c.spoil(bbs);
    auto before = snapshot(tmp.path());

    RunOptions o;
    if (c.drive_c) o.env["RELEVEL_DRIVE_C"] = (bbs / c.drive_c).lexically_normal().string();
    auto t = start((bbs / c.run_in).lexically_normal(), o);
    int column = c.column < 0 ? centre_column(c.text) : c.column;
    ASSERT_TRUE(t->wait_for_text(c.row, c.text, column)) << t->dump();
    t->type(" ");
    expect_exit(*t, 1);
    EXPECT_TRUE(t->row_text(10).find(old_prompt) == std::string::npos) << "no dialogue";
    EXPECT_EQ(t->cursor_row(), 24);
    EXPECT_EQ(snapshot(tmp.path()), before);
    for (const std::string& file : c.named)
        EXPECT_THAT(stderr_text(), HasSubstr(shown_path((bbs / file).lexically_normal())));
}

const std::string rivals_refusal = "ALLUSERS.DAT is found in more than one place -- set RELEVEL_DRIVE_C.";
// The refusal when RELEVEL_DRIVE_C is set already and leads to another file than the
// current folder does.
const std::string set_drive_refusal =
    "ALLUSERS.DAT is found in more than one place -- check RELEVEL_DRIVE_C.";

INSTANTIATE_TEST_SUITE_P(
    Ends, RelevelFiles,
    ::testing::Values(
        FileCase{"NoMakewild", [](const fs::path& d) { fs::remove(d / "MAKEWILD.DAT"); }, 12, -1,
                 "No MAKEWILD.DAT in the current directory - nothing done."},
        FileCase{"NoSeclevel", [](const fs::path& d) { fs::remove(d / "SECLEVEL.DAT"); }, 22, -1,
                 "SECLEVEL.DAT not found in current directory -- nothing done."},
        FileCase{"NoAllusers", [](const fs::path& d) { fs::remove(d / "ALLUSERS.DAT"); }, 22, -1,
                 "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info."},
        FileCase{"BadPath",
                 [](const fs::path& d) {
                     fakes::write_file(d, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = ""}));
                 },
                 10, 10, "Error reading MAKEWILD.DAT -- bad path information."},
        // A NUL would end the name early, at a user-file-shaped backup.
        FileCase{"NulInTheDirectory",
                 [](const fs::path& d) {
                     fakes::write_file(d, "MAKEWILD.DAT",
                                       fakes::makewild_bytes({.user_dir = std::string("DATA\\USERS.BAK\0", 15)}));
                     fs::create_directories(d / "DATA");
                     fs::copy_file(d / "ALLUSERS.DAT", d / "DATA" / "USERS.BAK");
                 },
                 10, 10, "Error reading MAKEWILD.DAT -- bad path information."},
        // MAKEWILD.DAT names another drive than the current folder's, which no setting
        // maps: the leftover at the same path on C: is not taken for its file.
        FileCase{"AnotherDriveWithALeftoverOnC",
                 [](const fs::path& d) {
                     fakes::write_file(d, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "D:\\WC30\\"}));
                 },
                 22, -1, "ALLUSERS.DAT is on drive D:, not this folder's -- set RELEVEL_DRIVE_D."},
        FileCase{"DriveZ",
                 [](const fs::path& d) {
                     fakes::write_file(d, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "Z:\\WC30\\"}));
                 },
                 22, -1, "ALLUSERS.DAT is on drive Z:, not this folder's -- set RELEVEL_DRIVE_Z."},
        // An old backup unpacked inside the BBS folder: C:\WC30\ could lead to either.
        FileCase{"BackupInsideTheBbsFolder",
                 [](const fs::path& d) {
                     fs::create_directories(d / "WC30");
                     fs::copy_file(d / "ALLUSERS.DAT", d / "WC30" / "ALLUSERS.DAT");
                 },
                 22, -1, rivals_refusal},
        // Practice copies of a BBS whose user file is in a folder of its own: from the
        // copy, C:\WC30\DATA\ is guessed to be the live file, and DATA\ALLUSERS.DAT below
        // it is the copy's.
        FileCase{"PracticeCopyBesideTheBbsFolder",
                 [](const fs::path& d) {
                     user_file_in_data(d);
                     copy_folder(d, d.parent_path() / "WC30-TRY");
                 },
                 22, -1, rivals_refusal, "../WC30-TRY", nullptr,
                 {"DATA/ALLUSERS.DAT", "../WC30-TRY/DATA/ALLUSERS.DAT"}},
        FileCase{"PracticeCopyInsideTheBbsFolder",
                 [](const fs::path& d) {
                     user_file_in_data(d);
                     copy_folder(d, d / "TRY");
                 },
                 22, -1, rivals_refusal, "TRY", nullptr, {"DATA/ALLUSERS.DAT", "TRY/DATA/ALLUSERS.DAT"}},
        FileCase{"PracticeCopyOnADeeperPath",
                 [](const fs::path& d) {
                     const fs::path deeper = d.parent_path() / "BBS" / "WC30";
                     fs::create_directories(deeper.parent_path());
                     fs::rename(d, deeper);
                     user_file_in_data(deeper, "C:\\BBS\\WC30\\DATA\\");
                     copy_folder(deeper, deeper.parent_path() / "WC30-TRY");
                 },
                 22, -1, rivals_refusal, "../BBS/WC30-TRY", nullptr,
                 {"../BBS/WC30/DATA/ALLUSERS.DAT", "../BBS/WC30-TRY/DATA/ALLUSERS.DAT"}},
        // A practice copy run with the live drive's setting still in force.
        FileCase{"PracticeCopyWithTheLiveDriveSet",
                 [](const fs::path& d) {
                     user_file_in_data(d);
                     copy_folder(d, d.parent_path() / "WC30-TRY");
                 },
                 22, -1, set_drive_refusal, "../WC30-TRY", "..",
                 {"DATA/ALLUSERS.DAT", "../WC30-TRY/DATA/ALLUSERS.DAT"}},
        // The same with a BBS at the root of its drive, run in a copy of the drive.
        FileCase{"PracticeCopyOfARootBbsWithTheLiveDriveSet",
                 [](const fs::path& d) {
                     name_user_dir(d, "C:\\");
                     copy_folder(d, d.parent_path() / "C-TRY");
                 },
                 22, -1, set_drive_refusal, "../C-TRY", ".", {"ALLUSERS.DAT", "../C-TRY/ALLUSERS.DAT"}},
        // Letter-case twins of the files that decide which user file is meant, neither of
        // them the exact name: DOS could read either, so neither is read.
        FileCase{"TwinsOfMakewild",
                 [](const fs::path& d) {
                     fs::copy_file(d / "MAKEWILD.DAT", d / "MakeWild.dat");
                     name_user_dir(d, "C:\\OLD\\");
                     fs::rename(d / "MAKEWILD.DAT", d / "makewild.dat");
                 },
                 12, -1, "No MAKEWILD.DAT in the current directory - nothing done.", ".", nullptr,
                 {"MakeWild.dat", "makewild.dat"}},
        FileCase{"TwinsOfSeclevel",
                 [](const fs::path& d) {
                     fs::copy_file(d / "SECLEVEL.DAT", d / "SecLevel.dat");
                     fs::rename(d / "SECLEVEL.DAT", d / "seclevel.dat");
                 },
                 22, -1, "SECLEVEL.DAT not found in current directory -- nothing done.", ".", nullptr,
                 {"SecLevel.dat", "seclevel.dat"}},
        // A backup made with ln shares every change: refused before the first question.
        FileCase{"HardLinkedUserFile",
                 [](const fs::path& d) { fs::create_hard_link(d / "ALLUSERS.DAT", d / "USERS.BAK"); },
                 22, -1, "ALLUSERS.DAT has another name (a hard link) -- copy it with cp first.", ".",
                 nullptr, {"ALLUSERS.DAT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelevelTerminal, BadPathClearsTheScreen) {
    fs::path bbs = make_sample({"--users", "5"});
    fakes::write_file(bbs, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = ""}));
    auto t = start(bbs);
    expect_exit(*t, 1);
    EXPECT_EQ(t->row_text(1, 1, 1), " ") << "no frame left:\n" << t->dump();
    EXPECT_EQ(t->row_text(11), std::string(80, ' '));
}

TEST_F(RelevelTerminal, ReadOnlyUserFileEndsWithTheECodeReport) {
    fs::path bbs = make_sample({"--users", "30"});
    fs::permissions(bbs / "ALLUSERS.DAT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.drop_root = true;  // root would write it anyway
    auto t = start(bbs, o);
    ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
    expect_exit(*t, 2);
    const std::string report = "ECode error: 261, Element: 0";
    EXPECT_EQ(t->row_text(22, centre_column(report), centre_column(report) + 27), report)
        << t->dump();
    EXPECT_EQ(snapshot(tmp.path()), before);
    EXPECT_EQ(stderr_text(), "relevel: " + shown_path(bbs / "ALLUSERS.DAT") +
                                 ": read-only or permission denied (ECode 261); nothing changed\n");
}

// A symbolic link as the user file, or as a folder on its way, is followed, as a DOS
// emulator's host file system follows it; the line after the run names the file it leads
// to as well.
class RelevelLinks : public RelevelTerminal, public ::testing::WithParamInterface<bool> {};

TEST_P(RelevelLinks, AreFollowedAndTheLineNamesTheFileTheyLeadTo) {
    const bool folder = GetParam();
    fs::path bbs = make_sample({"--users", "30"});
    const fs::path real = tmp.path() / "srv" / "bbs" / "ALLUSERS.DAT";
    fs::create_directories(real.parent_path());
    fs::rename(bbs / "ALLUSERS.DAT", real);
    fs::path named = bbs / "ALLUSERS.DAT";
    if (folder) {
        name_user_dir(bbs, "C:\\WC30\\DATA\\");
        fs::create_directory_symlink(real.parent_path(), bbs / "DATA");
        named = bbs / "DATA" / "ALLUSERS.DAT";
    } else {
        fs::create_symlink(real, named);
    }
    Bytes expected = fakes::read_file(real);
    const int matched = expected_conversion(expected, "DONOR", "PATRON");
    auto t = start(bbs);
    ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
    expect_exit(*t, 0, 30s);
    EXPECT_EQ(fakes::read_file(real), expected);
    EXPECT_TRUE(fs::is_symlink(folder ? bbs / "DATA" : named)) << "the link stays a link";
    EXPECT_EQ(stderr_text(), "relevel: " + shown_path(named) + " (a link to " + shown_path(real) +
                                 "): " + std::to_string(matched) + " user records modified\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelevelLinks, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Folder" : "UserFile"); });

// The line after the run comes once the final screen is left: below it, on the row
// program_end leaves the cursor on, with every row of the screen above as it was.
TEST_F(RelevelTerminal, TheLineAfterTheRunStandsBelowTheFinalScreen) {
    fs::path bbs = make_sample({"--users", "3"});
    capture_stderr = false;
    auto t = start(bbs);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    t->type("\r");
    ASSERT_TRUE(t->wait_for_text(12, "No level specified -- nothing done.")) << t->dump();
    t->type(" ");
    expect_exit(*t, 1);
    const std::string line = "relevel: nothing changed: No level specified -- nothing done.";
    EXPECT_EQ(t->row_text(24, 1, static_cast<int>(line.size())), line) << t->dump();
    EXPECT_EQ(t->cursor_row(), 25);
    EXPECT_EQ(t->row_text(1, 1, 1), "╔");
    EXPECT_EQ(t->row_text(25, 1, 1), "╚");
    EXPECT_EQ(t->row_text(10, 20, 49), old_prompt);
}

// Every kind of end, in a terminal of 25 rows and in a taller one: the line after the run
// leaves the final screen's frame whole and nothing scrolls. At 25 rows it replaces row
// 24, cleared to its end, in at most 79 columns (a long host path shortened in the
// middle, the words cut at the end), and the cursor waits on row 25 for the prompt; in a
// taller terminal it stands whole on row 26, below the screen.
struct EndCase {
    const char* name;
    std::function<void(const fs::path& bbs)> spoil;
    std::vector<Step> steps;
    // The row of the screen that holds the end's own message, and a part of that message:
    // it stays beside the line after the run.
    std::pair<int, std::string> message;
    int status;
    // The whole line, from the BBS folder and the number of records that match.
    std::function<std::string(const fs::path& bbs, int matched)> line;
    // What the line keeps when it is shortened to 79 columns; {} stands for the number.
    std::vector<std::string> kept;
    bool drop_root = false;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

using TerminalRows = std::pair<int, int>;  // rows, columns

class RelevelFinalScreen
    : public RelevelTerminal,
      public ::testing::WithParamInterface<std::tuple<EndCase, TerminalRows>> {};

std::size_t columns_of(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string without_trailing_spaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_P(RelevelFinalScreen, KeepsItsFrameBesideTheLineAfterTheRun) {
    const auto& [c, size] = GetParam();
    const auto [rows, columns] = size;
    // A folder deep enough that the line of most ends is longer than 80 columns.
    const fs::path bbs = tmp.path() / "home-of-a-sysop-with-a-long-name" / "dos" / "C" / "WC30";
    ToolResult made = run_tool(sample_bbs_binary, {"--users", "40", bbs.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    Bytes expected = fakes::read_file(bbs / "ALLUSERS.DAT");
    const int matched = expected_conversion(expected, "DONOR", "PATRON");
    if (c.spoil) c.spoil(bbs);
    capture_stderr = false;
    RunOptions o;
    o.rows = rows;
    o.columns = columns;
    o.drop_root = c.drop_root;
    auto t = start(bbs, o);
    ASSERT_NO_FATAL_FAILURE(play(*t, c.steps));
    expect_exit(*t, c.status, 30s);

    EXPECT_EQ(t->row_text(1, 1, 79), "╔" + repeat("═", 77) + "╗") << t->dump();
    for (int row = 2; row <= 23; ++row) {
        const std::string side = row == 5 ? "╠" : "║";
        EXPECT_EQ(t->row_text(row, 1, 1), side) << "row " << row << "\n" << t->dump();
    }
    EXPECT_EQ(t->row_text(25, 1, 79), "╚" + repeat("═", 77) + "╝") << t->dump();
    EXPECT_THAT(t->row_text(c.message.first), HasSubstr(c.message.second)) << t->dump();

    const std::string whole = c.line(bbs, matched);
    const int line_row = rows > 26 ? 26 : 24;
    const std::size_t width = rows > 26 ? static_cast<std::size_t>(columns) : 79;
    const std::string shown = without_trailing_spaces(t->row_text(line_row, 1, columns));
    if (columns_of(whole) <= width) {
        EXPECT_EQ(shown, whole) << t->dump();
    } else {
        EXPECT_LE(columns_of(shown), width) << t->dump();
        EXPECT_FALSE(shown.ends_with("\u2026")) << "nothing of the words is cut\n" << t->dump();
        for (std::string kept : c.kept) {
            if (const std::size_t at = kept.find("{}"); at != std::string::npos)
                kept.replace(at, 2, std::to_string(matched));
            EXPECT_THAT(shown, HasSubstr(kept)) << t->dump();
        }
    }
    if (line_row == 26) {
        EXPECT_EQ(t->row_text(24, 1, 1), "║") << "the screen's own row 24 stays\n" << t->dump();
    }
    EXPECT_EQ(t->cursor_row(), line_row + 1) << t->dump();
    EXPECT_EQ(t->cursor_column(), 1);
}

// Part of a host path as the relevel under test names it: under Wine with backslashes, its
// root Wine's drive Z:.
std::string host_part(std::string part) {
    if (!under_wine()) return part;
    std::replace(part.begin(), part.end(), '/', '\\');
    return part == "\\" ? "Z:\\" : part;
}

// A shortened user file keeps its drive folder and its name.
const std::string drive_folder = host_part("/C/");

INSTANTIATE_TEST_SUITE_P(
    Ends, RelevelFinalScreen,
    ::testing::Combine(
        ::testing::Values(
            EndCase{"Summary", nullptr,
                    {answer(old_asked, "DONOR\r"), answer(new_asked, "PATRON\r ")},
                    {18, " user records modified."},
                    0,
                    [](const fs::path& bbs, int matched) {
                        return "relevel: " + shown_path(bbs / "ALLUSERS.DAT") + ": " +
                               std::to_string(matched) + " user records modified";
                    },
                    {drive_folder, host_part("/ALLUSERS.DAT") + ": {} user records modified"}},
            EndCase{"RefusedAnswer", nullptr,
                    {answer(old_asked, "\r"), {12, "No level specified -- nothing done.", -1, " "}},
                    {12, "No level specified -- nothing done."},
                    1,
                    [](const fs::path&, int) {
                        return std::string("relevel: nothing changed: No level specified -- nothing done.");
                    },
                    {}},
            EndCase{"MissingUserFile",
                    [](const fs::path& bbs) { fs::remove(bbs / "ALLUSERS.DAT"); },
                    {{22, "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info.", -1, " "}},
                    {22, "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info."},
                    1,
                    [](const fs::path& bbs, int) {
                        return "relevel: C:\\WC30\\ALLUSERS.DAT: not found under " +
                               shown_path(bbs) +
                               " or a folder above it (RELEVEL_DRIVE_C names the folder of drive "
                               "C:); nothing changed";
                    },
                    // Too long with its folder at its shortest: its brief words.
                    {"relevel: C:\\WC30\\ALLUSERS.DAT not found; nothing changed -- see "
                     "RELEVEL_DRIVE_C"}},
            EndCase{"ECode",
                    [](const fs::path& bbs) {
                        fs::permissions(bbs / "ALLUSERS.DAT", fs::perms::owner_read |
                                                                  fs::perms::group_read |
                                                                  fs::perms::others_read);
                    },
                    {answer(old_asked, "DONOR\r"), answer(new_asked, "PATRON\r ")},
                    {22, "ECode error: 261, Element: 0"},
                    2,
                    [](const fs::path& bbs, int) {
                        return "relevel: " + shown_path(bbs / "ALLUSERS.DAT") +
                               ": read-only or permission denied (ECode 261); nothing changed";
                    },
                    {host_part("ALLUSERS.DAT: read-only or "), " (ECode 261); nothing changed"},
                    true},
            // Row 24 held the DOS version line: none of it is left beside the line.
            EndCase{"CtrlC", nullptr, {answer(old_asked, "\x03")}, {10, old_prompt}, 130,
                    [](const fs::path&, int) {
                        return std::string("relevel: ended by Ctrl-C; nothing changed");
                    },
                    {}},
            // Two host paths in one line: too long with both at their shortest.
            EndCase{"TwoUserFiles",
                    [](const fs::path& bbs) {
                        fs::create_directories(bbs / "WC30");
                        fs::copy_file(bbs / "ALLUSERS.DAT", bbs / "WC30" / "ALLUSERS.DAT");
                    },
                    {{22, "ALLUSERS.DAT is found in more than one place -- set RELEVEL_DRIVE_C.",
                      -1, " "}},
                    {22, "ALLUSERS.DAT is found in more than one place"},
                    1,
                    [](const fs::path& bbs, int) {
                        return "relevel: C:\\WC30\\ALLUSERS.DAT could be any of " +
                               shown_path(bbs / "ALLUSERS.DAT") + ", " +
                               shown_path(bbs / "WC30" / "ALLUSERS.DAT") +
                               "; nothing changed -- set RELEVEL_DRIVE_C to the folder of drive "
                               "C: to say which";
                    },
                    {"relevel: ALLUSERS.DAT matches 2 files; nothing changed -- set "
                     "RELEVEL_DRIVE_C"}}),
        ::testing::Values(TerminalRows{25, 80}, TerminalRows{30, 120})),
    [](const auto& info) {
        const TerminalRows size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.second) +
               "x" + std::to_string(size.first);
    });

// A BBS folder that can be searched but not listed (mode 711 for others; here for its
// owner too): the files are found by their exact names, and the user file converts.
TEST_F(RelevelTerminal, SearchOnlyBbsFolderFindsItsFilesByTheirNames) {
    fs::path bbs = make_sample({"--users", "40"});
    Bytes expected = fakes::read_file(bbs / "ALLUSERS.DAT");
    int matched = expected_conversion(expected, "DONOR", "PATRON");
    fs::permissions(bbs / "ALLUSERS.DAT", fs::perms::all & ~fs::perms::owner_exec &
                                              ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(bbs, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    RunOptions o;
    o.drop_root = true;  // root would list it anyway
    auto t = start(bbs, o);
    ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
    expect_exit(*t, 0, 30s);
    fs::permissions(bbs, fs::perms::owner_all);
    EXPECT_THAT(t->row_text(18), HasSubstr(" " + std::to_string(matched) + " user records modified."));
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), expected);
}

// Another program holding a lock on the user file, of either kind Linux programs take:
// the ECode report, and nothing written.
class RelevelLocked : public RelevelTerminal, public ::testing::WithParamInterface<bool> {};

TEST_P(RelevelLocked, ByAnotherProgramGivesECode288) {
    const bool posix_lock = GetParam();
    fs::path bbs = make_sample({"--users", "30"});
    auto before = snapshot(tmp.path());
    int other = ::open((bbs / "ALLUSERS.DAT").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(posix_lock ? ::lockf(other, F_LOCK, 0) : ::flock(other, LOCK_EX), 0);
    auto t = start(bbs);
    ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
    expect_exit(*t, 2);
    ::close(other);
    const std::string report = "ECode error: 288, Element: 0";
    EXPECT_EQ(t->row_text(22, centre_column(report), centre_column(report) + 27), report)
        << t->dump();
    EXPECT_EQ(snapshot(tmp.path()), before);
    EXPECT_THAT(stderr_text(), HasSubstr(": locked by another program (ECode 288)"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RelevelLocked, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Lockf" : "Flock"); });

// Under Wine: another Windows program holding the user file keeps relevel out, through the
// share mode of its open or a byte-range lock, and nothing is written. How it holds the
// file is hold_open's option.
struct HoldCase {
    const char* name;
    std::string option;
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class RelevelHeld : public RelevelTerminal, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(RelevelHeld, ByAWindowsProgramGivesECode288) {
    if (!under_wine()) GTEST_SKIP() << "Windows share modes and locks: run under Wine by the Windows stage";
    fs::path bbs = make_sample({"--users", "30"});
    auto before = snapshot(tmp.path());
    const fs::path said = logs.path() / "held";
    std::vector<std::string> env;
    for (const auto& [name, value] : wine_environment()) env.push_back(name + "=" + value);
    const std::string holder_exe = (wine_build() / "hold_open.exe").string();
    const std::string user_file = shown_path(bbs / "ALLUSERS.DAT");
    const std::string option = GetParam().option;
    const pid_t holder = fork();
    if (holder == 0) {
        int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = ::open("/dev/null", O_RDONLY);
        // Nothing of the test runner's own output reaches the holder, so a holder left
        // behind can never keep the runner waiting for the end of that output.
        if (out < 0 || in < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || dup2(in, 0) < 0)
            _exit(126);
        for (std::string& setting : env) putenv(setting.data());
        if (option.empty()) {
            execl(wine_program.c_str(), wine_program.c_str(), holder_exe.c_str(),
                  user_file.c_str(), static_cast<char*>(nullptr));
        } else {
            execl(wine_program.c_str(), wine_program.c_str(), holder_exe.c_str(), option.c_str(),
                  user_file.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    ASSERT_GT(holder, 0);
    // The holder ends with the test, however the test ends.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } reaper{holder};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (read_text(said).find("held") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && waitpid(holder, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(20ms);
    }
    const bool held = read_text(said).find("held") != std::string::npos;
    if (held) {
        auto t = start(bbs);
        ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
        expect_exit(*t, 2);
        const std::string report = "ECode error: 288, Element: 0";
        EXPECT_EQ(t->row_text(22, centre_column(report), centre_column(report) + 27), report)
            << t->dump();
    }
    ASSERT_TRUE(held) << "hold_open.exe never held the file";
    EXPECT_EQ(snapshot(tmp.path()), before);
    EXPECT_THAT(stderr_text(), HasSubstr(": locked by another program (ECode 288)"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RelevelHeld,
    ::testing::Values(HoldCase{"OpenForWriting", ""},
                      // A reader that shares reading only keeps every writer out.
                      HoldCase{"OpenForReadingWithoutSharingWrites", "--read"},
                      // A reader that shares both but locks the bytes it uses.
                      HoldCase{"WithARecordLock", "--lock"}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers typed at a terminal with the screen going to a file would be typed blind: the
// POSIX build refuses before anything is read, as the Windows build does.
TEST_F(RelevelTerminal, TypedAnswersWithTheScreenInAFileAreRefusedBeforeAnythingIsRead) {
    if (under_wine()) GTEST_SKIP() << "the Windows build's own refusal: RelevelWindows";
    fs::path bbs = make_sample({"--users", "5"});
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.stdout_path = logs.path() / "stdout";
    auto t = start(bbs, o);
    auto status = t->wait_exit();
    ASSERT_TRUE(status.has_value()) << t->dump();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(read_text(logs.path() / "stdout"), "");
    EXPECT_THAT(stderr_text(), ::testing::StartsWith("relevel: standard output is not a terminal"));
    std::istringstream lines(stderr_text());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(snapshot(tmp.path()), before);
}

// What relevel.exe does with the console it is started on, under Wine. The Linux build
// draws on any output and ends when the run ends.
class RelevelWindows : public RelevelTerminal {
protected:
    void SetUp() override {
        if (!under_wine()) GTEST_SKIP() << "Windows consoles: run under Wine by the Windows stage";
    }
};

// Standard output that is not a console (relevel > log.txt, relevel | more, a terminal
// without a Windows console) is refused before anything is read or drawn, with a line
// that says so and status 1; so is a run with no console at all.
TEST_F(RelevelWindows, OutputThatIsNotAConsoleIsRefusedBeforeAnythingIsRead) {
    fs::path bbs = make_sample({"--users", "5"});
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.stdout_path = logs.path() / "stdout";
    auto t = start(bbs, o);
    auto status = t->wait_exit();
    ASSERT_TRUE(status.has_value()) << t->dump();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(t->dump().find("╔"), std::string::npos) << t->dump();
    EXPECT_EQ(read_text(logs.path() / "stdout"), "");
    const std::string refusal = "relevel: standard output is not a console window";
    EXPECT_THAT(stderr_text(), ::testing::StartsWith(refusal));

    ToolResult piped = run_program(relevel_binary, {}, bbs);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_THAT(piped.err, ::testing::StartsWith(refusal));
    std::istringstream lines(piped.err);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(snapshot(tmp.path()), before);
}

// A window smaller than 80x25 is refused before anything is read, with how to make it
// larger, in lines of at most 79 columns.
TEST_F(RelevelWindows, ASmallWindowIsRefusedWithHowToMakeItLarger) {
    fs::path bbs = make_sample({"--users", "5"});
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.rows = 24;
    auto t = start(bbs, o);
    expect_exit(*t, 1);
    EXPECT_THAT(stderr_text(),
                ::testing::StartsWith("relevel: the console window is 80x24; it needs at least "
                                      "80x25.\nMake the window larger"));
    std::istringstream lines(stderr_text());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(snapshot(tmp.path()), before);
}

// Alone on its console, as when Explorer starts it (and as `wine relevel.exe` runs), it
// keeps the window open after the run until a key, with the prompt on the first row below
// the final screen and the line after the run, over neither. A window of 25 rows has no
// such row: it moves down a row while the prompt waits, and back after the key. Then the
// run ends with its status and the screen as the run left it, the line beside it.
struct ClosePromptCase {
    int rows, columns;
    int line_row;    // where the line after the run stands
    int prompt_row;  // where the prompt shows on the terminal while it waits
    int shift;       // the rows the window moved down meanwhile
};
void PrintTo(const ClosePromptCase& c, std::ostream* os) { *os << c.columns << "x" << c.rows; }

class RelevelClosePrompt : public RelevelWindows,
                           public ::testing::WithParamInterface<ClosePromptCase> {};

TEST_P(RelevelClosePrompt, KeepsTheWindowUntilAKeyBelowTheScreenAndTheLine) {
    const ClosePromptCase& c = GetParam();
    fs::path bbs = make_sample({"--users", "3"});
    capture_stderr = false;
    RunOptions o;
    o.rows = c.rows;
    o.columns = c.columns;
    auto t = start(bbs, o);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    t->type("\r");
    const std::string refusal = "No level specified -- nothing done.";
    ASSERT_TRUE(t->wait_for_text(12, refusal)) << t->dump();
    t->type(" ");
    ASSERT_TRUE(t->wait_for_text(c.prompt_row, close_prompt, 1)) << t->dump();
    EXPECT_FALSE(t->exited()) << "it waits for the key";
    const std::string line = "relevel: nothing changed: " + refusal;
    EXPECT_EQ(t->row_text(c.line_row - c.shift, 1, static_cast<int>(line.size())), line)
        << t->dump();
    EXPECT_EQ(t->row_text(25 - c.shift, 1, 1), "╚") << t->dump();
    if (c.shift == 0) {
        EXPECT_EQ(t->row_text(1, 1, 1), "╔") << t->dump();
    }
    t->type("x");
    expect_exit(*t, 1);
    EXPECT_EQ(t->dump().find(close_prompt), std::string::npos) << t->dump();
    EXPECT_EQ(t->row_text(1, 1, 79), "╔" + repeat("═", 77) + "╗") << t->dump();
    EXPECT_EQ(t->row_text(12, centre_column(refusal), centre_column(refusal) + 34), refusal);
    EXPECT_EQ(t->row_text(25, 1, 79), "╚" + repeat("═", 77) + "╝") << t->dump();
    EXPECT_EQ(t->row_text(c.line_row, 1, static_cast<int>(line.size())), line) << t->dump();
    EXPECT_EQ(t->cursor_row(), c.line_row + 1);
    EXPECT_EQ(t->cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, RelevelClosePrompt,
                         ::testing::Values(ClosePromptCase{25, 80, 24, 25, 1},
                                           ClosePromptCase{26, 80, 24, 26, 0},
                                           ClosePromptCase{30, 120, 26, 27, 0}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

// Started from a command interpreter that shares its console (cmd /c), it ends with the
// run: the window is the interpreter's, and stays.
TEST_F(RelevelWindows, SharingItsConsoleItEndsWithTheRun) {
    fs::path bbs = make_sample({"--users", "3"});
    RunOptions o;
    o.cwd = bbs;
    o.stderr_path = logs.path() / "stderr";
    o.args = {"cmd", "/c", shown_path(wine_build() / "relevel.exe")};
    o.env.merge(wine_environment());
    o.retry_silent_end = true;
    PtyTerminal t(wine_program, o);
    ASSERT_TRUE(t.wait_for_text(10, old_prompt, 20)) << t.dump();
    t.type("\r");
    ASSERT_TRUE(t.wait_for_text(12, "No level specified -- nothing done.")) << t.dump();
    t.type(" ");
    auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running:\n" << t.dump();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(t.dump().find(close_prompt), std::string::npos) << t.dump();
}

TEST_F(RelevelTerminal, NoColorGivesTheMonochromeScreenWithoutColourCodes) {
    fs::path bbs = make_sample({"--users", "5"});
    RunOptions o;
    o.env["NO_COLOR"] = "1";
    auto t = start(bbs, o);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ScreenCell c = t->cell(row, col);
            ASSERT_EQ(c.foreground, -1) << row << "," << col;
            ASSERT_EQ(c.background, -1) << row << "," << col;
        }
    EXPECT_EQ(t->row_text(1, 1, 1), "╔");
    EXPECT_FALSE(t->cell(1, 1).bold) << "7 on 0 is normal";
    EXPECT_TRUE(t->cell(6, 40).bold) << "the BBS name in 15 on 0 is bright";
    EXPECT_TRUE(t->cell(10, 20).bold);
    t->type("\r");
    ASSERT_TRUE(t->wait_for_text(12, "No level specified -- nothing done.")) << t->dump();
    t->type(" ");
    expect_exit(*t, 1);
}

class RelevelSmallTerminal : public RelevelTerminal,
                             public ::testing::WithParamInterface<std::pair<int, int>> {};

using SizeRequests = std::vector<std::pair<int, int>>;  // rows, columns

// A terminal that does not take the window-size control is asked once, then refused.
TEST_P(RelevelSmallTerminal, RefusesBeforeDrawingWhenItDoesNotGrow) {
    fs::path bbs = make_sample({"--users", "5"});
    RunOptions o;
    o.rows = GetParam().first;
    o.columns = GetParam().second;
    capture_stderr = false;  // the refusal is a line on standard error
    auto t = start(bbs, o);
    expect_exit(*t, 1);
    EXPECT_EQ(t->dump().find("╔"), std::string::npos) << t->dump();
    EXPECT_NE(t->row_text(1, 1, o.columns), std::string(o.columns, ' ')) << "a message";
    EXPECT_EQ(t->size_requests(), (SizeRequests{{25, 80}}));
}

// One that does is drawn on at 80x25 and gets its own size back at the end.
TEST_P(RelevelSmallTerminal, RunsInATerminalThatGrowsAndGivesItsSizeBack) {
    fs::path bbs = make_sample({"--users", "5"});
    RunOptions o;
    o.rows = GetParam().first;
    o.columns = GetParam().second;
    o.grants_resize = true;
    auto t = start(bbs, o);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    EXPECT_EQ(t->row_text(25, 1, 1), "╚") << t->dump();
    t->type("\r");
    ASSERT_TRUE(t->wait_for_text(12, "No level specified -- nothing done.")) << t->dump();
    t->type(" ");
    expect_exit(*t, 1);
    EXPECT_EQ(t->size_requests(), (SizeRequests{{25, 80}, {o.rows, o.columns}}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RelevelSmallTerminal,
                         ::testing::Values(std::pair{24, 80}, std::pair{25, 79}));

// tmux (TMUX set) and screen (STY set) take no window-size control: the refusal names
// their own command, and the status is still 1.
TEST_F(RelevelTerminal, TheRefusalInTmuxOrScreenNamesItsResizeCommand) {
    fs::path bbs = make_sample({"--users", "5"});
    for (const auto& [name, command] :
         std::vector<std::pair<std::string, std::string>>{
             {"TMUX", "`tmux resize-window -y 25`"}, {"STY", "`screen -X height 25`"}}) {
        SCOPED_TRACE(name);
        RunOptions o;
        o.rows = 24;
        o.env[name] = "set";
        auto t = start(bbs, o);
        expect_exit(*t, 1);
        EXPECT_THAT(stderr_text(), ::testing::StartsWith(
                                       "relevel: the terminal is 80x24; it needs at least 80x25.\n"));
        EXPECT_THAT(stderr_text(), HasSubstr(command));
    }
}

// Ctrl-C typed at a prompt, and while a refusal waits: the run ends by the signal, the
// terminal is restored and no file is written.
class RelevelInterrupt : public RelevelTerminal,
                         public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RelevelInterrupt, CtrlCRestoresTheTerminalAndWritesNothing) {
    fs::path bbs = make_sample({"--users", "40"});
    auto before = snapshot(tmp.path());
    auto t = start(bbs);
    ASSERT_NO_FATAL_FAILURE(play(*t, GetParam().steps));
    expect_exit(*t, 130);
    EXPECT_EQ(snapshot(tmp.path()), before);
    // Every host names the key.
    EXPECT_EQ(stderr_text(), "relevel: ended by Ctrl-C; nothing changed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RelevelInterrupt,
    ::testing::Values(
        ScriptCase{"AtOldPrompt", {answer(old_asked, "\x03")}},
        ScriptCase{"AtNewPrompt", {answer(old_asked, "DONOR\r"), answer(new_asked, "PAT\x03")}},
        ScriptCase{"DuringRefusalWait",
                      {answer(old_asked, "OLD GOLD\r"),
                       {12, "OLD GOLD << CANNOT CONTAIN SPACES -- try again.", -1, "\x03"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelevelTerminal, ControlBytesInAUserNameAreShownAsGlyphs) {
    fs::path bbs = tmp.path() / "C" / "WC30";
    const std::string hostile = "EVIL\x1b[2J\x07\x9b\x1b]0;PWNED\x07";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.bbs_name = "GLYPH BBS", .user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}, {"PATRON", {}}}},
                      .allusers = {.record_length = 512,
                                   .users = {{.name = "PLAIN USER", .level = "NEWUSER"},
                                             {.name = hostile, .level = "DONOR"}}}});
    auto t = start(bbs);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    t->type("DONOR\r");
    ASSERT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
    t->type("PATRON\r");
    t->type(" ");
    expect_exit(*t, 0);
    EXPECT_EQ(t->row_text(12, 34, 53), "EVIL←[2J•¢←]0;PWNED•") << t->dump();
    EXPECT_EQ(t->row_text(12, 54, 63), std::string(10, ' '));
    const std::string summary = " 1 user record modified.";
    EXPECT_EQ(t->row_text(18, centre_column(summary), centre_column(summary) + 23), summary);
    EXPECT_EQ(t->row_text(24, 28, 53), "DOS Version 5.00 detected.") << "screen not cleared";
    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(t->row_text(row, 1, 1), row == 5 ? "╠" : "║") << row;
        EXPECT_EQ(t->row_text(row, 79, 79), row == 5 ? "╣" : "║") << row;
    }
}

// A BBS on a mounted DOS drive: MAKEWILD.DAT names C:\WC30\ (or \WC30\) and the files came
// over in lower case. The drive root is found from the current directory, or
// RELEVEL_DRIVE_C, given as a sysop writes it.
enum class DriveSetting {
    none,
    absolute,
    relative,     // from the BBS main directory, with ..
    other_case,   // the Windows path in other letters, which Windows takes as the same
};
struct DriveCase {
    const char* name;
    bool split;            // main directory apart from the drive holding the user file
    DriveSetting setting;  // RELEVEL_DRIVE_C
    const char* user_dir;  // as MAKEWILD.DAT names it
    bool backup_inside;    // an old copy in WC30\WC30: a rival of the guessed root
    int status;
    const char* user_folder = "wc30";  // where the user file lies on the drive
};
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class RelevelDrive : public RelevelTerminal, public ::testing::WithParamInterface<DriveCase> {};

// Every ASCII letter of text in the other case.
std::string other_case(std::string text) {
    for (char& ch : text) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) ch = static_cast<char>(ch ^ 0x20);
    }
    return text;
}

TEST_P(RelevelDrive, FindsTheUserFileOnTheDrive) {
    const DriveCase& c = GetParam();
    if (c.setting == DriveSetting::other_case && !under_wine())
        GTEST_SKIP() << "POSIX paths are case-sensitive";
    fs::path drive = tmp.path() / "dosc";
    fs::path wc30 = drive / "wc30";
    ToolResult r = run_tool(sample_bbs_binary,
                            {"--users", "60", "--lower-case", "--user-dir", "C:\\WC30\\", wc30.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(wc30 / "allusers.dat"));
    // The user file moved to where c.user_dir leads, which MAKEWILD.DAT then names.
    const fs::path users = drive / c.user_folder / "allusers.dat";
    if (users != wc30 / "allusers.dat") {
        fs::create_directories(users.parent_path());
        fs::rename(wc30 / "allusers.dat", users);
    }
    Bytes makewild = fakes::read_file(wc30 / "makewild.dat");
    fakes::put_counted(makewild, makewild_layout::user_dir_offset, makewild_layout::user_dir_width,
                       c.user_dir);
    fakes::write_file(wc30, "makewild.dat", makewild);
    if (c.backup_inside) {
        fs::create_directories(wc30 / "wc30");
        fs::copy_file(wc30 / "allusers.dat", wc30 / "wc30" / "allusers.dat");
    }
    fs::path main_dir = wc30;
    if (c.split) {
        main_dir = tmp.path() / "bbs";
        fs::create_directories(main_dir);
        for (const char* f : {"makewild.dat", "seclevel.dat"}) fs::rename(wc30 / f, main_dir / f);
    }
    Bytes expected = fakes::read_file(users);
    int matched = expected_conversion(expected, "DONOR", "PATRON");
    RunOptions o;
    switch (c.setting) {
        case DriveSetting::none: break;
        case DriveSetting::absolute: o.env["RELEVEL_DRIVE_C"] = drive.string(); break;
        case DriveSetting::relative:
            o.env["RELEVEL_DRIVE_C"] = fs::relative(drive, main_dir).string();
            break;
        case DriveSetting::other_case: o.env["RELEVEL_DRIVE_C"] = other_case(shown_path(drive)); break;
    }
    auto t = start(main_dir, o);
    if (c.status == 0) {
        ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
        t->type("DONOR\r");
        ASSERT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
        t->type("PATRON\r");
        t->type(" ");
        expect_exit(*t, 0, 30s);
        EXPECT_THAT(t->row_text(18), HasSubstr(" " + std::to_string(matched) + " user records modified."));
        EXPECT_EQ(fakes::read_file(users), expected);
    } else {
        ASSERT_TRUE(t->wait_for_text(22, "ALLUSERS.DAT not found. Check MAKEWILD.DAT file info."))
            << t->dump();
        t->type(" ");
        expect_exit(*t, c.status);
    }
}

// The README's way to practise: a copy of the drive folder (here the sample BBS) on the
// same disk as the live BBS, which the disk's own root holds as WC30. From the copy,
// C:\WC30\ could mean either user file, so nothing is changed until RELEVEL_DRIVE_C
// names the copy's drive folder; then the copy is converted and the live file is not.
TEST_F(RelevelTerminal, PractisingOnACopyBesideTheLiveBbsTakesTheDriveSetting) {
    const fs::path disk = tmp.path() / "disk";  // stands for the machine's own drive C:
    const fs::path live = disk / "WC30";
    ToolResult r = run_tool(sample_bbs_binary, {"--users", "30", live.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path copy = disk / "Try" / "C" / "WC30";
    r = run_tool(sample_bbs_binary, {"--users", "30", "--seed", "2", copy.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes live_before = fakes::read_file(live / "ALLUSERS.DAT");
    Bytes expected = fakes::read_file(copy / "ALLUSERS.DAT");
    const int matched = expected_conversion(expected, "DONOR", "PATRON");

    auto refused = start(copy);
    ASSERT_TRUE(refused->wait_for_text(
        22, "ALLUSERS.DAT is found in more than one place -- set RELEVEL_DRIVE_C."))
        << refused->dump();
    refused->type(" ");
    expect_exit(*refused, 1);

    RunOptions o;
    o.env["RELEVEL_DRIVE_C"] = (disk / "Try" / "C").string();
    auto t = start(copy, o);
    ASSERT_NO_FATAL_FAILURE(answer_donor_patron(*t));
    expect_exit(*t, 0, 30s);
    EXPECT_THAT(t->row_text(18), HasSubstr(" " + std::to_string(matched) + " user records modified."));
    EXPECT_EQ(fakes::read_file(copy / "ALLUSERS.DAT"), expected);
    EXPECT_EQ(fakes::read_file(live / "ALLUSERS.DAT"), live_before);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RelevelDrive,
    ::testing::Values(
        DriveCase{"FromTheCurrentDirectory", false, DriveSetting::none, "C:\\WC30\\", false, 0},
        DriveCase{"WithRelevelDriveC", true, DriveSetting::absolute, "C:\\WC30\\", false, 0},
        DriveCase{"WithARelativeRelevelDriveC", true, DriveSetting::relative, "C:\\WC30\\",
                  false, 0},
        // Without it the backup would be a rival of the guessed root: the setting, spelled
        // in other letters, must still make C: the drive of the current directory.
        DriveCase{"WithRelevelDriveCInOtherLetters", false, DriveSetting::other_case,
                  "\\WC30\\", true, 0},
        DriveCase{"ApartWithoutSettingIsNotFound", true, DriveSetting::none, "C:\\WC30\\",
                  false, 1},
        // A user folder of its own, inside the BBS folder or beside it.
        DriveCase{"UserFolderInsideTheBbsFolder", false, DriveSetting::none,
                  "C:\\WC30\\DATA\\", false, 0, "wc30/data"},
        DriveCase{"UserFolderBesideTheBbsFolder", false, DriveSetting::none, "C:\\WCDATA\\",
                  false, 0, "wcdata"},
        // `..` as DOS takes it: at the root it stays there.
        DriveCase{"DotDotAtTheDriveRoot", false, DriveSetting::none, "C:\\..\\WC30\\", false, 0},
        DriveCase{"DotDotWithRelevelDriveC", true, DriveSetting::absolute,
                  "C:\\..\\..\\WC30\\", false, 0},
        // DOS takes WC30. as WC30.
        DriveCase{"TrailingDotOfTheFolder", false, DriveSetting::none, "C:\\WC30.\\", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace relevel::e2e

namespace relevel::e2e {
namespace {

// A whole answer typed in one go after the old prompt shows, then the pass: what stays in
// the answer, and which records it converts.
struct TypedCase {
    const char* name;
    bool latin1;          // run in an ISO-8859-1 locale
    std::string level;    // the old level two of the three users carry (CP437)
    std::string typed;
    std::string answer;   // the old level as the program must take it (CP437)
    std::string summary;  // row 18, as the terminal shows it
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class RelevelTypedAnswer : public RelevelTerminal, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(RelevelTypedAnswer, KeepsWhatWasTypedAndConvertsThoseRecords) {
    const TypedCase& c = GetParam();
    RunOptions o;
    if (c.latin1) {
        if (latin1_locales().empty()) GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1";
        o.env = latin1_environment();
        o.latin1 = true;
    }
    fs::path bbs = tmp.path() / "C" / "WC30";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.bbs_name = "TYPED BBS", .user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}, {"PATRON", {}}}},
                      .allusers = {.record_length = 512,
                                   .users = {{.name = "ANN", .level = c.level},
                                             {.name = "BEN", .level = "NEWUSER"},
                                             {.name = "CID", .level = c.level}}}});
    Bytes expected = fakes::read_file(bbs / "ALLUSERS.DAT");
    expected_conversion(expected, c.answer, "PATRON");

    auto t = start(bbs, o);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    t->type(c.typed);
    expect_exit(*t, 0, 30s);
    EXPECT_THAT(t->row_text(18), HasSubstr(c.summary)) << t->dump();
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RelevelTypedAnswer,
    ::testing::Values(
        // The tab stays: DONOR, which the users carry, is not what was typed.
        TypedCase{"ATabStaysInTheAnswer", false, "DONOR", "do\tnor\rPATRON\r ", "DO\tNOR",
                  "NO user records matched DO○NOR"},
        // Pasted lines: each CR LF is one Enter, and the last LF cuts no wait short.
        TypedCase{"CrLfIsOneEnter", false, "DONOR", "DONOR\r\nPATRON\r\n", "DONOR",
                  " 2 user records modified."},
        TypedCase{"Latin1LocaleTypesTheCp437Letter", true, "D\x99NOR", "d\xd6nor\rPATRON\r ",
                  "D\x99NOR", " 2 user records modified."}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers piped in that are not the answers sent: a line longer than the longest taken
// (never cut into the shorter name DONOR, which the users carry), a character the locale
// cannot take (never left out, leaving DNOR, which other users carry), an escape sequence
// (never left out, leaving DONOR), a control byte (never taken as an edit). Each is refused,
// the next line is then the old level, and nothing is written.
struct PipedCase {
    const char* name;
    std::string answers;
    std::map<std::string, std::string> env;
    std::string line;  // after the run
};
void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.name; }

class RelevelPiped : public RelevelTerminal, public ::testing::WithParamInterface<PipedCase> {};

TEST_P(RelevelPiped, RefusesAnAnswerThatWasNotSentAndWritesNothing) {
    const PipedCase& c = GetParam();
    fs::path bbs = tmp.path() / "C" / "WC30";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.bbs_name = "PIPED BBS", .user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}, {"PATRON", {}}}},
                      .allusers = {.record_length = 512,
                                   .users = {{.name = "ANN", .level = "DONOR"},
                                             {.name = "BEN", .level = "DNOR"}}}});
    const fs::path answers = logs.path() / "answers";
    std::ofstream(answers, std::ios::binary) << c.answers;
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.stdin_path = answers;
    o.env = c.env;
    auto t = start(bbs, o);
    expect_exit(*t, 1, 30s);
    EXPECT_EQ(snapshot(tmp.path()), before);
    EXPECT_EQ(stderr_text(), c.line + "\n");
}

const std::string still_valid =
    "relevel: nothing changed: PATRON - still a valid level -- run MAKEWILD first";

INSTANTIATE_TEST_SUITE_P(
    Answers, RelevelPiped,
    ::testing::Values(
        PipedCase{"LongerThanTheLongestLine", "DONOR" + std::string(250, ' ') + "X\nPATRON\n",
                  {}, still_valid},
        PipedCase{"ACharacterTheLocaleCannotTake", "D\xc3\x96NOR\nPATRON\n",
                  {{"LANG", "C"}, {"LC_ALL", "C"}}, still_valid},
        PipedCase{"ACharacterCp437Lacks", "D\xe2\x82\xacNOR\nPATRON\n", {}, still_valid},
        // Bytes a terminal would send as a key that types nothing (Alt-Shift-X).
        PipedCase{"AnEscapeSequence", "DO\x1bXNOR\nPATRON\n", {}, still_valid},
        // Control bytes edit nothing in a piped line: never DONOR out of DONORX and a
        // Backspace, nor out of DONORR and a DEL.
        PipedCase{"ABackspace", "DONORX\b\nPATRON\n", {}, still_valid},
        PipedCase{"ADelete", "DONORR\x7f\nPATRON\n", {}, still_valid},
        PipedCase{"ATab", "DO\tNOR\nPATRON\n", {}, still_valid}),
    [](const auto& info) { return std::string(info.param.name); });

// In a Latin-1 locale everything relevel writes is Latin-1: the screen (the BBS name, the
// echo of a typed Ö), and the line after the run with its host path; ASCII stand-ins
// where Latin-1 has no such character (the box glyphs), and never a byte 0x80-0x9F, which
// an 8-bit terminal takes as a control (the UTF-8 of ╝ holds 0x9D, OSC). A right-to-left
// override in the path is shown as a visible escape.
TEST_F(RelevelTerminal, ALatin1LocaleGetsLatin1AndNoC1Controls) {
    if (latin1_locales().empty()) GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1";
    const fs::path bbs = tmp.path() / "Z\xc3\xbcrich\xe2\x80\xae" / "C" / "WC30";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.bbs_name = "CAF\x90 \xbc\xbd BBS", .user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}, {"PATRON", {}}}},
                      .allusers = {.record_length = 512,
                                   .users = {{.name = "ANN", .level = "D\x99NOR"},
                                             {.name = "BEN", .level = "NEWUSER"}}}});
    RunOptions o;
    o.env = latin1_environment();
    o.latin1 = true;
    auto t = start(bbs, o);
    ASSERT_TRUE(t->wait_for_text(10, old_prompt, 20)) << t->dump();
    EXPECT_EQ(t->row_text(6, 35, 45), "CAFÉ ++ BBS") << t->dump();
    t->type("d\xd6nor\r");
    ASSERT_TRUE(t->wait_for_text(10, old_prompt + "dÖnor", 20)) << t->dump();
    ASSERT_TRUE(t->wait_for_text(12, new_prompt, 20)) << t->dump();
    t->type("PATRON\r ");
    expect_exit(*t, 0, 30s);
    EXPECT_EQ(t->c1_controls(), 0u);
    const std::string line = stderr_text();
    EXPECT_EQ(line, "relevel: " + (tmp.path() / "Z\xfcrich<U+202E>" / "C" / "WC30").string() +
                        "/ALLUSERS.DAT: 1 user record modified\n");
}

// Ways a run ends by a signal while it reads, waits or writes: each ends promptly with the
// status of the signal, the terminal settings as they were, and no file written.
struct SignalCase {
    const char* name;
    bool under_sh;        // run by `sh -c`, which does not repair the terminal after it
    bool stdin_zero;      // standard input from /dev/zero: an endless line
    int row;              // wait for this text before the signal
    std::string text;
    std::string type;     // typed then (as the terminal's keys)
    int signal;
    Deadline deadline;    // for the end after the signal
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class RelevelSignalled : public RelevelTerminal, public ::testing::WithParamInterface<SignalCase> {};

// The process the program runs as: the shell's one child when run by sh -c.
pid_t program_pid(const PtyTerminal& t, bool under_sh) {
    if (!under_sh) return t.pid();
    pid_t child = 0;
    auto end = std::chrono::steady_clock::now() + default_deadline;
    while (child == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream f("/proc/" + std::to_string(t.pid()) + "/task/" + std::to_string(t.pid()) +
                        "/children");
        f >> child;
    }
    return child;
}

TEST_P(RelevelSignalled, EndsWithTheSignalsStatusAndTheTerminalAsItWas) {
    const SignalCase& c = GetParam();
    fs::path bbs = make_sample({"--users", "40"});
    auto before = snapshot(tmp.path());
    RunOptions o;
    o.cwd = bbs;
    if (c.stdin_zero) o.stdin_path = "/dev/zero";
    fs::path program = relevel_binary;
    if (c.under_sh) {
        program = "/bin/sh";
        o.args = {"-c", "ulimit -c 0; \"$0\"", relevel_binary.string()};
    }
    PtyTerminal t(program, o);
    ASSERT_TRUE(t.wait_for_text(c.row, c.text)) << t.dump();
    t.type(c.type);
    const pid_t pid = program_pid(t, c.under_sh);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.signal), 0);
    expect_exit(t, 128 + c.signal, c.deadline);
    EXPECT_EQ(snapshot(tmp.path()), before);
    if (c.under_sh) {
        // A signal the program does not take for an orderly end: the colours are reset too.
        EXPECT_THAT(t.pen_foreground(), ::testing::AnyOf(7, -1)) << t.dump();
        EXPECT_THAT(t.pen_background(), ::testing::AnyOf(0, -1)) << t.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RelevelSignalled,
    ::testing::Values(
        SignalCase{"UserSignalUnderSh", true, false, 10, old_prompt, "", SIGUSR1, 10s},
        SignalCase{"AlarmUnderSh", true, false, 10, old_prompt, "", SIGALRM, 10s},
        SignalCase{"AbortUnderSh", true, false, 10, old_prompt, "", SIGABRT, 10s},
        // An endless line on standard input is cut at the longest piped line and refused
        // as too long, again and again; the rest is read and dropped, and a signal still
        // ends the run at once.
        SignalCase{"EndlessLineOnStandardInput", false, true, 10, old_prompt, "", SIGTERM, 1s},
        // Ctrl-S stops the terminal's output: the echo of the next key cannot be written.
        SignalCase{"WhileTheTerminalIsStalled", false, false, 10, old_prompt, "\x13" "D",
                   SIGTERM, 5s}),
    [](const auto& info) { return std::string(info.param.name); });

// A BBS folder reached through a symbolic link (c/WC30 -> ../srv/bbs/wc30), started from
// the shell's path to it: DOS, the drive mounted by that path, opens c/USERS; an old copy
// beside the link's target is found going up the physical path. Rivals: nothing changes.
TEST_F(RelevelTerminal, ABbsFolderThroughALinkWalksTheShellsPathToo) {
    if (under_wine()) GTEST_SKIP() << "the shell's PWD is a POSIX host's";
    const fs::path target = tmp.path() / "srv" / "bbs" / "wc30";
    const fs::path link = tmp.path() / "c" / "WC30";
    ToolResult r = run_tool(sample_bbs_binary, {"--users", "20", "--user-dir", "C:\\USERS\\", target.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path live = tmp.path() / "c" / "USERS" / "ALLUSERS.DAT";
    const fs::path old = tmp.path() / "srv" / "bbs" / "USERS" / "ALLUSERS.DAT";
    fs::create_directories(live.parent_path());
    fs::create_directories(old.parent_path());
    fs::copy_file(target / "USERS" / "ALLUSERS.DAT", live);
    fs::rename(target / "USERS" / "ALLUSERS.DAT", old);
    fs::remove(target / "USERS");
    fs::create_directory_symlink("../srv/bbs/wc30", link);
    auto before = snapshot(tmp.path());

    RunOptions o;
    o.env["PWD"] = link.string();
    auto t = start(link, o);
    ASSERT_TRUE(t->wait_for_text(22, rivals_refusal, centre_column(rivals_refusal))) << t->dump();
    t->type(" ");
    expect_exit(*t, 1);
    EXPECT_EQ(snapshot(tmp.path()), before);
    EXPECT_THAT(stderr_text(), HasSubstr(shown_path(live)));
    EXPECT_THAT(stderr_text(), HasSubstr(shown_path(old)));
}

}  // namespace
}  // namespace relevel::e2e
