#pragma once
// Where the terminal's bytes go: a file descriptor in the program, a string in the tests.
#include <chrono>
#include <optional>
#include <string_view>

namespace relevel {

class PosixSignals;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Sends all of `bytes`; throws RunTimeError{57} when they cannot be written, and
    // SignalEnd when a terminating signal ends a write that was held up.
    virtual void write(std::string_view bytes) = 0;
};

// Writes to a file descriptor (standard output unless told otherwise), retrying partial
// writes. When the descriptor takes no more bytes (a full pipe, a terminal stalled by
// Ctrl-S or a frozen link) it waits, and a terminating signal that has arrived by then, or
// arrives meanwhile, ends the write with SignalEnd for that signal, the rest unsent. Once
// the run is ending by a signal, held-up output is given up after a second; with
// give_up_after, held-up output is given up after that long in any case.
class FdSink final : public OutputSink {
public:
    explicit FdSink(int fd = 1, PosixSignals* signals = nullptr,
                    std::optional<std::chrono::milliseconds> give_up_after = std::nullopt)
        : fd_(fd), signals_(signals), give_up_after_(give_up_after) {}
    // Once a write has been given up, later writes send nothing: the output is taken to be
    // stalled for good, and the end of the run must not wait on it again.
    void write(std::string_view bytes) override;
    // Whether a write has been given up.
    bool abandoned() const { return abandoned_; }

private:
    int fd_;
    PosixSignals* signals_;
    std::optional<std::chrono::milliseconds> give_up_after_;
    bool abandoned_ = false;
};

}  // namespace relevel
