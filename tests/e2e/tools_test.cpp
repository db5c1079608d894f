// The companion tools run as a user runs them: sample-bbs writing a BBS, wclevels
// counting its levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bbs_support.h"
#include "pty_terminal.h"
#include "wcdata/layouts.h"

namespace relevel::e2e {
namespace {

using ::testing::HasSubstr;
namespace al = allusers_layout;

struct UserFileFacts {
    std::size_t record_length = 0;
    std::size_t records = 0;
    std::map<std::string, int> active_by_level;
};

// Reads a user file straight from its bytes, independently of the program's readers.
UserFileFacts facts(const Bytes& f) {
    UserFileFacts out;
    out.record_length = f[al::record_length_offset] | f[al::record_length_offset + 1] << 8;
    for (std::size_t base = out.record_length; base + out.record_length <= f.size();
         base += out.record_length) {
        ++out.records;
        if (f[base] | f[base + 1] | f[base + 2] | f[base + 3]) continue;
        std::size_t len = f[base + al::level_offset];
        out.active_by_level[std::string(
            reinterpret_cast<const char*>(&f[base + al::level_offset + 1]), len)]++;
    }
    return out;
}

std::vector<std::string> level_names(const Bytes& seclevel) {
    std::vector<std::string> out;
    for (std::size_t base = 0; base + seclevel_layout::record_length <= seclevel.size();
         base += seclevel_layout::record_length)
        out.emplace_back(reinterpret_cast<const char*>(&seclevel[base + 1]), seclevel[base]);
    return out;
}

class SampleBbs : public ::testing::Test {
protected:
    ToolResult make(const fs::path& dir, std::vector<std::string> args = {}) {
        args.push_back(dir.string());
        return run_program(sample_bbs_binary, args);
    }
    TempDir tmp;
};

TEST_F(SampleBbs, WritesARenamedLevelThatUsersStillCarry) {
    fs::path dir = tmp.path() / "C" / "WC30";
    ToolResult r = make(dir, {"--users", "120", "--record-length", "135", "--old", "GOLD",
                              "--new", "SILVER"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes users = fakes::read_file(dir / "ALLUSERS.DAT");
    EXPECT_EQ(users.size(), 121u * 135u);
    UserFileFacts f = facts(users);
    EXPECT_EQ(f.record_length, 135u);
    EXPECT_EQ(f.records, 120u);
    EXPECT_GT(f.active_by_level["GOLD"], 0) << "users still carry the old name";
    EXPECT_LT(f.active_by_level.size(), 120u);

    auto levels = level_names(fakes::read_file(dir / "SECLEVEL.DAT"));
    EXPECT_THAT(levels, ::testing::Contains("SILVER"));
    EXPECT_THAT(levels, ::testing::Not(::testing::Contains("GOLD")));

    Bytes makewild = fakes::read_file(dir / "MAKEWILD.DAT");
    ASSERT_GE(makewild.size(), makewild_layout::block_length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&makewild[makewild_layout::user_dir_offset]), 9),
              std::string("\x08") + "C:\\WC30\\");
}

TEST_F(SampleBbs, IsDeterministicForASeed) {
    ASSERT_EQ(make(tmp.path() / "a", {"--seed", "5", "--user-dir", "DATA\\"}).status, 0);
    ASSERT_EQ(make(tmp.path() / "b", {"--seed", "5", "--user-dir", "DATA\\"}).status, 0);
    ASSERT_EQ(make(tmp.path() / "c", {"--seed", "6", "--user-dir", "DATA\\"}).status, 0);
    auto users = [&](const char* d) { return fakes::read_file(tmp.path() / d / "DATA" / "ALLUSERS.DAT"); };
    EXPECT_EQ(users("a"), users("b"));
    EXPECT_NE(users("a"), users("c"));
}

// Where the user file lands: below the drive root that DIR's tail makes of the DOS
// directory, matched in any letter case and keeping DIR's own spelling.
TEST_F(SampleBbs, PutsTheUserFileWhereTheDosDirectoryLeads) {
    struct Case {
        const char* dir;  // below the temporary directory
        const char* user_dir;
        const char* user_file_dir;
    };
    for (const Case& c : {Case{"C/WC30", "C:\\WC30\\", "C/WC30"},
                          Case{"c/wc30", "C:\\WC30\\", "c/wc30"},
                          Case{"Bbs/Wc30", "\\WC30\\DATA\\", "Bbs/Wc30/DATA"},
                          Case{"main", "C:\\WC30\\", "main/WC30"},
                          Case{"main", "USERS\\", "main/USERS"},
                          // As relevel takes the name: `..` by the text, clamped at the
                          // root, a trailing dot, a drive without a root.
                          Case{"C/WC30", "C:\\..\\WC30\\", "C/WC30"},
                          Case{"main", "C:\\WC30\\..\\DATA\\", "main/DATA"},
                          Case{"C/WC30", "C:\\WC30.\\", "C/WC30"},
                          Case{"C/WC30", "C:WC30\\", "C/WC30/WC30"},
                          // The folder DOS opens: a name cut to 8.3, its spaces dropped.
                          Case{"main", "C:\\WILDCAT30\\", "main/WILDCAT3"},
                          Case{"main", "C:\\WC30.DATA\\", "main/WC30.DAT"},
                          Case{"main", "C:\\WC 30\\", "main/WC30"},
                          Case{"C/WILDCAT3", "C:\\WILDCAT30\\", "C/WILDCAT3"}}) {
        fs::path dir = tmp.path() / c.dir;
        ToolResult r = make(dir, {"--users", "3", "--user-dir", c.user_dir});
        ASSERT_EQ(r.status, 0) << c.dir << " " << r.err;
        std::vector<std::string> files;
        for (const auto& [path, bytes] : snapshot(tmp.path()))
            files.push_back(fs::relative(path, tmp.path()).string());
        EXPECT_THAT(files, ::testing::UnorderedElementsAre(
                               std::string(c.dir) + "/MAKEWILD.DAT",
                               std::string(c.dir) + "/SECLEVEL.DAT",
                               std::string(c.user_file_dir) + "/ALLUSERS.DAT"))
            << c.dir << " " << c.user_dir;
        fs::remove_all(tmp.path() / fs::path(c.dir).begin()->string());
    }
}

// A folder named outside ASCII, and outside Windows' ANSI code page, reaches sample-bbs as
// it was given.
TEST_F(SampleBbs, WritesIntoAFolderNamedOutsideAscii) {
    fs::path dir = tmp.path() / "Bj\u00f8rk-\u0414\u043e\u043c" / "C" / "WC30";
    ToolResult r = make(dir, {"--users", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "ALLUSERS.DAT"));
    EXPECT_EQ(snapshot(tmp.path()).size(), 3u) << "no other folder";
}

// Any of the three files already there, in any letter case, keeps the BBS as it is.
class SampleBbsRefuses : public SampleBbs, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleBbsRefuses, AnExistingBbs) {
    fs::path dir = tmp.path() / "C" / "WC30";
    fakes::write_file(dir, GetParam(), {'k', 'e', 'e', 'p'});
    ToolResult r = make(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("not overwriting"));
    auto files = snapshot(dir);
    ASSERT_EQ(files.size(), 1u) << "nothing else written";
    EXPECT_EQ(files[0].second, (Bytes{'k', 'e', 'e', 'p'}));
}

INSTANTIATE_TEST_SUITE_P(Files, SampleBbsRefuses,
                         ::testing::Values("MAKEWILD.DAT", "SECLEVEL.DAT", "ALLUSERS.DAT",
                                           "allusers.dat"));

// sample-bbs names host paths in the locale's character set too, and never passes on
// control bytes from them.
TEST_F(SampleBbs, NamesPathsInTheLocalesCharacterSet) {
    if (latin1_locales().empty()) GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1";
    const fs::path dir = tmp.path() / "Z\xc3\xbcrich\xe2\x80\xae\x1b]0;x\x07" / "WC30";
    ASSERT_EQ(make(dir).status, 0);
    ToolResult again = run_tool(sample_bbs_binary, {dir.string()}, {}, {},
                                {"LOCPATH=" + latin1_locales().string(), "LC_ALL=en_US.ISO-8859-1"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err.find('\x1b'), std::string::npos) << again.err;
    for (char c : again.err) EXPECT_FALSE(static_cast<uint8_t>(c) >= 0x80 && static_cast<uint8_t>(c) <= 0x9F);
    EXPECT_THAT(again.err, HasSubstr("Z\xfcrich<U+202E>?]0;x?/WC30/MAKEWILD.DAT exists;"));
}

TEST_F(SampleBbs, RefusesBadOptions) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--record-length", "134"}, {"--old", "donor"},
          {"--new", "TWO WORDS"}, {"--old", "PATRON", "--new", "PATRON"}, {"--users"},
          {"--frobnicate"}, {"--user-dir", "C:\\WC30"}, {"--user-dir", "C:\\WC.3.0\\"},
          {"--users=many"}, {"--lower-case=yes"}, {"--old="}, {"--users", " 5"},
          {"--users", "5 "}, {"--users", "+5"}, {"--user", "5"},
          {"--bbs-name", "CAF\u00c9 \u20ac"}, {"--bbs-name", "BAD\x01NAME"}}) {
        ToolResult r = make(tmp.path() / "x", args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_FALSE(fs::exists(tmp.path() / "x")) << args[0];
    }
}

