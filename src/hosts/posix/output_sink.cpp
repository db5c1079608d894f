#include "hosts/posix/output_sink.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>

#include "hosts/posix/posix_signals.h"
#include "platform/run_time_error.h"

namespace relevel {

namespace {

// A signal that lands just before a wait begins is seen within this time.
constexpr int signal_check_ms = 200;
// Once the run is ending by a signal, output is given this long to move again: a slow
// terminal still shows the last screen, a stalled one holds nothing up.
constexpr auto ending_grace = std::chrono::seconds(1);
// At most this much per write: a pipe that polls writable takes it without blocking, so
// the wait happens in poll, where a signal always ends it, and not inside write.
constexpr std::size_t chunk = 4096;

}  // namespace

void FdSink::write(std::string_view bytes) {
    using Clock = std::chrono::steady_clock;
    bool held_up = false;
    Clock::time_point held_since{};
    auto hold_up = [&] {
        if (!held_up) held_since = Clock::now();
        held_up = true;
    };
    while (!bytes.empty() && !abandoned_) {
        if (held_up && signals_ != nullptr && signals_->terminating_pending()) {
            abandoned_ = true;
            honour_signals(*signals_);
        }
        if (held_up) {
            std::optional<Clock::duration> limit = give_up_after_;
            if (signals_ != nullptr && signals_->ending() && (!limit || *limit > ending_grace))
                limit = ending_grace;
            if (limit && Clock::now() - held_since >= *limit) {
                abandoned_ = true;
                return;
            }
        }
        pollfd p{fd_, POLLOUT, 0};
        const int ready = poll(&p, 1, held_up ? signal_check_ms : 0);
        if (ready < 0 && errno != EINTR) throw RunTimeError{runtime_err::device_io};
        if (ready <= 0) {
            hold_up();
            continue;
        }
        const std::size_t asked = std::min(bytes.size(), chunk);
        const ssize_t n = ::write(fd_, bytes.data(), asked);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < asked) hold_up();
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            hold_up();
        } else {
            throw RunTimeError{runtime_err::device_io};
        }
    }
}

}  // namespace relevel
