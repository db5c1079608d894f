#pragma once
// A clock for the tests. Either it plays a script of readings (hundredths of a second
// since midnight), repeating the last one, or, with an empty script, it advances by
// `step` hundredths at every reading. Naps are counted and advance nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace relevel::fakes {

class ScriptedClock final : public Clock {
public:
    int32_t hundredths_since_midnight() override {
        ++readings;
        if (!script.empty()) {
            int32_t t = script[next < script.size() ? next : script.size() - 1];
            if (next < script.size()) ++next;
            return t;
        }
        int32_t t = now;
        now += step;
        if (now >= hundredths_per_day) now -= hundredths_per_day;
        return t;
    }
    void nap(int32_t hundredths) override {
        ++naps;
        napped += hundredths;
    }

    std::vector<int32_t> script;
    std::size_t next = 0;
    int32_t now = 3600000;  // 10:00:00
    int32_t step = 5;
    int readings = 0;
    int naps = 0;
    int32_t napped = 0;
};

}  // namespace relevel::fakes