// A switch where an option was meant (/h, /?) is not taken for a folder at the root.
TEST_F(SampleBbs, RefusesAFolderThatLooksLikeASwitch) {
    for (const char* arg : {"/h", "/x"}) {
        ToolResult r = run_program(sample_bbs_binary, {arg}, tmp.path());
        EXPECT_EQ(r.status, 2) << arg;
        EXPECT_THAT(r.err, HasSubstr(std::string("'") + arg + "' looks like an option")) << arg;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(arg)) << arg;
    }
}

// The BBS name in code page 437, as the BBS stores it; and one line saying what was
// written where.
TEST_F(SampleBbs, StoresTheBbsNameInCodePage437AndSaysWhatItWrote) {
    const fs::path dir = tmp.path() / "C" / "WC30";
    ToolResult r = make(dir, {"--users", "7", "--bbs-name", "M\u00d6NCHEN B\u00c5RD"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes makewild = fakes::read_file(dir / "MAKEWILD.DAT");
    const char* name = reinterpret_cast<const char*>(&makewild[makewild_layout::bbs_name_offset]);
    EXPECT_EQ(std::string(name, 13), "\x0cM\x99NCHEN B\x8fRD");
    // The folder as it was given.
    const std::string file = (dir / "ALLUSERS.DAT").string();
    EXPECT_EQ(r.out, "sample-bbs: wrote a sample BBS in " + dir.string() + " (7 users in " +
                         (under_wine() ? dir.string() + "\\ALLUSERS.DAT" : file) + ")\n");
}

// As getopt_long takes them: `--name=value` as `--name value`, options after DIR, and `--`
// ending the options, so that a DIR may begin with a dash.
TEST_F(SampleBbs, TakesOptionsAsGetoptLongDoes) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--users=5", "--old=OLD", "DIR"},
          {"DIR", "--users", "5", "--old", "OLD"}, {"--users", "5", "--old=OLD", "--", "DIR"}}) {
        TempDir dir;
        std::vector<std::string> given = args;
        const fs::path bbs = dir.path() / "C" / "WC30";
        std::replace(given.begin(), given.end(), std::string("DIR"), bbs.string());
        ToolResult r = run_program(sample_bbs_binary, given);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT").size(), 6u * 1024u) << args[0];
    }
    TempDir dir;
    ToolResult r = run_program(sample_bbs_binary, {"--users=2", "--user-dir=DATA\\", "--", "-bbs"},
                               dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "-bbs" / "DATA" / "ALLUSERS.DAT"));
}

