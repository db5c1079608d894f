#include "host_common/run_report.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace relevel {

void write_run_report(const RunState& state, const HostDos& dos) {
    const std::string line = run_report_line(state, dos) + "\n";
    // A terminal whose output is stopped (Ctrl-S, a frozen link) would hold the end of the
    // run, one a signal has cut short too: on a terminal the line is written without
    // blocking, and left out when the terminal takes none of it within a second.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const int flags = terminal ? ::fcntl(STDERR_FILENO, F_GETFL) : -1;
    if (flags >= 0) ::fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
    constexpr int tries = 50;
    const timespec pause{0, 20'000'000};
    std::size_t done = 0;
    for (int busy = 0; done < line.size() && busy < tries;) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ++busy;
            ::nanosleep(&pause, nullptr);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (flags >= 0) ::fcntl(STDERR_FILENO, F_SETFL, flags);
}

}  // namespace relevel
