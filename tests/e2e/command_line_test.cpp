// The command-line conventions relevel, wclevels and sample-bbs share, getopt_long's:
// -h/--help within 79 columns and naming the manual, -V/--version with the licence, both
// acted on whatever follows; a bad argument named with a pointer to --help and status 2,
// and status 2 with a message when standard output cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_support.h"

namespace relevel::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Program {
    std::string name;
    fs::path binary;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const std::vector<Program> programs = {{"relevel", relevel_binary},
                                       {"wclevels", wclevels_binary},
                                       {"sample-bbs", sample_bbs_binary}};

struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    // What standard output starts with and what standard error is, in which the program's
    // name stands for {}; a case with /dev/full as standard output leaves out.
    std::string out;
    std::string err;
    bool full = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string with_name(std::string text, const std::string& name) {
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, name);
    return text;
}

const std::string version_start = "{} " RELEVEL_VERSION "\nCopyright (c) 2026 the relevel developers\n";
const std::string try_help = "Try '{} --help'.\n";
// Standard output on a full disk, in the host's words (under Wine, Wine's message for the
// Windows error).
const std::string full_error = std::string("{}: cannot write to standard output: ") +
                               (under_wine() ? "Disk full" : "No space left on device") + "\n";

const std::vector<Case> cases = {
    {"LongHelp", {"--help"}, 0, "usage: {} ", "", false},
    {"ShortHelp", {"-h"}, 0, "usage: {} ", "", false},
    {"HelpWithMoreAfterIt", {"--help", "extra", "--bogus"}, 0, "usage: {} ", "", false},
    {"VersionWithMoreAfterIt", {"-V", "extra"}, 0, version_start, "", false},
    {"UnknownOptionBeforeHelp", {"--bogus", "--help"}, 2, "", "{}: unknown option '--bogus'\n" + try_help, false},
    {"HelpWithAValue", {"--help=yes"}, 2, "", "{}: option '--help' takes no value\n" + try_help, false},
    {"LongVersion", {"--version"}, 0, version_start, "", false},
    {"ShortVersion", {"-V"}, 0, version_start, "", false},
    {"UnknownOption", {"--bogus"}, 2, "", "{}: unknown option '--bogus'\n" + try_help, false},
    {"UnknownShortOption", {"-x"}, 2, "", "{}: unknown option '-x'\n" + try_help, false},
    // As getopt_long takes them: a start of a long name, short options bundled.
    {"AbbreviatedHelp", {"--he"}, 0, "usage: {} ", "", false},
    {"AbbreviatedVersion", {"--vers"}, 0, version_start, "", false},
    {"BundledHelpFirst", {"-hV"}, 0, "usage: {} ", "", false},
    {"BundledVersionFirst", {"-Vh"}, 0, version_start, "", false},
    {"BundledUnknownFirst", {"-xh"}, 2, "", "{}: unknown option '-x'\n" + try_help, false},
    {"AbbreviatedHelpWithAValue", {"--he=yes"}, 2, "", "{}: option '--help' takes no value\n" + try_help, false},
    {"HelpToAFullDisk", {"--help"}, 2, "", full_error, true},
    {"VersionToAFullDisk", {"-V"}, 2, "", full_error, true},
};

class Conventions : public ::testing::TestWithParam<std::tuple<Program, Case>> {};

TEST_P(Conventions, Hold) {
    const auto& [program, c] = GetParam();
    TempDir dir;
    ToolResult r = run_program(program.binary, c.args, dir.path(), c.full ? "/dev/full" : "");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out.empty()) {
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_THAT(r.out, StartsWith(with_name(c.out, program.name)));
    }
    EXPECT_EQ(r.err, with_name(c.err, program.name));
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a bad argument makes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    AllPrograms, Conventions,
    ::testing::Combine(::testing::ValuesIn(programs), ::testing::ValuesIn(cases)),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
        std::erase(name, '-');
        return name;
    });

class Texts : public ::testing::TestWithParam<Program> {};