class Wclevels : public ::testing::Test {
protected:
    fs::path bbs() const { return tmp.path() / "C" / "WC30"; }
    // In a UTF-8 locale unless told otherwise, whatever locale the tests run in.
    ToolResult census(std::vector<std::string> env = {"LC_ALL=C.UTF-8"}) {
        return run_program(wclevels_binary, {}, bbs(), {}, std::move(env));
    }
    void write(const fakes::BbsSpec& spec) { fakes::write_bbs(bbs(), bbs(), spec); }
    TempDir tmp;
};

// The table line of a level: name padded to 10, two spaces, the count right-aligned in 12.
std::string table_line(const std::string& level, int count) {
    std::string n = std::to_string(count);
    return level + std::string(10 - level.size(), ' ') + "  " + std::string(12 - n.size(), ' ') + n;
}

TEST_F(Wclevels, CountsActiveUsersOfASampleBbsAndWritesNothing) {
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "200", "--seed", "3", bbs().string()}).status, 0);
    auto before = snapshot(tmp.path());
    UserFileFacts f = facts(fakes::read_file(bbs() / "ALLUSERS.DAT"));

    ToolResult r = census();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("BBS name:   THE SAMPLE BOARD\n"));
    EXPECT_THAT(r.out, HasSubstr("User file:  " + shown_path(bbs() / "ALLUSERS.DAT") + "\n"));
    for (const char* level : {"NEWUSER", "REGULAR", "PATRON", "COSYSOP", "SYSOP"})
        EXPECT_THAT(r.out, HasSubstr(table_line(level, f.active_by_level[level]) + "\n")) << level;
    EXPECT_THAT(r.out, HasSubstr(table_line("DONOR", f.active_by_level["DONOR"]) +
                                 "  not in SECLEVEL.DAT: needs a rename\n"));
    EXPECT_EQ(snapshot(tmp.path()), before);
}

