#pragma once
// The platform parts a census needs besides the files: a console that keeps its screen in
// memory (the data-file readers show the BBS name; nothing reaches the terminal), silent
// tones, no signals.
#include "hosted_console/offscreen_console.h"
#include "platform/signals.h"
#include "platform/tones.h"

namespace relevel::census {

class SilentTones final : public ToneGenerator {
public:
    void play(int, int) override {}
};

class NoSignals final : public Signals {
public:
    int take_pending() override { return 0; }
};

}  // namespace relevel::census
