// Runs the benchmarks, then prints the figures that compare them: the pass against its
// floors on disk and on tmpfs, a whole run on each fixture against a plain Python script
// and against the 1 MiB-read floors as programs of their own, the terminal output of a
// pass, the processor share of a wait and the peak memory of a run on a small and on the
// largest user file; last, every aim of aims.h beside its figure, met or not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "aims.h"
#include "e2e_figures.h"
#include "rounds.h"
#include "user_file.h"

namespace {

using namespace relevel::bench;

// Keeps each run's time and counters for the summary, and shows one line per run: its
// time and label, or why it failed (the figures follow in the summary).
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;
        std::string label;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            if (run.error_occurred) {
                std::printf("%-52s FAILED: %s\n", run.benchmark_name().c_str(),
                            run.error_message.c_str());
                continue;
            }
            Figures f;
            f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            f.label = run.report_label;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
            std::printf("%-52s %10.1f ms  %s\n", run.benchmark_name().c_str(), f.seconds * 1e3,
                        f.label.c_str());
            figures[run.benchmark_name()] = f;
        }
        std::fflush(stdout);
    }

    const Figures* find(const std::string& name) const {
        auto i = figures.find(name);
        return i == figures.end() ? nullptr : &i->second;
    }

    std::map<std::string, Figures> figures;
};

double counter(const CollectingReporter::Figures* f, const std::string& name) {
    if (!f) return 0;
    auto i = f->counters.find(name);
    return i == f->counters.end() ? 0 : i->second;
}

bool has(const CollectingReporter::Figures* f, const std::string& name) {
    return f && f->counters.count(name);
}

// "0.93 (IQR 0.90-0.97)"
std::string ratio_text(const CollectingReporter::Figures* f, const std::string& key) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (IQR %.2f-%.2f)", counter(f, key), counter(f, key + "_q1"),
                  counter(f, key + "_q3"));
    return text;
}

void print_pass(const CollectingReporter& reporter) {
    std::printf("  pass over 32767 records of 1024 bytes, against the C floors: one pread per record\n"
                "  and 1 MiB reads (both with the writes; 1 MiB reads also with early write-back),\n"
                "  with the closing fsync and without it, and the file mapped and changed in place;\n"
                "  every run's result checked, medians of the per-round ratios:\n");
    for (int place = 0; place < 2; ++place) {
        const auto* f = reporter.find(pass_run(place));
        if (!f) continue;
        std::printf("    %-13s pass %.1f ms | one pread per record %.1f | 1 MiB reads %.1f | with "
                    "write-back %.1f\n",
                    f->label.c_str(), counter(f, "pass_ms"), counter(f, "record_reads_ms"),
                    counter(f, "large_reads_ms"), counter(f, "large_reads_wb_ms"));
        std::printf("    %-13s mmap floor %.1f ms, pass / mmap floor %s\n", "", counter(f, "mapped_ms"),
                    ratio_text(f, "pass/mapped").c_str());
        std::printf("    %-13s pass / one pread per record %s, / 1 MiB reads %s,\n", "",
                    ratio_text(f, "pass/record_reads").c_str(), ratio_text(f, "pass/large_reads").c_str());
        std::printf("    %-13s / 1 MiB reads with write-back %s; %.0f rounds\n", "",
                    ratio_text(f, "pass/large_reads_wb").c_str(), counter(f, "rounds"));
        std::printf("    %-13s without the fsync: %.1f | %.1f | %.1f ms, ratios %s and %s\n", "",
                    counter(f, "pass_nofsync_ms"), counter(f, "record_reads_nofsync_ms"),
                    counter(f, "large_reads_nofsync_ms"),
                    ratio_text(f, "pass/record_reads_nofsync").c_str(),
                    ratio_text(f, "pass/large_reads_nofsync").c_str());
    }
}

void print_end_to_end(const CollectingReporter& reporter) {
    std::printf("  whole runs (start to exit, the pause skipped), medians in ms and of the\n"
                "  per-round ratios, every run's result checked; the floors in C but the C++ one;\n"
                "  +wb: with early write-back; dd conv=fsync: the file read, written and synced:\n");
    for (const Fixture& fixture : fixtures()) {
        for (int place = 0; place < 2; ++place) {
            const auto* f = reporter.find(end_to_end_run(fixture.name, place));
            if (!f) continue;
            std::printf("    %s, %.0f rounds\n     ", f->label.c_str(), counter(f, "rounds"));
            for (std::size_t p = 0; p < e2e_program_count; ++p)
                if (has(f, std::string(e2e_keys[p]) + "_ms"))
                    std::printf(" %s %.1f", e2e_names[p], counter(f, std::string(e2e_keys[p]) + "_ms"));
            std::printf("\n");
            for (std::size_t p = 1; p < e2e_program_count; ++p) {
                const std::string key = ratio_key(run_relevel, p);
                if (!has(f, key)) continue;
                std::printf("      relevel / %-19s %s", e2e_names[p], ratio_text(f, key).c_str());
                const std::string to_python = ratio_key(p, run_python);
                if (has(f, to_python))
                    std::printf("   %s / Python %s", e2e_names[p], ratio_text(f, to_python).c_str());
                std::printf("\n");
            }
        }
    }
}

void print_others(const CollectingReporter& reporter) {
    for (const char* records : {"1000", "32767"}) {
        const auto* p = reporter.find(std::string("BM_terminal_output/") + records + "/iterations:3/real_time");
        if (p)
            std::printf("  terminal output of a pass over %5s records: %.0f bytes\n", records,
                        counter(p, "terminal_bytes"));
    }
    if (const auto* c = reporter.find("BM_console_record/iterations:1048576"))
        std::printf("  the live display of one record on the terminal console: %.0f ns\n", c->seconds * 1e9);
    for (const char* seconds : {"2", "15"}) {
        const auto* w = reporter.find(std::string("BM_wait_seconds/") + seconds + "/iterations:1/real_time");
        if (w)
            std::printf("  wait_seconds(%s): %.2f ms of processor time, %.3f%% of the wall time\n", seconds,
                        counter(w, "cpu_ms"), counter(w, "cpu_percent_of_wall"));
    }
    for (const char* args : {"100/32767", "32767/32767"}) {
        const auto* m = reporter.find(std::string("BM_peak_memory/") + args + "/iterations:1/real_time");
        if (m)
            std::printf("  peak resident size of a whole run on a %4.0f MiB user file: %.0f KiB\n",
                        counter(m, "file_mib"), counter(m, "peak_rss_kib"));
    }
}

// Every aim beside its figure; gives the number not met.
int print_aims(const CollectingReporter& reporter) {
    std::printf("\nAims\n");
    int missed = 0;
    for (const Aim& aim : aims()) {
        const auto* f = reporter.find(aim.run);
        if (!has(f, aim.figure)) {
            std::printf("  %-62s no figure (not run, or it failed)\n", aim.what.c_str());
            continue;
        }
        const double figure = counter(f, aim.figure);
        const bool met = aim.strict ? figure < aim.bound : figure <= aim.bound;
        missed += !met;
        const std::string shown = has(f, aim.figure + "_q1") ? ratio_text(f, aim.figure) : [&] {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", figure);
            return std::string(text);
        }();
        std::printf("  %-62s %-22s aim %s %.6g: %s\n", aim.what.c_str(), shown.c_str(),
                    aim.strict ? "<" : "<=", aim.bound, met ? "met" : "NOT MET");
    }
    return missed;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nCost figures\n");
    print_pass(reporter);
    print_end_to_end(reporter);
    print_others(reporter);
    print_aims(reporter);
    return 0;
}