TEST_F(Wclevels, OddFieldsAreCountedAsTheReadersTakeThem) {
    write({.makewild = {.bbs_name = "ODD BBS"},
           .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}, {"", 0}, {"sysop", {}}}},
           .allusers = {.record_length = 200,
                        .users = {{.level = "NEWUSER"},
                                  {.status = -1, .level = "NEWUSER"},
                                  {.level = "sysop"},
                                  {.name_length = 30, .level = "NEWUSER"},  // name too long
                                  {.name_length = 0, .level = "NEWUSER"},   // no name: no level
                                  {.level = "NEWUSER", .level_length = 11},
                                  {.level = "GONE"}},
                        .partial_tail = 150}});
    ToolResult r = census();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Records:    7 of 200 bytes, 6 active\n"));
    EXPECT_THAT(r.out, HasSubstr(table_line("NEWUSER", 2) + "\n"));
    EXPECT_THAT(r.out, HasSubstr(table_line("(empty)", 0) + "\n"));
    EXPECT_THAT(r.out, HasSubstr(table_line("sysop", 1) + "\n"));
    EXPECT_THAT(r.out, HasSubstr(table_line("GONE", 1) + "  not in SECLEVEL.DAT: needs a rename\n"));
    EXPECT_THAT(r.out, HasSubstr(table_line("(none)", 2) + "  active users without a level\n"));
}

TEST_F(Wclevels, EmptyFilesAreReadWithoutFailure) {
    write({.makewild = {}, .seclevel = fakes::SeclevelSpec{}, .allusers = {.size = 0}});
    ToolResult r = census();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Records:    0 of 8224 bytes, 0 active\n"));  // 0x2020: spaces
}

TEST_F(Wclevels, LevelsWithControlBytesArePrintedAsGlyphs) {
    write({.makewild = {},
           .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}}},
           .allusers = {.users = {{.level = "A\x1b[2J"}}}});
    ToolResult r = census();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    // A file on Windows is in the console's code page, which has no such glyph.
    EXPECT_THAT(r.out, HasSubstr(under_wine() ? "A?[2J" : "A←[2J"));
}

