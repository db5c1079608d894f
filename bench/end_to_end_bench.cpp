// A whole run of the real program, from its start to its exit, side by side with a plain
// durable Python script (plain_convert.py) doing the same rename on the same user file,
// and with the floors as programs of their own (floor_main.c; e2e_figures.h names which
// run on which fixture), and dd conv=fsync of the file onto itself as the bound of the
// disk: alternated over the rounds, on each fixture of user_file.h, on disk and on tmpfs.
// The program gets its two answers on its input and draws to /dev/null; the one-second
// pause before the pass is skipped by skip_waits.cpp, preloaded into it.
//
// Every timed run is checked: it must end with status 0 and leave the file with exactly
// the bytes of the other level (content_digest against both states, made once), or for dd
// with the bytes it had.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "child.h"
#include "e2e_figures.h"
#include "fakes/wildcat_fixture.h"
#include "rounds.h"
#include "user_file.h"

namespace relevel::bench {
namespace {

void BM_end_to_end(benchmark::State& st) {
    const Fixture& fixture = fixtures()[static_cast<std::size_t>(st.range(0))];
    const Place place = places()[static_cast<std::size_t>(st.range(1))];
    TempDir dir{"relevel-bench", place.dir};
    write_bbs_files(dir.path());
    const std::filesystem::path file = dir.path() / "USERS" / "ALLUSERS.DAT";
    // The digests of the file carrying level_b, then level_a, where the runs leave it.
    write_fixture(file, fixture, level_b);
    const uint64_t digest_b = content_digest(file);
    write_fixture(file, fixture, level_a);
    const uint64_t digest_a = content_digest(file);

    // Each run renames the level the file carries to the other one; SECLEVEL.DAT is made
    // to hold the new name and not the old, as relevel asks.
    bool carries_a = true;
    auto from = [&] { return std::string(carries_a ? level_a : level_b); };
    auto to = [&] { return std::string(carries_a ? level_b : level_a); };
    // One timed run of a program on the file, from its start to its exit, checked; the file
    // then carries the other level.
    auto timed_run = [&](const char* who, const std::vector<std::string>& argv,
                         const std::string& input, const std::vector<std::string>& env,
                         bool converts = true) {
        settle(file);
        int status = -1;
        const double s = seconds_of(
            [&] { status = wait_child(start_child(argv, dir.path().string(), input, env)); });
        if (converts) carries_a = !carries_a;
        if (status != 0)
            throw std::runtime_error(std::string(who) + " ended with status " + std::to_string(status));
        if (content_digest(file) != (carries_a ? digest_a : digest_b))
            throw std::runtime_error(std::string(who) + " left the file with other bytes");
        return s;
    };
    const bool large_records = fixture.record_length > 4096;
    const bool small_file = fixture.records * fixture.record_length <= (std::size_t{1} << 20);
    std::vector<std::function<double()>> programs(e2e_program_count);
    programs[run_relevel] = [&] {
        fakes::write_file(dir.path(), "SECLEVEL.DAT",
                          fakes::seclevel_bytes(std::vector<std::string>{to(), level_other, "SYSOP"}));
        return timed_run("relevel", {RELEVEL_BINARY}, from() + "\n" + to() + "\n",
                         {"LD_PRELOAD=" RELEVEL_SKIP_WAITS});
    };
    programs[run_python] = [&] {
        return timed_run("the script", {RELEVEL_PYTHON, RELEVEL_PLAIN_SCRIPT, file.string(), from(), to()},
                         "", {});
    };
    auto floor = [&](const char* who, std::vector<std::string> options,
                     const char* program = RELEVEL_FLOOR) {
        return [&, who, options, program] {
            std::vector<std::string> argv{program};
            argv.insert(argv.end(), options.begin(), options.end());
            argv.insert(argv.end(), {file.string(), from(), to()});
            return timed_run(who, argv, "", {});
        };
    };
    const std::string step = std::to_string(floor_write_back_step);
    // A floor that writes whole records fills the holes of each record it rewrites, so on
    // a sparse file each run would leave the next another file: there the floors write
    // the level field alone.
    if (!fixture.sparse) {
        programs[run_floor] = floor("the floor", {});
        programs[run_floor_wb] = floor("the floor with write-back", {"--write-back", step});
    }
    if (large_records) {
        programs[run_field] = floor("the field floor", {"--field"});
        programs[run_field_wb] = floor("the field floor with write-back", {"--field", "--write-back", step});
    }
    if (small_file) programs[run_cxx_floor] = floor("the C++ floor", {}, RELEVEL_CXX_FLOOR);
    if (fixture.sparse) {
        programs[run_data] = floor("the hole-skipping floor", {"--data", "--field"});
    } else {
        programs[run_mapped] = floor("the mmap floor", {"--mmap"});
        programs[run_dd] = [&] {
            const std::string path = file.string();
            return timed_run("dd", {"/bin/dd", "if=" + path, "of=" + path, "bs=1M", "conv=notrunc,fsync",
                                    "status=none"},
                             "", {}, false);
        };
    }
    std::vector<std::vector<double>> times;
    for (auto _ : st) {
        try {
            for (const auto& run : programs)
                if (run) run();  // each once, untimed: caches and code warm
            times = alternate(programs, fixture.rounds);
        } catch (const std::exception& e) {
            st.SkipWithError(e.what());
            break;
        }
    }
    if (st.error_occurred()) return;
    for (std::size_t p = 0; p < times.size(); ++p) {
        if (times[p].empty()) continue;
        st.counters[std::string(e2e_keys[p]) + "_ms"] = median(times[p]) * 1e3;
        if (p != run_relevel)
            put_ratio(st, ratio_key(run_relevel, p), ratio_figure(times[run_relevel], times[p]));
        if (p >= run_floor) put_ratio(st, ratio_key(p, run_python), ratio_figure(times[p], times[run_python]));
    }
    st.counters["rounds"] = fixture.rounds;
    st.SetLabel(std::string(fixture.name) + ", " + place.name + " (" + file_system_of(place.dir) + ")");
}

void end_to_end_arguments(benchmark::internal::Benchmark* b) {
    for (std::size_t f = 0; f < fixtures().size(); ++f)
        for (std::size_t p = 0; p < places().size(); ++p)
            b->Args({static_cast<int64_t>(f), static_cast<int64_t>(p)});
}

BENCHMARK(BM_end_to_end)->Apply(end_to_end_arguments)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace relevel::bench
