// The peak memory of a whole run of the real program as a child process, on a small user
// file and on the largest one the record numbers allow (32767 records of 32767 bytes,
// about 1 GiB, written sparse). The run keeps one record buffer and a read-ahead of fixed
// size, never the file, so both figures should be about the same.
//
// The figure is the child's own high-water mark (VmHWM), read while it runs: the
// resource usage that wait4 gives would also count the memory of this process, which the
// child shares until its exec.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "child.h"
#include "fakes/wildcat_fixture.h"
#include "user_file.h"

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
    const pid_t pid = start_child({RELEVEL_BINARY}, dir, std::string(level_a) + "\n" + level_b + "\n");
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
    status = exit_status_of(wstatus);
    return peak;
}

void BM_peak_memory(benchmark::State& st) {
    const auto records = static_cast<std::size_t>(st.range(0));
    const auto r = static_cast<std::size_t>(st.range(1));
    TempDir dir{"relevel-bench"};
    write_bbs_files(dir.path());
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
