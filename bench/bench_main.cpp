// Runs the benchmarks, then prints the figures that compare them: the pass against its two
// floors on disk and on tmpfs, a whole run against a plain Python script and against the
// 1 MiB-read floor as a program, the terminal output of a pass, the processor share of a
// wait and the peak memory of a run on a small and on the largest user file.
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
        std::string label;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Figures f;
            f.seconds = run.GetAdjustedRealTime() /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
            f.label = run.report_label;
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
    const char* place_args[] = {"0", "1"};  // disk, tmpfs
    const double pass_aims[] = {1.15, 1.30};
    std::printf("  pass over 32767 records of 1024 bytes, against one pread per record and against\n"
                "  1 MiB reads (both with the writes), medians of the per-round ratios:\n");
    for (int i = 0; i < 2; ++i) {
        const auto* f =
            reporter.find(std::string("BM_pass_against_floors/") + place_args[i] + "/iterations:1/real_time");
        if (!f) continue;
        std::printf("    %-13s pass %.1f ms | one pread per record %.1f ms | 1 MiB reads %.1f ms\n",
                    f->label.c_str(), counter(f, "pass_ms"), counter(f, "record_reads_ms"),
                    counter(f, "large_reads_ms"));
        std::printf("    %-13s ratio to one pread per record %.2f, to 1 MiB reads %.2f (aim <= %.2f), %.0f rounds\n",
                    "", counter(f, "ratio_record_reads"), counter(f, "ratio_large_reads"), pass_aims[i],
                    counter(f, "rounds"));
        std::printf("    %-13s without the fsync: %.1f | %.1f | %.1f ms, ratios %.2f and %.2f\n", "",
                    counter(f, "pass_nofsync_ms"), counter(f, "record_reads_nofsync_ms"),
                    counter(f, "large_reads_nofsync_ms"), counter(f, "ratio_record_reads_nofsync"),
                    counter(f, "ratio_large_reads_nofsync"));
    }
    std::printf("  whole run (start to exit, the pause skipped) against a durable Python script,\n"
                "  and the 1 MiB-read floor as a program of its own:\n");
    for (const char* place : place_args) {
        const auto* f = reporter.find(std::string("BM_end_to_end/") + place + "/iterations:1/real_time");
        if (!f) continue;
        std::printf("    %-13s relevel %6.1f ms, Python %6.1f ms, ratio %.2f (aim <= 0.50), %.0f rounds\n",
                    f->label.c_str(), counter(f, "relevel_ms"), counter(f, "python_ms"),
                    counter(f, "ratio"), counter(f, "rounds"));
        std::printf("    %-13s floor   %6.1f ms, ratio to Python %.2f; relevel to the floor %.2f\n", "",
                    counter(f, "floor_ms"), counter(f, "ratio_floor"), counter(f, "ratio_to_floor"));
    }
    for (const char* records : {"1000", "32767"}) {
        const auto* p = reporter.find(std::string("BM_terminal_output/") + records +
                                      "/iterations:3/real_time");
        if (p)
            std::printf("  terminal output of a pass over %5s records: %.0f bytes (aim < 65536)\n",
                        records, counter(p, "terminal_bytes"));
    }
    if (const auto* c = reporter.find("BM_console_record/iterations:1048576"))
        std::printf("  the live display of one record on the terminal console: %.0f ns\n",
                    c->seconds * 1e9);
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
