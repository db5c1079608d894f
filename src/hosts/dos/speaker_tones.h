#pragma once
// Tones on the PC speaker: PIT channel 2 at the frequency, gated through port 61h, for
// whole BIOS clock ticks, idling between them.
#include "platform/tones.h"

namespace relevel::dos {

class SpeakerTones final : public ToneGenerator {
public:
    // The tone starts on a tick of the BIOS clock and lasts `ticks` whole ticks.
    void play(int frequency_hz, int ticks) override;
};

}  // namespace relevel::dos
