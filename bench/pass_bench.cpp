// The conversion pass over ALLUSERS.DAT through the host DOS layer with the terminal
// console writing to /dev/null, next to a floor that does the least the job needs: one
// pread per record, one pwrite per matching record and one fsync, no display.
//
// The records carry level_a or level_other; each iteration renames level_a to level_b or
// back again, so that every iteration rewrites the same quarter of the records. The
// clock makes the one-second wait before the record loop take no time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver/conversion.h"
#include "driver/run_state.h"
#include "errors/program_end.h"
#include "fakes/scripted_clock.h"
#include "fakes/scripted_hardware.h"
#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "host/posix_dos.h"
#include "host/posix_signals.h"
#include "host/terminal_console.h"
#include "user_file.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel::bench {
namespace {

constexpr std::size_t pass_record_length = 1024;

struct Fd {
    explicit Fd(const char* path, int flags) : fd(::open(path, flags)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// The pass, once: from the screen set-up to the summary, as convert_user_database does it.
// Gives the bytes the renderer sent.
std::size_t run_pass(const std::string& dir, bool forward) {
    PosixSignals signals;
    Fd null_in("/dev/null", O_RDONLY);
    Fd null_out("/dev/null", O_WRONLY);
    TerminalConsole console(signals, false, "UTF-8", null_in.fd, null_out.fd);
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    fakes::ScriptedHardware hardware = fakes::ScriptedHardware::vga_colour();
    PosixDos dos(DosNames(dir, [](const std::string&) { return std::optional<std::string>(); }));
    RunState state(Platform{console, clock, tones, hardware, dos, signals});
    state.bbs_config.user_file_path = "ALLUSERS.DAT";
    state.old_level = forward ? level_a : level_b;
    state.new_level = forward ? level_b : level_a;
    state.new_level_field = make_counted_field(state.new_level, allusers_layout::level_width);
    try {
        convert_user_database(state);
    } catch (const RunEnded& end) {
        if (end.status != exit_status::converted) throw std::runtime_error("the pass failed");
    }
    console.restore();
    return console.renderer().bytes_sent();
}

// The floor: the same records read and rewritten with the least the job needs.
void floor_pass(const std::string& path, bool forward) {
    using namespace allusers_layout;
    const std::string from = make_counted_field(forward ? level_a : level_b, level_width);
    const std::string to = make_counted_field(forward ? level_b : level_a, level_width);
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> record(pass_record_length);
    const auto r = static_cast<off_t>(record.size());
    for (off_t n = 1;; ++n) {
        if (::pread(fd, record.data(), record.size(), n * r) != r) break;
        const bool active = record[0] == 0 && record[1] == 0 && record[2] == 0 && record[3] == 0;
        const auto length = static_cast<uint8_t>(from[0]);
        if (active && record[user_name_offset] != 0 && record[level_offset] == length &&
            std::memcmp(record.data() + level_offset + 1, from.data() + 1, length) == 0) {
            std::memcpy(record.data() + level_offset, to.data(), to.size());
            if (::pwrite(fd, record.data(), record.size(), n * r) != r)
                throw std::runtime_error("cannot write " + path);
        }
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot flush " + path);
}

void BM_conversion_pass(benchmark::State& st) {
    TempDir dir{"relevel-bench"};
    const auto records = static_cast<std::size_t>(st.range(0));
    write_user_file(dir.path() / "ALLUSERS.DAT", records, pass_record_length);
    bool forward = true;
    std::size_t bytes = 0;
    for (auto _ : st) {
        bytes = run_pass(dir.path().string(), forward);
        forward = !forward;
    }
    st.counters["records"] = static_cast<double>(records);
    st.counters["terminal_bytes"] = static_cast<double>(bytes);
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_floor(benchmark::State& st) {
    TempDir dir{"relevel-bench"};
    const auto records = static_cast<std::size_t>(st.range(0));
    const std::string path = (dir.path() / "ALLUSERS.DAT").string();
    write_user_file(path, records, pass_record_length);
    bool forward = true;
    for (auto _ : st) {
        floor_pass(path, forward);
        forward = !forward;
    }
    st.counters["records"] = static_cast<double>(records);
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The full-size file for the ratio, and a small one to show that the terminal output
// follows the frame rate, not the number of records.
BENCHMARK(BM_conversion_pass)->Arg(32767)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_floor)->Arg(32767)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace relevel::bench
