#pragma once
// A clock for the tests. Either it plays a script of readings (seconds since midnight),
// repeating the last one, or, with an empty script, it advances by `step` seconds at
// every reading. Naps are counted and advance nothing.
#include <cstddef>
#include <vector>

#include "platform/clock.h"

namespace relevel::fakes {

class ScriptedClock final : public Clock {
public:
    double seconds_since_midnight() override {
        ++readings;
        if (!script.empty()) {
            double t = script[next < script.size() ? next : script.size() - 1];
            if (next < script.size()) ++next;
            return t;
        }
        double t = now;
        now += step;
        if (now >= 86400.0) now -= 86400.0;
        return t;
    }
    void nap(double seconds) override {
        ++naps;
        napped += seconds;
    }

    std::vector<double> script;
    std::size_t next = 0;
    double now = 36000.0;   // 10:00:00
    double step = 0.05;
    int readings = 0;
    int naps = 0;
    double napped = 0.0;
};

}  // namespace relevel::fakes
