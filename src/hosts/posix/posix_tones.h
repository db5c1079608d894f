#pragma once
// Tones: on a Linux virtual console a real tone through its tone ioctl, elsewhere the
// terminal's bell. Either way play() returns only when the full duration has passed.
#include "platform/console.h"
#include "platform/tones.h"

namespace relevel {

class PosixTones final : public ToneGenerator {
public:
    // Looks for a virtual console on standard output, then standard input.
    explicit PosixTones(Console& console);
    // Shows the screen first (console.present()), then sounds the tone.
    void play(int frequency_hz, int ticks) override;
    bool on_virtual_console() const { return tone_fd_ >= 0; }

private:
    Console& console_;
    int tone_fd_ = -1;
};

}  // namespace relevel