// On Windows, the census sent to a file or a pipe is written as Windows tools write it:
// in the console's code page (the OEM code page when there is none), with CR LF.
TEST_F(Wclevels, ToAFileOnWindowsTheCensusIsInTheCodePageWithCrLf) {
    if (!under_wine()) GTEST_SKIP() << "Windows files: run under Wine by the Windows stage";
    fakes::BbsSpec spec;
    spec.makewild.bbs_name = "M\x99NCHEN BBS";  // CP437, as the BBS stores it
    spec.seclevel.levels = {{"NEWUSER", {}}};
    write(spec);
    std::vector<std::string> env;
    for (const auto& [name, value] : wine_environment()) env.push_back(name + "=" + value);
    const ToolResult r =
        run_tool(wine_program, {(wine_build() / "wclevels.exe").string()}, bbs(), {}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("BBS name:   M\x99NCHEN BBS\r\n"));
    EXPECT_EQ(r.out.find("\xc3"), std::string::npos) << "no UTF-8";
    for (std::size_t at = r.out.find('\n'); at != std::string::npos; at = r.out.find('\n', at + 1))
        EXPECT_EQ(r.out[at - 1], '\r');
}

// Paths too: a host folder named with a title change, and a MAKEWILD.DAT directory that
// writes the clipboard (OSC 52), reach the terminal as glyphs.
TEST_F(Wclevels, PathsWithControlBytesArePrintedAsGlyphs) {
    fs::path bbs = tmp.path() / "Dos\x1b]0;PWNED\x07" / "WC30";
    fakes::write_bbs(bbs, bbs, {.makewild = {.user_dir = "C:\\WC30\\"}, .seclevel = {}, .allusers = {}});
    const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8"};
    ToolResult found = run_tool(wclevels_binary, {}, bbs, {}, utf8);
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out.find('\x1b'), std::string::npos);
    EXPECT_THAT(found.out, HasSubstr("User file:  " + (tmp.path() / "Dos←]0;PWNED•" / "WC30").string()));

    fakes::write_file(bbs, "MAKEWILD.DAT",
                      fakes::makewild_bytes({.user_dir = "\x1b]52;c;SGVsbG8=\x07\\"}));
    ToolResult missing = run_tool(wclevels_binary, {}, bbs, {}, utf8);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
    EXPECT_THAT(missing.err, HasSubstr("←]52;c;SGVsbG8=•\\ALLUSERS.DAT not found"));
}

// On a console, text outside ASCII shows as it is: a BBS name in CP437 and a folder named
// outside the ANSI code page of Windows.
TEST_F(Wclevels, NamesOutsideAsciiShowAsTheyAreOnAConsole) {
    const fs::path bbs = tmp.path() / "Bj\u00f8rk-\u0414\u043e\u043c" / "WC30";
    fakes::BbsSpec spec;
    spec.makewild.bbs_name = "M\x99NCHEN BBS";  // CP437
    spec.seclevel.levels = {{"NEWUSER", {}}};
    fakes::write_bbs(bbs, bbs, spec);
    RunOptions o;
    o.cwd = bbs;
    o.columns = 250;  // the user file's path on one row, however deep the temporary folder
    fs::path program = wclevels_binary;
    if (under_wine()) {
        program = wine_program;
        o.args = {(wine_build() / "wclevels.exe").string()};
        o.env = wine_environment();
        o.retry_silent_end = true;
    }
    PtyTerminal t(program, o);
    auto status = t.wait_exit();
    ASSERT_TRUE(status.has_value()) << t.dump();
    EXPECT_EQ(*status, 0) << t.dump();
    EXPECT_THAT(t.dump(), HasSubstr("BBS name:   M\u00d6NCHEN BBS")) << t.dump();
    EXPECT_THAT(t.dump(), HasSubstr("User file:  " + shown_path(bbs / "ALLUSERS.DAT"))) << t.dump();
}

// Each byte a Latin-1 terminal would take as a C1 control.
std::size_t c1_bytes(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return static_cast<uint8_t>(c) >= 0x80 && static_cast<uint8_t>(c) <= 0x9F;
    }));
}

