// Runs the benchmarks, then prints the figures that compare them: the pass against its
// floor, the terminal output of a pass, the processor share of a wait and the peak memory
// of a run on a small and on the largest user file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each run's time and counters for the summary, and shows them as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Figures f;
            f.seconds = run.GetAdjustedRealTime() /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
            figures[run.benchmark_name()] = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const Figures* find(const std::string& name) const {
        auto i = figures.find(name);
        return i == figures.end() ? nullptr : &i->second;
    }

    std::map<std::string, Figures> figures;
};

double counter(const CollectingReporter::Figures* f, const char* name) {
    if (!f) return 0;
    auto i = f->counters.find(name);
    return i == f->counters.end() ? 0 : i->second;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nCost figures\n");
    const auto* pass = reporter.find("BM_conversion_pass/32767/real_time");
    const auto* floor = reporter.find("BM_floor/32767/real_time");
    if (pass && floor && floor->seconds > 0) {
        std::printf("  pass over 32767 records of 1024 bytes: %.1f ms, floor %.1f ms, ratio %.2f (aim <= 1.30)\n",
                    pass->seconds * 1e3, floor->seconds * 1e3, pass->seconds / floor->seconds);
    }
    for (const char* records : {"1000", "32767"}) {
        const auto* p = reporter.find(std::string("BM_conversion_pass/") + records + "/real_time");
        if (p)
            std::printf("  terminal output of a pass over %5s records: %.0f bytes (aim < 65536)\n",
                        records, counter(p, "terminal_bytes"));
    }
    for (const char* seconds : {"2", "15"}) {
        const auto* w =
            reporter.find(std::string("BM_wait_seconds/") + seconds + "/iterations:1/real_time");
        if (w)
            std::printf("  wait_seconds(%s): %.2f ms of processor time, %.3f%% of the wall time (aim < 1%%)\n",
                        seconds, counter(w, "cpu_ms"), counter(w, "cpu_percent_of_wall"));
    }
    for (const char* args : {"100/32767", "32767/32767"}) {
        const auto* m =
            reporter.find(std::string("BM_peak_memory/") + args + "/iterations:1/real_time");
        if (m)
            std::printf("  peak resident size of a whole run on a %4.0f MiB user file: %.0f KiB\n",
                        counter(m, "file_mib"), counter(m, "peak_rss_kib"));
    }
    return 0;
}
