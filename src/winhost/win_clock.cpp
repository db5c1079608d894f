#include "winhost/win_clock.h"

#include <cmath>
#include <initializer_list>

namespace relevel {

double WinClock::seconds_since_midnight() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A leap second (wSecond 60) is held at the last second of the day.
    int second = now.wSecond < 60 ? now.wSecond : 59;
    return now.wHour * 3600 + now.wMinute * 60 + second + now.wMilliseconds / 1000.0;
}

void WinClock::nap(double seconds) {
    if (!(seconds > 0)) return;
    constexpr double longest_ms = 0x7FFFFFFF;  // below INFINITE
    auto ms = static_cast<DWORD>(std::fmin(std::ceil(seconds * 1000.0), longest_ms));
    // Only what happens during the nap ends it: a handle already signalled (a signal or
    // input not taken yet) would end every nap at once.
    HANDLE handles[2];
    DWORD count = 0;
    for (HANDLE h : {wake_, console_input_}) {
        if (h != nullptr && WaitForSingleObject(h, 0) == WAIT_TIMEOUT) handles[count++] = h;
    }
    if (count == 0 || WaitForMultipleObjects(count, handles, FALSE, ms) == WAIT_FAILED) {
        Sleep(ms);
    }
}

}  // namespace relevel
