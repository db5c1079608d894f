#pragma once
// Side-by-side timing: programs run in turn on the same file, round after round, and the
// median of the ratios each round gives. A ratio taken within one round compares runs made
// moments apart, so a machine that is busier in one round than in the next moves both
// sides alike; the median drops the rounds a burst of other work spoiled.
#include <sys/vfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace relevel::bench {

// Rounds per comparison, the fewest for a ratio an aim reads: one 25-round median still
// moved by up to 17 % between runs on a busy machine, so the summary gives the IQR too.
constexpr int comparison_rounds = 25;

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The wall time of one call, in seconds.
inline double seconds_of(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the file's dirty pages out, so that the next timed run starts from a clean file
// and pays for no write-back left by the run before it.
inline void settle(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + file.string());
    ::close(fd);
}

// The directories the figures are taken on: the disk the build lies on, and tmpfs.
struct Place {
    const char* name;
    std::filesystem::path dir;
};

inline std::vector<Place> places() {
    return {{"disk", RELEVEL_BENCH_DISK_DIR}, {"tmpfs", "/dev/shm"}};
}

// The kind of file system dir lies on, as df -T names the common ones.
inline std::string file_system_of(const std::filesystem::path& dir) {
    struct statfs s {};
    if (::statfs(dir.c_str(), &s) != 0) return "unknown";
    switch (static_cast<unsigned long>(s.f_type)) {
        case 0x01021994: return "tmpfs";
        case 0xEF53: return "ext4";
        case 0x58465342: return "xfs";
        case 0x9123683E: return "btrfs";
        case 0x794C7630: return "overlay";
        default: return "other";
    }
}

// Runs each program once per round, in an order that turns by one each round so none
// always goes first; gives each program's times, round by round (none for a program left
// empty).
inline std::vector<std::vector<double>> alternate(
    const std::vector<std::function<double()>>& programs, int rounds) {
    std::vector<std::vector<double>> times(programs.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const std::size_t p = (i + static_cast<std::size_t>(round)) % programs.size();
            if (programs[p]) times[p].push_back(programs[p]());
        }
    return times;
}

// The per-round ratios a[i] / b[i].
inline std::vector<double> ratios_of(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return ratios;
}

// The median of the per-round ratios a[i] / b[i].
inline double median_ratio(const std::vector<double>& a, const std::vector<double>& b) {
    return median(ratios_of(a, b));
}

// The value below which a share q (0 to 1) of the values lie, interpolated between ranks.
inline double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(rank);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

// A ratio as the figures give it: the median of the per-round ratios and their
// interquartile range.
struct RatioFigure {
    double median = 0;
    double q1 = 0;
    double q3 = 0;
};

inline RatioFigure ratio_figure(const std::vector<double>& a, const std::vector<double>& b) {
    const std::vector<double> r = ratios_of(a, b);
    return {median(r), quantile(r, 0.25), quantile(r, 0.75)};
}

}  // namespace relevel::bench
