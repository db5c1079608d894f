#pragma once
// The console side of a run: the platform parts the screen routines use, and the
// message line that show_message keeps.
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/pc_hardware.h"
#include "platform/tones.h"

namespace relevel {

struct Screen {
    Console& console;
    PcHardware& hardware;
    Clock& clock;
    ToneGenerator& tones;
    // The last text given to show_message, cut to 76 characters.
    std::string message_line;
};

}  // namespace relevel
