#pragma once
// A tone generator that records the tones asked for.
#include <functional>
#include <utility>
#include <vector>

#include "platform/tones.h"

namespace relevel::fakes {

class ToneRecorder final : public ToneGenerator {
public:
    void play(int frequency_hz, int ticks) override {
        tones.emplace_back(frequency_hz, ticks);
        if (on_play) on_play(frequency_hz);
    }
    std::vector<std::pair<int, int>> tones;  // frequency, ticks
    std::function<void(int)> on_play;        // e.g. to look at the screen at that moment
};

}  // namespace relevel::fakes
