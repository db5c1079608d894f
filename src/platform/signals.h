#pragma once
// Terminating signals (interrupt, terminate, hang-up) as the program sees them.
#include "platform/run_ends.h"

namespace relevel {

// Raised (raise_signal_end) to end the run because a terminating signal arrived; the run
// then ends through program_end with exit status 128 + signal.
struct SignalEnd {
    int signal;
};

class Signals {
public:
    virtual ~Signals() = default;
    // The number of a terminating signal that has arrived and not been taken yet, or 0.
    virtual int take_pending() = 0;
};

// Ends the run here if a terminating signal has arrived.
inline void honour_signals(Signals& signals) {
    if (int n = signals.take_pending()) raise_signal_end(n);
}

}  // namespace relevel
