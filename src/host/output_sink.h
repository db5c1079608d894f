#pragma once
// Where the terminal's bytes go: a file descriptor in the program, a string in the tests.
#include <string_view>

namespace relevel {

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Sends all of `bytes`; throws RunTimeError{57} when they cannot be written.
    virtual void write(std::string_view bytes) = 0;
};

// Writes to a file descriptor (standard output unless told otherwise), retrying partial
// and interrupted writes.
class FdSink final : public OutputSink {
public:
    explicit FdSink(int fd = 1) : fd_(fd) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
};

}  // namespace relevel
