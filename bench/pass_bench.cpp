// The conversion pass over ALLUSERS.DAT through the host DOS layer with the terminal
// console writing to /dev/null, measured side by side with the floors of floors.h on the
// same file: on disk and on tmpfs, with the closing fsync and without it (the program's
// flush on close made a no-op), so that the ratio without it shows what the program
// itself adds. The display probe gets the colour terminal's answers, as in the program.
//
// The records carry level_a or level_other; each run renames the level the file carries
// to the other one, so that every run rewrites the same quarter of the records, and is
// checked: the file must then hold exactly the bytes of the other level (content_digest
// against both states, made once). The clock makes the one-second wait before the record
// loop take no time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/conversion.h"
#include "driver/run_state.h"
#include "errors/program_end.h"
#include "e2e_figures.h"
#include "fakes/scripted_clock.h"
#include "fakes/tone_recorder.h"
#include "floors.h"
#include "hosts/posix/posix_dos.h"
#include "hosts/posix/posix_signals.h"
#include "hosts/posix/terminal_console.h"
#include "rounds.h"
#include "hosted_console/emulated_pc.h"
#include "user_file.h"
#include "wcdata/layouts.h"
#include "wcdata/record_access.h"

namespace relevel::bench {
namespace {

struct Fd {
    explicit Fd(const char* path, int flags) : fd(::open(path, flags)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// The pass, once: from the screen set-up to the summary, as convert_user_database does it.
// Gives the bytes the renderer sent.
std::size_t run_pass(const std::string& dir, const std::string& from, const std::string& to,
                     bool durable) {
    PosixSignals signals;
    Fd null_in("/dev/null", O_RDONLY);
    Fd null_out("/dev/null", O_WRONLY);
    TerminalConsole console(signals, false, "UTF-8", null_in.fd, null_out.fd);
    fakes::ScriptedClock clock;
    fakes::ToneRecorder tones;
    EmulatedPc hardware(false);  // the colour terminal's answers, as the program gets them
    HostIo io = system_io();
    if (!durable) io.fsync = [](int) { return 0; };
    PosixDos dos(DosNames(dir, [](const std::string&) { return std::optional<std::string>(); }),
                 io);
    RunState state(Platform{console, clock, tones, hardware, dos, signals});
    state.bbs_config.user_file_path = "ALLUSERS.DAT";
    state.old_level = from;
    state.new_level = to;
    state.new_level_field = make_counted_field(state.new_level, allusers_layout::level_width);
    try {
        convert_user_database(state);
    } catch (const RunEnded& end) {
        if (end.status != exit_status::converted) throw std::runtime_error("the pass failed");
    }
    console.restore();
    return console.renderer().bytes_sent();
}

// The file's level, flipped by every run that converts it.
struct Flip {
    std::string from() const { return carries_a ? level_a : level_b; }
    std::string to() const { return carries_a ? level_b : level_a; }
    void done() { carries_a = !carries_a; }
    bool carries_a = true;
};

// The programs of the pass figure: each with the closing fsync and without it, the
// 1 MiB-read floor with early write-back too, and the mapped floor, the best this machine
// allows.
struct PassProgram {
    const char* key;
    bool pass;  // the pass, or the floor of `how`
    floor_how how;
};
constexpr floor_how durable_floor(floor_reads reads, std::size_t write_back_step = 0) {
    return {reads, 0, write_back_step, 1};
}
constexpr floor_how floor_without_fsync(floor_reads reads) { return {reads, 0, 0, 0}; }
const PassProgram pass_programs[] = {
    {"pass", true, durable_floor(floor_large_reads)},
    {"record_reads", false, durable_floor(floor_record_reads)},
    {"large_reads", false, durable_floor(floor_large_reads)},
    {"large_reads_wb", false, durable_floor(floor_large_reads, floor_write_back_step)},
    {"mapped", false, durable_floor(floor_mapped)},
    {"pass_nofsync", true, floor_without_fsync(floor_large_reads)},
    {"record_reads_nofsync", false, floor_without_fsync(floor_record_reads)},
    {"large_reads_nofsync", false, floor_without_fsync(floor_large_reads)},
};

// Each program alternated on one file over the rounds.
void BM_pass_against_floors(benchmark::State& st) {
    const Place place = places()[static_cast<std::size_t>(st.range(0))];
    TempDir dir{"relevel-bench", place.dir};
    const std::filesystem::path file = dir.path() / "ALLUSERS.DAT";
    // The digests of the file carrying level_b, then level_a, where the runs leave it.
    write_user_file(file, pass_records, pass_record_length, level_b);
    const uint64_t digest_b = content_digest(file);
    write_user_file(file, pass_records, pass_record_length, level_a);
    const uint64_t digest_a = content_digest(file);
    Flip flip;
    std::vector<std::function<double()>> programs;
    for (const PassProgram& p : pass_programs) {
        programs.push_back([&] {
            settle(file);
            const double s = seconds_of([&] {
                if (p.pass) {
                    run_pass(dir.path().string(), flip.from(), flip.to(), p.how.durable);
                } else if (floor_convert(file.c_str(), flip.from().c_str(), flip.to().c_str(),
                                         &p.how) != 0) {
                    throw std::runtime_error(std::string("the floor ") + p.key + " failed");
                }
            });
            flip.done();
            if (content_digest(file) != (flip.carries_a ? digest_a : digest_b))
                throw std::runtime_error(std::string(p.key) + " left the file with other bytes");
            return s;
        });
    }
    std::vector<std::vector<double>> times;
    for (auto _ : st) {
        try {
            for (const auto& run : programs) run();  // warms the cache and the code
            times = alternate(programs, comparison_rounds);
        } catch (const std::exception& e) {
            st.SkipWithError(e.what());
            break;
        }
    }
    if (st.error_occurred()) return;
    for (std::size_t p = 0; p < times.size(); ++p) {
        const std::string key = pass_programs[p].key;
        st.counters[key + "_ms"] = median(times[p]) * 1e3;
        // Each floor against the pass of the same durability.
        std::size_t pass = 0;
        while (!pass_programs[pass].pass || pass_programs[pass].how.durable != pass_programs[p].how.durable)
            ++pass;
        if (p != pass) put_ratio(st, "pass/" + key, ratio_figure(times[pass], times[p]));
    }
    st.counters["rounds"] = comparison_rounds;
    st.SetLabel(std::string(place.name) + " (" + file_system_of(place.dir) + ")");
}

// The terminal output of a pass follows the frame rate, not the number of records.
void BM_terminal_output(benchmark::State& st) {
    TempDir dir{"relevel-bench"};
    const auto records = static_cast<std::size_t>(st.range(0));
    write_user_file(dir.path() / "ALLUSERS.DAT", records, pass_record_length);
    Flip flip;
    std::size_t bytes = 0;
    for (auto _ : st) {
        bytes = run_pass(dir.path().string(), flip.from(), flip.to(), true);
        flip.done();
    }
    st.counters["terminal_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_pass_against_floors)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_terminal_output)->Arg(1000)->Arg(32767)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace relevel::bench