TEST_P(Texts, HelpFitsIn79ColumnsAndVersionNamesTheLicence) {
    const Program& program = GetParam();
    ToolResult help = run_program(program.binary, {"--help"});
    std::istringstream lines(help.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_LE(line.size(), 79u) << line;
    EXPECT_GT(count, 5);
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << "no terminal control";
    EXPECT_THAT(help.out, HasSubstr("See " + program.name + "(1)"));
    EXPECT_EQ(run_program(program.binary, {"-h"}).out, help.out);

    ToolResult version = run_program(program.binary, {"--version"});
    EXPECT_THAT(version.out, HasSubstr("MIT License"));
    EXPECT_THAT(version.out, HasSubstr("LICENSE"));
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, Texts, ::testing::ValuesIn(programs),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// relevel and wclevels take no arguments, so that `relevel OLD NEW` is never taken for a
// batch run; sample-bbs needs its directory.
TEST(CommandLine, ProgramsWithoutArgumentsNameTheFirstOneTheyGet) {
    for (const Program& p : {programs[0], programs[1]}) {
        for (const auto& [args, named] :
             std::vector<std::pair<std::vector<std::string>, std::string>>{
                 {{"DONOR", "PATRON"}, "unexpected argument 'DONOR'"},
                 {{"--", "--help"}, "unexpected argument '--help'"},
                 {{"-"}, "unexpected argument '-'"},
                 // Outside ASCII, and outside Windows' ANSI code page.
                 {{"Bj\u00f8rk-\u0414\u043e\u043c"},
                  "unexpected argument 'Bj\u00f8rk-\u0414\u043e\u043c'"}}) {
            TempDir dir;
            // In a UTF-8 locale, whatever locale the tests run in: the C locale would
            // write the name's letters outside ASCII as stand-ins.
            ToolResult r = run_program(p.binary, args, dir.path(), {}, {"LC_ALL=C.UTF-8"});
            EXPECT_EQ(r.status, 2) << p.name << " " << args[0];
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, p.name + ": " + named + "\n" + with_name(try_help, p.name));
            EXPECT_TRUE(fs::is_empty(dir.path()));
        }
    }
    ToolResult r = run_program(sample_bbs_binary, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, with_name("{}: no DIR given\n" + try_help, "sample-bbs"));
}

// Windows' and DOS's own spelling of the help option is taken on Windows.
TEST(CommandLine, SlashQuestionMarkIsHelpOnWindows) {
    if (!under_wine()) GTEST_SKIP() << "Windows conventions: run under Wine by the Windows stage";
    for (const Program& p : programs) {
        TempDir dir;
        ToolResult r = run_program(p.binary, {"/?"}, dir.path());
        EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
        EXPECT_THAT(r.out, StartsWith("usage: " + p.name + " ")) << p.name;
        EXPECT_TRUE(fs::is_empty(dir.path())) << p.name;
    }
}

// What relevel's help says of a small terminal or window is what the host does with it.
TEST(CommandLine, RelevelsHelpSaysWhatTheHostDoesWithASmallScreen) {
    ToolResult help = run_program(relevel_binary, {"--help"});
    if (under_wine()) {
        EXPECT_THAT(help.out, HasSubstr("window must be at least 80x25; a smaller one is refused"));
        EXPECT_THAT(help.out, ::testing::Not(HasSubstr("grow")));
    } else {
        EXPECT_THAT(help.out, HasSubstr("a smaller terminal is asked to grow"));
    }
}

// The census itself, not only the help text, is checked on its way out.
TEST(CommandLine, ACensusThatCannotBeWrittenFails) {
    TempDir tmp;
    const fs::path bbs = tmp.path() / "C" / "WC30";
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "20", bbs.string()}).status, 0);
    ASSERT_EQ(run_program(wclevels_binary, {}, bbs).status, 0);
    ToolResult r = run_program(wclevels_binary, {}, bbs, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, with_name(full_error, "wclevels"));
}

// relevel's screen to a full disk: the run ends with a run-time error, told in words on
// standard error, before any record is touched.
TEST(CommandLine, AScreenThatCannotBeWrittenEndsTheRunAndSaysWhy) {
    TempDir tmp;
    const fs::path bbs = tmp.path() / "C" / "WC30";
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "20", bbs.string()}).status, 0);
    const auto before = fakes::read_file(bbs / "ALLUSERS.DAT");
    ToolResult r = run_tool(relevel_binary, {}, bbs, "/dev/full");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "relevel: run-time error 57 (ERROR reading SECLEVEL.DAT): the terminal "
                     "could not be written or read; nothing changed\n");
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), before);
}

// A program started with standard input, output or error closed has /dev/null there
// instead, so no file it opens takes the number: the screen never lands in a data file,
// and input that is closed reads as the end of input.
TEST(CommandLine, ClosedStandardDescriptorsAreNeverTakenByAFile) {
    TempDir tmp;
    const fs::path bbs = tmp.path() / "C" / "WC30";
    const fs::path copy = tmp.path() / "copy" / "C" / "WC30";
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "20", bbs.string()}).status, 0);
    ASSERT_EQ(run_tool(sample_bbs_binary, {"--users", "20", copy.string()}).status, 0);
    const fs::path answers = tmp.path() / "answers";
    std::ofstream(answers) << "DONOR\nPATRON\n";
    // The copy converted as it should be, with every descriptor open.
    ASSERT_EQ(run_tool(relevel_binary, {}, copy, {}, {}, {.input = answers}).status, 0);
    const auto converted = fakes::read_file(copy / "ALLUSERS.DAT");
    const auto before = fakes::read_file(bbs / "ALLUSERS.DAT");
    ASSERT_NE(converted, before);

    ToolResult no_input = run_tool(relevel_binary, {}, bbs, {}, {}, {.close_input = true});
    EXPECT_EQ(no_input.status, 1);
    EXPECT_EQ(no_input.err, "relevel: nothing changed: No level specified -- nothing done.\n");
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), before);

    ToolResult no_output =
        run_tool(relevel_binary, {}, bbs, {}, {}, {.input = answers, .close_output = true});
    EXPECT_EQ(no_output.status, 0) << no_output.err;
    EXPECT_THAT(no_output.err, HasSubstr(" user records modified"));
    EXPECT_EQ(fakes::read_file(bbs / "ALLUSERS.DAT"), converted);

    ToolResult census = run_tool(wclevels_binary, {}, bbs, {}, {}, {.close_output = true});
    EXPECT_EQ(census.status, 0) << census.err;
    EXPECT_EQ(census.err, "");
}

}  // namespace
}  // namespace relevel::e2e