std::vector<std::string> setting_lines(const std::map<std::string, std::string>& env) {
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

// Outside UTF-8 the census is written in the locale's own character set: Latin-1 where
// it has the character (a level DÖNOR, ü in a path), ASCII stand-ins where not (the box
// glyphs of a BBS name, whose UTF-8 holds 0x9D, an 8-bit terminal's OSC), never a byte
// 0x80-0x9F; a right-to-left override in a path is a visible escape. In the C locale the
// census is ASCII.
TEST_F(Wclevels, OutsideUtf8TheCensusIsInTheLocalesCharacterSet) {
    if (latin1_locales().empty()) GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1";
    const fs::path bbs = tmp.path() / "Z\xc3\xbcrich\xe2\x80\xae" / "WC30";
    fakes::write_bbs(bbs, bbs,
                     {.makewild = {.bbs_name = "CAF\x90 \xbc\xbd BBS", .user_dir = "C:\\WC30\\"},
                      .seclevel = fakes::SeclevelSpec{{{"NEWUSER", {}}}},
                      .allusers = {.users = {{.level = "D\x99NOR"}}}});
    ToolResult latin1 = run_tool(wclevels_binary, {}, bbs, {}, setting_lines(latin1_environment()));
    ASSERT_EQ(latin1.status, 0) << latin1.err;
    EXPECT_EQ(c1_bytes(latin1.out), 0u);
    EXPECT_THAT(latin1.out, HasSubstr("BBS name:   CAF\xc9 ++ BBS\n"));
    EXPECT_THAT(latin1.out, HasSubstr("User file:  " + (tmp.path() / "Z\xfcrich<U+202E>").string()));
    EXPECT_THAT(latin1.out, HasSubstr(table_line("D\xd6NOR", 1)));

    ToolResult ascii = run_tool(wclevels_binary, {}, bbs, {}, {"LC_ALL=C"});
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    for (char c : ascii.out) ASSERT_LT(static_cast<uint8_t>(c), 0x80) << ascii.out;
    EXPECT_THAT(ascii.out, HasSubstr("BBS name:   CAF? ++ BBS\n"));
    EXPECT_THAT(ascii.out, HasSubstr(table_line("D?NOR", 1)));

    fs::remove(bbs / "ALLUSERS.DAT");
    ToolResult missing = run_tool(wclevels_binary, {}, bbs, {}, setting_lines(latin1_environment()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(c1_bytes(missing.err), 0u) << missing.err;
    EXPECT_THAT(missing.err, HasSubstr((tmp.path() / "Z\xfcrich<U+202E>").string()));
}

// A user file that could be more than one: every candidate with its host path, the
// setting that decides, and exit 1.
TEST_F(Wclevels, ListsEveryFileARivalledNameCouldMean) {
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "10", bbs().string()}).status, 0);
    fs::create_directories(bbs() / "WC30");
    fs::copy_file(bbs() / "ALLUSERS.DAT", bbs() / "WC30" / "ALLUSERS.DAT");
    ToolResult r = census();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("could be any of these files:\n  " +
                                 shown_path(bbs() / "WC30" / "ALLUSERS.DAT") + "\n  " +
                                 shown_path(bbs() / "ALLUSERS.DAT") + "\n"));
    EXPECT_THAT(r.err, HasSubstr("set RELEVEL_DRIVE_C to the folder of drive C:"));
    ToolResult decided =
        run_program(wclevels_binary, {}, bbs(), {}, {"RELEVEL_DRIVE_C=" + (tmp.path() / "C").string()});
    EXPECT_EQ(decided.status, 0) << decided.err;
    EXPECT_THAT(decided.out, HasSubstr("User file:  " + shown_path(bbs() / "ALLUSERS.DAT") + "\n"));
}

// A user file on another drive than the current folder's: refused until its setting is
// made, and RELEVEL_DRIVE_Z maps the last drive like any other.
TEST_F(Wclevels, NamesTheSettingOfAnotherDrive) {
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "10", "--user-dir", "Z:\\USERS\\", bbs().string()}).status, 0);
    const fs::path users = bbs() / "USERS";
    fs::create_directories(tmp.path() / "Z");
    fs::rename(users, tmp.path() / "Z" / "USERS");
    ToolResult r = census();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("drive Z: is not the drive of " + shown_path(bbs())));
    EXPECT_THAT(r.err, HasSubstr("set RELEVEL_DRIVE_Z to the folder"));
    ToolResult mapped =
        run_program(wclevels_binary, {}, bbs(), {}, {"RELEVEL_DRIVE_Z=" + (tmp.path() / "Z").string()});
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_THAT(mapped.out, HasSubstr("User file:  " + shown_path(tmp.path() / "Z" / "USERS" / "ALLUSERS.DAT")));
}

