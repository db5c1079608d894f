#include "hosts/windows/win_platform.h"

#include <cstdlib>

namespace relevel {

namespace {

// The handle when it is a console's input, for naps that end when a key comes.
HANDLE console_input_or_null(HANDLE input) {
    DWORD mode = 0;
    return GetConsoleMode(input, &mode) ? input : nullptr;
}

}  // namespace

WinPlatform::WinPlatform(HANDLE input, HANDLE output)
    : monochrome(monochrome_requested(std::getenv("NO_COLOR"), std::getenv("TERM"))),
      console(input, output, monochrome, &signals, signals.wake_event()),
      clock(console_input_or_null(input), signals.wake_event()),
      tones(console),
      hardware(monochrome) {}

Platform WinPlatform::platform() { return Platform{console, clock, tones, hardware, dos, signals}; }

}  // namespace relevel
