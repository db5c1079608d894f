// Loaded into the real program (LD_PRELOAD) by the end-to-end benchmark, never into a
// normal run: a nap takes no time and moves the time of day on by as much instead, so the
// one-second pause before the pass is over at once while the program itself runs as it
// ships. The monotonic clocks, which the terminal output and the file layer go by, are
// left alone.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

// The time the naps have skipped; a preloaded library has nowhere else to keep it.
std::atomic<int64_t> skipped_ns{0};

using ClockGettime = int (*)(clockid_t, timespec*);

ClockGettime next_clock_gettime() {
    static const auto next = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return next;
}

}  // namespace

extern "C" int nanosleep(const timespec* requested, timespec* remaining) {
    skipped_ns += int64_t{requested->tv_sec} * 1000000000 + requested->tv_nsec;
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
}

extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept {
    const int rc = next_clock_gettime()(clock, now);
    if (rc != 0 || clock != CLOCK_REALTIME) return rc;
    const int64_t ns = int64_t{now->tv_sec} * 1000000000 + now->tv_nsec + skipped_ns.load();
    now->tv_sec = static_cast<time_t>(ns / 1000000000);
    now->tv_nsec = static_cast<long>(ns % 1000000000);
    return 0;
}
