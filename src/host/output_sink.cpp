#include "host/output_sink.h"

#include <unistd.h>

#include <cerrno>

#include "platform/run_time_error.h"

namespace relevel {

void FdSink::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw RunTimeError{runtime_err::device_io};
        }
        if (n == 0) throw RunTimeError{runtime_err::device_io};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace relevel
