// The relevel binary's command line: --help and --version, and any other argument refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;  // standard output, or standard error with err_only
};

// Runs relevel with args in an empty directory, its input from /dev/null; the output is
// followed by what the directory holds afterwards.
Outcome run_relevel(const std::string& args, bool stderr_only) {
    const char* dir = std::getenv("RELEVEL_BIN_DIR");
    std::string redirect = stderr_only ? " 2>&1 >/dev/null" : " 2>/dev/null";
    std::string command = "d=$(mktemp -d) && cd \"$d\" && { \"" + std::string(dir) + "/relevel\" " +
                          args + " </dev/null" + redirect + "; echo \"status $?\"; ls -A; rm -rf \"$d\"; }";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
    auto at = out.rfind("status ");
    return {std::atoi(out.c_str() + at + 7), out.substr(0, at) + out.substr(out.find('\n', at) + 1)};
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("RELEVEL_BIN_DIR")) GTEST_SKIP() << "RELEVEL_BIN_DIR not set";
    }
};

TEST_F(CommandLine, VersionPrintsNameAndVersionOnly) {
    Outcome o = run_relevel("--version", false);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "relevel " RELEVEL_VERSION "\n");  // no screen drawn, no file made
}

TEST_F(CommandLine, HelpTellsWhereToRunItTheVariablesAndTheStatuses) {
    Outcome o = run_relevel("--help", false);
    EXPECT_EQ(o.status, 0);
    for (const char* part : {"usage: relevel", "BBS main directory", "RELEVEL_DRIVE_", "NO_COLOR",
                             "Exit status", "128+n"})
        EXPECT_NE(o.out.find(part), std::string::npos) << part;
    EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << "no terminal control";
}

TEST_F(CommandLine, AnyOtherArgumentIsRefusedWithOneLineOnStandardError) {
    for (const char* args : {"PREVIEW GUEST", "-h", "--help extra", "--Version"}) {
        Outcome o = run_relevel(args, true);
        EXPECT_EQ(o.status, 2) << args;
        EXPECT_EQ(o.out, "usage: relevel [--help | --version]\n") << args;
    }
}

}  // namespace
