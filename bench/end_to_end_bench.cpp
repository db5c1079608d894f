// A whole run of the real program, from its start to its exit, side by side with a plain
// durable Python script (plain_convert.py) doing the same rename on the same user file,
// and with the 1 MiB-read floor as a program of its own (floor_main.cpp), alternated over
// the rounds, on disk and on tmpfs: the floor's ratio to the script is the least the
// program's could be. The program gets its two answers on its input and draws to
// /dev/null; the one-second pause before the pass is skipped by skip_waits.cpp, preloaded
// into it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "child.h"
#include "fakes/wildcat_fixture.h"
#include "rounds.h"
#include "user_file.h"

namespace relevel::bench {
namespace {

// The number of records that carry `level` (the floors' rule, by the fixture's layout).
std::size_t records_with(const std::filesystem::path& file, const std::string& level) {
    const fakes::Bytes bytes = fakes::read_file(file);
    std::size_t n = 0;
    for (std::size_t at = pass_record_length; at + pass_record_length <= bytes.size();
         at += pass_record_length) {
        const uint8_t* level_field = bytes.data() + at + allusers_layout::level_offset;
        n += level_field[0] == level.size() &&
             std::equal(level.begin(), level.end(), level_field + 1);
    }
    return n;
}

void BM_end_to_end(benchmark::State& st) {
    const Place place = places()[static_cast<std::size_t>(st.range(0))];
    TempDir dir{"relevel-bench", place.dir};
    write_bbs_files(dir.path());
    const std::filesystem::path file = dir.path() / "USERS" / "ALLUSERS.DAT";
    write_user_file(file, pass_records, pass_record_length);
    const std::size_t matches = records_with(file, level_a);

    // Each run renames the level the file carries to the other one; SECLEVEL.DAT is made
    // to hold the new name and not the old, as relevel asks.
    bool carries_a = true;
    auto from = [&] { return std::string(carries_a ? level_a : level_b); };
    auto to = [&] { return std::string(carries_a ? level_b : level_a); };
    // One timed run of a program on the file, from its start to its exit; the file then
    // carries the other level.
    auto timed_run = [&](const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& env, int& status) {
        settle(file);
        const double s = seconds_of(
            [&] { status = wait_child(start_child(argv, dir.path().string(), input, env)); });
        carries_a = !carries_a;
        return s;
    };
    int relevel_status = 0;
    auto relevel = [&] {
        fakes::write_file(dir.path(), "SECLEVEL.DAT",
                          fakes::seclevel_bytes(std::vector<std::string>{to(), level_other, "SYSOP"}));
        return timed_run({RELEVEL_BINARY}, from() + "\n" + to() + "\n",
                         {"LD_PRELOAD=" RELEVEL_SKIP_WAITS}, relevel_status);
    };
    int python_status = 0;
    auto python = [&] {
        return timed_run({RELEVEL_PYTHON, RELEVEL_PLAIN_SCRIPT, file.string(), from(), to()}, "",
                         {}, python_status);
    };
    int floor_status = 0;
    auto floor = [&] {
        return timed_run({RELEVEL_FLOOR, file.string(), from(), to()}, "", {}, floor_status);
    };
    std::vector<std::vector<double>> times;
    for (auto _ : st) {
        // Each once, checked: the file carries level_b after the first and the third,
        // level_a after the second.
        relevel();
        const bool relevel_converted = relevel_status == 0 && records_with(file, level_b) == matches;
        python();
        const bool python_converted = python_status == 0 && records_with(file, level_a) == matches;
        floor();
        const bool floor_converted = floor_status == 0 && records_with(file, level_b) == matches;
        if (!relevel_converted || !python_converted || !floor_converted) {
            st.SkipWithError(!relevel_converted  ? "relevel did not convert the file"
                             : !python_converted ? "the script did not convert the file"
                                                 : "the floor did not convert the file");
            return;
        }
        times = alternate({relevel, python, floor}, comparison_rounds);
    }
    st.counters["relevel_ms"] = median(times[0]) * 1e3;
    st.counters["python_ms"] = median(times[1]) * 1e3;
    st.counters["floor_ms"] = median(times[2]) * 1e3;
    st.counters["ratio"] = median_ratio(times[0], times[1]);
    st.counters["ratio_floor"] = median_ratio(times[2], times[1]);
    st.counters["ratio_to_floor"] = median_ratio(times[0], times[2]);
    st.counters["rounds"] = comparison_rounds;
    st.SetLabel(std::string(place.name) + " (" + file_system_of(place.dir) + ")");
}

BENCHMARK(BM_end_to_end)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace relevel::bench
