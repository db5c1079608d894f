#include "hosts/windows/win_tones.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
    const auto span =
        std::chrono::microseconds(int64_t{std::max(ticks, 0)} * clock_tick_microseconds);
    if (frequency_hz > 0 && ticks > 0) {
        auto ms = static_cast<DWORD>(std::max<int64_t>(1, (span.count() + 500) / 1000));
        bool sounded = frequency_hz >= lowest_hz && frequency_hz <= highest_hz &&
                       Beep(static_cast<DWORD>(frequency_hz), ms);
        if (!sounded) console_.bell();
    }
    // One sleep may end before the time asked (Sleep counts whole milliseconds, and wakes
    // early where the clock runs coarse or the machine is loaded): the tone lasts until the
    // clock says it has.
    const auto end = start + span;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(1)));
    }
}

}  // namespace relevel
