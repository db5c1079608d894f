#include "winhost/win_tones.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace relevel {

namespace {

// The frequencies Beep can sound.
constexpr int lowest_hz = 37;
constexpr int highest_hz = 32767;

}  // namespace

void WinTones::play(int frequency_hz, int ticks) {
    console_.present();
    const auto start = std::chrono::steady_clock::now();
    const double span = std::max(ticks, 0) * (clock_tick_microseconds / 1e6);
    if (frequency_hz > 0 && ticks > 0) {
        auto ms = static_cast<DWORD>(std::max(1.0, span * 1000.0 + 0.5));
        bool sounded = frequency_hz >= lowest_hz && frequency_hz <= highest_hz &&
                       Beep(static_cast<DWORD>(frequency_hz), ms);
        if (!sounded) console_.bell();
    }
    std::this_thread::sleep_until(start + std::chrono::microseconds(std::llround(span * 1e6)));
}

}  // namespace relevel
