#include "hosts/windows/win_clock.h"

#include <initializer_list>

namespace relevel {

int32_t WinClock::hundredths_since_midnight() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A leap second (wSecond 60) is held at the last second of the day.
    const int32_t second = now.wSecond < 60 ? now.wSecond : 59;
    return ((now.wHour * 60 + now.wMinute) * 60 + second) * 100 + now.wMilliseconds / 10;
}

void WinClock::nap(int32_t hundredths) {
    if (hundredths <= 0) return;
    // At most a day's hundredths, so the milliseconds stay below INFINITE.
    const int32_t capped = hundredths < hundredths_per_day ? hundredths : hundredths_per_day;
    const auto ms = static_cast<DWORD>(capped) * 10;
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
