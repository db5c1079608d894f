// The POSIX host objects of a run.
#include "hosts/posix/host_platform.h"

#include <cstdlib>

#include "hosts/posix/locale_charset.h"

namespace relevel {

// Members are built in the order the class declares them, not this list's: signals and monochrome
// must stay ahead of console, and console ahead of tones.
HostPlatform::HostPlatform(int input_fd, int output_fd)
    : monochrome(monochrome_requested(std::getenv("NO_COLOR"), std::getenv("TERM"))),
      console(signals, monochrome, locale_codeset(), input_fd, output_fd),
      tones(console),
      hardware(monochrome) {}

Platform HostPlatform::platform() { return Platform{console, clock, tones, hardware, dos, signals}; }

}  // namespace relevel
