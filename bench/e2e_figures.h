#pragma once
// The programs of the whole-run figures and the names of their counters, shared by the
// benchmark that takes them and the summary that prints them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "dos_emulation/dos_core.h"
#include "rounds.h"

namespace relevel::bench {

// The floors are floor_main.c's, in C unless named otherwise; not every one runs on every
// fixture.
enum E2eProgram : std::size_t {
    run_relevel,
    run_python,
    run_floor,      // the 1 MiB-read floor, writing whole records (dense files only)
    run_floor_wb,   // the same with early write-back
    run_field,      // writing the level field alone (large records only)
    run_field_wb,
    run_cxx_floor,  // the 1 MiB-read floor built as C++ (small files only)
    run_mapped,     // the file mapped and changed in place (dense files only)
    run_data,       // the data alone read, the records wholly in holes skipped, writing
                    // the level field alone (sparse files only)
    run_dd,         // dd conv=fsync of the file onto itself: every byte read, written and
                    // made durable, nothing changed (dense files only)
    e2e_program_count
};
constexpr const char* e2e_keys[] = {"relevel", "python",    "floor",  "floor_wb", "field",
                                    "field_wb", "cxx_floor", "mapped", "data",     "dd"};
constexpr const char* e2e_names[] = {"relevel",        "Python",    "floor",
                                     "floor+wb",       "field floor", "field floor+wb",
                                     "C++ floor",      "mmap floor", "hole-skipping floor",
                                     "dd conv=fsync"};

// The step of the floors' early write-back: the pass's.
constexpr std::size_t floor_write_back_step = DosCore::write_back_step;

inline std::string ratio_key(std::size_t a, std::size_t b) {
    return std::string(e2e_keys[a]) + "/" + e2e_keys[b];
}

inline void put_ratio(benchmark::State& st, const std::string& key, const RatioFigure& r) {
    st.counters[key] = r.median;
    st.counters[key + "_q1"] = r.q1;
    st.counters[key + "_q3"] = r.q3;
}

}  // namespace relevel::bench
