#pragma once
// Tones through Beep. play() returns only when the full duration has passed by the steady
// clock, also where Beep returns at once (no sound device) or cannot sound the frequency
// (outside 37-32767 Hz), when the console's bell stands in for the tone.
#include "platform/console.h"
#include "platform/tones.h"

namespace relevel {

class WinTones final : public ToneGenerator {
public:
    explicit WinTones(Console& console) : console_(console) {}
    // Shows the screen first (console.present()), then sounds the tone.
    void play(int frequency_hz, int ticks) override;

private:
    Console& console_;
};

}  // namespace relevel
