#pragma once
// The aims of the cost figures, in one list: each names the figure it reads (a counter of
// one benchmark run) and the bound it should stay under. The summary prints every aim
// beside its figure (a ratio with its interquartile range), met or not. The DOS program's
// aim is scripts/dos-bench.sh's, which prints it the same way.
#include <string>
#include <vector>

#include "rounds.h"
#include "user_file.h"

namespace relevel::bench {

struct Aim {
    std::string what;       // as the summary shows it
    std::string run;        // the benchmark run the figure is a counter of
    std::string figure;     // the counter; a ratio has its quartiles in figure_q1 and figure_q3
    double bound;           // met when the figure is at most this (below it, for strict)
    bool strict = false;
};

// The name of the whole-run benchmark of a fixture (by name) on a place (0 disk, 1 tmpfs).
inline std::string end_to_end_run(const std::string& fixture, int place) {
    for (std::size_t f = 0; f < fixtures().size(); ++f)
        if (fixture == fixtures()[f].name)
            return "BM_end_to_end/" + std::to_string(f) + "/" + std::to_string(place) +
                   "/iterations:1/real_time";
    return "no such fixture: " + fixture;
}

inline std::string pass_run(int place) {
    return "BM_pass_against_floors/" + std::to_string(place) + "/iterations:1/real_time";
}

inline std::vector<Aim> aims() {
    return {
        {"whole run, 32767 x 1024, disk: relevel / C floor", end_to_end_run("32767 x 1024", 0),
         "relevel/floor", 1.0},
        {"whole run, 32767 x 1024, disk: relevel / mmap floor", end_to_end_run("32767 x 1024", 0),
         "relevel/mapped", 1.5},
        {"whole run, 32767 x 1024, tmpfs: relevel / C floor", end_to_end_run("32767 x 1024", 1),
         "relevel/floor", 1.3},
        {"whole run, 1000 x 32767, disk: relevel / field floor", end_to_end_run("1000 x 32767", 0),
         "relevel/field", 1.0},
        {"whole run, 1 GiB sparse, disk: relevel / hole-skipping floor",
         end_to_end_run("32767 x 32767 sparse", 0), "relevel/data", 1.3},
        {"whole run, 1 GiB sparse, tmpfs: relevel / hole-skipping floor",
         end_to_end_run("32767 x 32767 sparse", 1), "relevel/data", 1.3},
        {"whole run, 10 x 1024, disk: relevel / C++ floor", end_to_end_run("10 x 1024", 0),
         "relevel/cxx_floor", 1.2},
        {"whole run, 10 x 1024, tmpfs: relevel / C++ floor", end_to_end_run("10 x 1024", 1),
         "relevel/cxx_floor", 1.2},
        {"whole run, 1000 x 32767, disk: relevel / Python", end_to_end_run("1000 x 32767", 0),
         "relevel/python", 0.6},
        {"whole run, 32767 x 1024, disk: relevel / Python", end_to_end_run("32767 x 1024", 0),
         "relevel/python", 0.5},
        {"whole run, 32767 x 1024, tmpfs: relevel / Python", end_to_end_run("32767 x 1024", 1),
         "relevel/python", 0.5},
        {"pass, 32767 x 1024, disk: pass / 1 MiB reads", pass_run(0), "pass/large_reads", 1.15},
        {"pass, 32767 x 1024, tmpfs: pass / 1 MiB reads", pass_run(1), "pass/large_reads", 1.3},
        {"terminal output of a pass over 1000 records, bytes",
         "BM_terminal_output/1000/iterations:3/real_time", "terminal_bytes", 65536, true},
        {"terminal output of a pass over 32767 records, bytes",
         "BM_terminal_output/32767/iterations:3/real_time", "terminal_bytes", 65536, true},
        {"wait_seconds(2), processor % of the wall time", "BM_wait_seconds/2/iterations:1/real_time",
         "cpu_percent_of_wall", 1, true},
        {"wait_seconds(15), processor % of the wall time", "BM_wait_seconds/15/iterations:1/real_time",
         "cpu_percent_of_wall", 1, true},
    };
}

}  // namespace relevel::bench
