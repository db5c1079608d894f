#pragma once
// Temporary BBS directories, running the tools, and reading the files the tests compare.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"
#include "fakes/wildcat_fixture.h"

namespace relevel::e2e {

namespace fs = std::filesystem;
using fakes::Bytes;

inline const fs::path relevel_binary{RELEVEL_BINARY};
inline const fs::path sample_bbs_binary{SAMPLE_BBS_BINARY};
inline const fs::path wclevels_binary{WCLEVELS_BINARY};

// The Windows build whose relevel.exe the tests run under Wine instead of the Linux
// relevel, when RELEVEL_E2E_WINE_BUILD names it (the Windows stage of the tests does, with
// WINEPREFIX set to its prefix); empty otherwise.
inline fs::path wine_build() {
    const char* dir = std::getenv("RELEVEL_E2E_WINE_BUILD");
    return dir != nullptr ? fs::path(dir) : fs::path();
}
inline bool under_wine() { return !wine_build().empty(); }
inline const fs::path wine_program{"/usr/bin/wine"};

// The settings a Windows program under Wine needs: the prefix, and no X display.
inline std::map<std::string, std::string> wine_environment() {
    const char* prefix = std::getenv("WINEPREFIX");
    return {{"WINEPREFIX", prefix != nullptr ? prefix : ""},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

// A host path as the relevel under test names it: as it is on Linux; under Wine as the
// Windows path of Wine's drive Z: (the Linux root), with backslashes.
inline std::string shown_path(const fs::path& path) {
    if (!under_wine()) return path.string();
    std::string shown = "Z:" + path.string();
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

// A temporary directory that everyone may enter, removed with all it holds.
class TempDir : public fakes::TempDir {
public:
    TempDir() : fakes::TempDir("relevel-e2e") {
        fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    }
};

inline std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Standard input of a run, and which of the standard descriptors it starts without.
struct ToolStreams {
    fs::path input = "/dev/null";
    bool close_input = false;
    bool close_output = false;
    bool close_error = false;
};

// Runs a program to its end with stdin from /dev/null, collecting its output; with
// stdout_to, its standard output goes there instead (/dev/full, say); env adds NAME=value
// settings to the environment it inherits; streams may give another input or leave some
// of the three closed.
inline ToolResult run_tool(const fs::path& program, const std::vector<std::string>& args,
                           const fs::path& cwd = {}, const fs::path& stdout_to = {},
                           std::vector<std::string> env = {}, const ToolStreams& streams = {}) {
    TempDir capture;
    fs::path out_path = stdout_to.empty() ? capture.path() / "out" : stdout_to;
    fs::path err_path = capture.path() / "err";
    std::vector<std::string> strings = {program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::string dir = cwd.string(), o = out_path.string(), e = err_path.string();
    std::string i = streams.input.string();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(i.c_str(), O_RDONLY);
        int out = open(o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd : {in, out, err})
            if (fd > 2) close(fd);
        if (streams.close_input) close(0);
        if (streams.close_output) close(1);
        if (streams.close_error) close(2);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        for (std::string& setting : env) putenv(setting.data());
        execv(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ToolResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // The test waits for the program and signals it never: a SIGKILL came from elsewhere
    // (a program on the machine that kills processes by name), not from a fault of ours.
    if (WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL)
        std::fprintf(stderr, "e2e: %s was killed by SIGKILL from outside the test\n", argv[0]);
    if (stdout_to.empty()) r.out = read_text(out_path);
    r.err = read_text(err_path);
    return r;
}

// Runs one of the programs as run_tool does: the Linux build's binary, or under Wine the
// Windows build's program of the same name (NAME.exe) through wine, its standard output
// with LF line ends. A Windows program that fails having printed nothing did not get as
// far as its main (Wine now and then ends one within milliseconds on a loaded machine):
// it is named on standard error and run once more.
inline ToolResult run_program(const fs::path& binary, const std::vector<std::string>& args,
                              const fs::path& cwd = {}, const fs::path& stdout_to = {},
                              std::vector<std::string> env = {}) {
    if (!under_wine()) return run_tool(binary, args, cwd, stdout_to, std::move(env));
    std::vector<std::string> wine_args = {(wine_build() / binary.filename()).string() + ".exe"};
    wine_args.insert(wine_args.end(), args.begin(), args.end());
    for (const auto& [name, value] : wine_environment()) env.push_back(name + "=" + value);
    const auto start = std::chrono::steady_clock::now();
    ToolResult r = run_tool(wine_program, wine_args, cwd, stdout_to, env);
    const bool silent = r.out.empty() && r.err.empty() &&
                        (stdout_to.empty() || !fs::is_regular_file(stdout_to) ||
                         fs::file_size(stdout_to) == 0);
    if (r.status != 0 && r.status != 128 + SIGKILL && silent) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        std::fprintf(stderr,
                     "e2e: %s ended with status %d in %lld ms and printed nothing; run once more\n",
                     wine_args[0].c_str(), r.status, static_cast<long long>(ms));
        r = run_tool(wine_program, wine_args, cwd, stdout_to, std::move(env));
    }
    // Standard output to a file has Windows' line ends (held by their own test).
    std::erase(r.out, '\r');
    return r;
}

// A locale whose character set is ISO-8859-1, made once for the whole test program with
// localedef from the locale sources (which scripts/ensure-deps.sh installs) into a folder
// of its own: no locale of the machine is needed. Its folder for LOCPATH, or empty when
// it cannot be made.
inline const fs::path& latin1_locales() {
    static TempDir dir;
    static const fs::path made = [] {
        const fs::path out = dir.path() / "en_US.ISO-8859-1";
        run_tool("/usr/bin/localedef", {"-i", "en_US", "-f", "ISO-8859-1", out.string()});
        return fs::exists(out) ? dir.path() : fs::path();
    }();
    return made;
}

// The settings that run a program in that locale.
inline std::map<std::string, std::string> latin1_environment() {
    return {{"LOCPATH", latin1_locales().string()}, {"LANG", "en_US.ISO-8859-1"},
            {"LC_ALL", "en_US.ISO-8859-1"}};
}

// Every file below dir with its bytes, to show that a run wrote nothing.
inline std::vector<std::pair<fs::path, Bytes>> snapshot(const fs::path& dir) {
    std::vector<std::pair<fs::path, Bytes>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.emplace_back(e.path(), fakes::read_file(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace relevel::e2e
