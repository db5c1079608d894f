// The peak memory of a whole run of the real program as a child process, on a small user
// file and on the largest one the record numbers allow (32767 records of 32767 bytes,
// about 1 GiB, written sparse). The run keeps one record buffer, never the file, so both
// figures should be about the same.
//
// The figure is the child's own high-water mark (VmHWM), read while it runs: the
// resource usage that wait4 gives would also count the memory of this process, which the
// child shares until its exec.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "fakes/wildcat_fixture.h"
#include "user_file.h"

extern char** environ;

namespace relevel::bench {
namespace {

// The high-water mark of the resident size of a running process in KiB; 0 once it has ended.
long resident_high_water(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:" && status >> value) return value;
        status.ignore(4096, '\n');
    }
    return 0;
}

// Runs the program in dir with the two answers on its input and the screen going to
// /dev/null; gives its peak resident size in KiB and its exit status.
long run_program(const std::string& dir, int& status) {
    int answers[2];
    if (::pipe(answers) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, answers[0], 0);
    posix_spawn_file_actions_addclose(&actions, answers[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    char* argv[] = {const_cast<char*>(RELEVEL_BINARY), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, RELEVEL_BINARY, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(answers[0]);
    if (rc != 0) throw std::runtime_error("cannot start " RELEVEL_BINARY);
    const std::string typed = std::string(level_a) + "\n" + level_b + "\n";
    if (::write(answers[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        throw std::runtime_error("cannot type the answers");
    ::close(answers[1]);
    long peak = 0;
    int wstatus = 0;
    for (;;) {
        const long now = resident_high_water(pid);
        peak = now > peak ? now : peak;
        pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (done < 0) throw std::runtime_error("waitpid failed");
        const timespec pause{0, 1000000};  // polls a thousand times a second
        nanosleep(&pause, nullptr);
    }
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return peak;
}

void BM_peak_memory(benchmark::State& st) {
    const auto records = static_cast<std::size_t>(st.range(0));
    const auto r = static_cast<std::size_t>(st.range(1));
    TempDir dir{"relevel-bench"};
    fakes::write_file(dir.path(), "MAKEWILD.DAT", fakes::makewild_bytes({.user_dir = "USERS\\"}));
    fakes::write_file(dir.path(), "SECLEVEL.DAT",
                      fakes::seclevel_bytes(std::vector<std::string>{level_b, level_other, "SYSOP"}));
    std::filesystem::create_directories(dir.path() / "USERS");
    write_sparse_user_file(dir.path() / "USERS" / "ALLUSERS.DAT", records, r, 512);
    long peak = 0;
    int status = -1;
    for (auto _ : st) peak = run_program(dir.path().string(), status);
    if (status != 0) st.SkipWithError(("the run ended with status " + std::to_string(status)).c_str());
    st.counters["file_mib"] = static_cast<double>((records + 1) * r) / (1024.0 * 1024.0);
    st.counters["peak_rss_kib"] = static_cast<double>(peak);
}

BENCHMARK(BM_peak_memory)
    ->Args({100, 32767})
    ->Args({32767, 32767})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace relevel::bench
