#include "winhost/win_tones.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace relevel {

void WinTones::play(int frequency_hz, int ticks) {
    console_.present();
    const auto start = std::chrono::steady_clock::now();
    const double span = std::max(ticks, 0) * clock_tick_seconds;
    if (frequency_hz > 0 && ticks > 0) {
        auto ms = static_cast<DWORD>(std::max(1.0, span * 1000.0 + 0.5));
        if (!Beep(static_cast<DWORD>(frequency_hz), ms)) console_.bell();
    }
    std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(span)));
}

}  // namespace relevel
