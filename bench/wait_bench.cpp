// The processor time that wait_seconds takes on the host clock while nobody types: the
// wait sleeps until the clock's tenth of a second is due to change, so the figure should
// stay far below 1% of the wall time.
#include <benchmark/benchmark.h>
#include <time.h>

#include "fakes/test_console.h"
#include "fakes/tone_recorder.h"
#include "fakes/scripted_hardware.h"
#include "hosts/posix/posix_clock.h"
#include "screen/wait.h"

namespace relevel::bench {
namespace {

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double wall_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_wait_seconds(benchmark::State& st) {
    fakes::TestConsole console;  // no key is ever waiting
    fakes::ScriptedHardware hardware = fakes::ScriptedHardware::vga_colour();
    fakes::ToneRecorder tones;
    PosixClock clock;
    Screen screen{console, hardware, clock, tones, {}};
    double cpu = 0;
    double wall = 0;
    for (auto _ : st) {
        const double c0 = process_cpu_seconds();
        const double w0 = wall_seconds();
        wait_seconds(screen, static_cast<int16_t>(st.range(0)));
        cpu += process_cpu_seconds() - c0;
        wall += wall_seconds() - w0;
    }
    st.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(st.iterations());
    st.counters["cpu_percent_of_wall"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}

BENCHMARK(BM_wait_seconds)->Arg(2)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace relevel::bench