// A practice copy of the drive run with the live drive's setting: the setting leads to the
// live file, the copy's folder to its own; the setting is the one to check.
TEST_F(Wclevels, NamesTheSettingToCheckWhenItLeadsElsewhere) {
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "10", bbs().string()}).status, 0);
    const fs::path copy = tmp.path() / "C-TRY" / "WC30";
    fs::create_directories(copy.parent_path());
    fs::copy(bbs(), copy, fs::copy_options::recursive);
    ToolResult r = run_program(wclevels_binary, {}, copy, {},
                               {"RELEVEL_DRIVE_C=" + (tmp.path() / "C").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(shown_path(copy / "ALLUSERS.DAT")));
    EXPECT_THAT(r.err, HasSubstr("check RELEVEL_DRIVE_C, which makes " +
                                 shown_path(tmp.path() / "C") + " drive C:"));
}

// Every way the census cannot be taken, with its status and message.
struct CensusFailure {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    int status;
    const char* message;
    const char* also = "";  // further parts of it
    const char* and_also = "";
};
void PrintTo(const CensusFailure& c, std::ostream* os) { *os << c.name; }

class WclevelsFails : public Wclevels, public ::testing::WithParamInterface<CensusFailure> {};

TEST_P(WclevelsFails, WithItsStatus) {
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "10", bbs().string()}).status, 0);
    GetParam().spoil(bbs());
    auto before = snapshot(tmp.path());
    ToolResult r = census();
    EXPECT_EQ(r.status, GetParam().status) << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr(GetParam().message));
    EXPECT_THAT(r.err, HasSubstr(GetParam().also));
    EXPECT_THAT(r.err, HasSubstr(GetParam().and_also));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(tmp.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WclevelsFails,
    ::testing::Values(
        CensusFailure{"NoMakewild", [](const fs::path& d) { fs::remove(d / "MAKEWILD.DAT"); }, 1,
                      "no MAKEWILD.DAT"},
        CensusFailure{"NoSeclevel", [](const fs::path& d) { fs::remove(d / "SECLEVEL.DAT"); }, 1,
                      "no SECLEVEL.DAT"},
        CensusFailure{"NoAllusers", [](const fs::path& d) { fs::remove(d / "ALLUSERS.DAT"); }, 1,
                      "not found"},
        // Letter-case twins without the exact name: neither is read, both are listed.
        CensusFailure{"TwinsOfMakewild",
                      [](const fs::path& d) {
                          fs::copy_file(d / "MAKEWILD.DAT", d / "MakeWild.dat");
                          fs::rename(d / "MAKEWILD.DAT", d / "makewild.dat");
                      },
                      1, "MAKEWILD.DAT could be any of these files:\n  ",
                      // Host paths, in the separators of the host that runs the census.
                      "MakeWild.dat\n  ", "makewild.dat\nwclevels: DOS cannot tell their names apart"},
        CensusFailure{"TwinsOfSeclevel",
                      [](const fs::path& d) {
                          fs::copy_file(d / "SECLEVEL.DAT", d / "seclevel.dat");
                          fs::rename(d / "SECLEVEL.DAT", d / "SecLevel.Dat");
                      },
                      1, "SECLEVEL.DAT could be any of these files:\n  ", "SecLevel.Dat\n  ",
                      "seclevel.dat\n"},
        CensusFailure{"BadPath",
                      [](const fs::path& d) {
                          fakes::write_file(d, "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = ""}));
                      },
                      1, "bad path"},
        CensusFailure{"UserFileIsADirectory",
                      [](const fs::path& d) {
                          fs::remove(d / "ALLUSERS.DAT");
                          fs::create_directory(d / "ALLUSERS.DAT");
                      },
                      2, "ALLUSERS.DAT: read-only or permission denied (ECode 261)\n"},
        CensusFailure{"RecordLengthTooShort",
                      [](const fs::path& d) {
                          fakes::write_file(d, "ALLUSERS.DAT",
                                            fakes::allusers_bytes({.record_length = 100, .users = {{}}}));
                      },
                      1, "record length 100 is too short"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace relevel::e2e
