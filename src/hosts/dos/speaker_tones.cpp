#include "hosts/dos/speaker_tones.h"

#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/dos_clock.h"

namespace relevel::dos {

namespace {

constexpr uint32_t pit_hz = 1193182;
constexpr uint16_t pit_command = 0x43;
constexpr uint16_t pit_channel_2 = 0x42;
constexpr uint16_t speaker_port = 0x61;
constexpr uint8_t speaker_bits = 0x03;  // gate of channel 2, speaker data

// The low word of the BIOS tick count at 0040:006C.
uint16_t tick_count() { return peek_word(0x0040, 0x006C); }

void wait_ticks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        const uint16_t at = tick_count();
        while (tick_count() == at) idle();
    }
}

}  // namespace

void SpeakerTones::play(int frequency_hz, int ticks) {
    if (ticks <= 0) return;
    wait_ticks(1);  // to the start of a tick, so the tone lasts whole ticks
    const bool sounds = frequency_hz >= 19 && frequency_hz <= 32767;
    if (sounds) {
        const uint32_t divisor = pit_hz / static_cast<uint32_t>(frequency_hz);
        port_out(pit_command, 0xB6);  // channel 2, low then high byte, square wave
        port_out(pit_channel_2, static_cast<uint8_t>(divisor));
        port_out(pit_channel_2, static_cast<uint8_t>(divisor >> 8));
        port_out(speaker_port, port_in(speaker_port) | speaker_bits);
    }
    wait_ticks(ticks);
    if (sounds) port_out(speaker_port, port_in(speaker_port) & ~speaker_bits);
}

}  // namespace relevel::dos
