#pragma once
// The console of the tests: the shadow screen, typed lines and keys from queues, and a
// log of bells, presents and due points. read_line echoes the typed text like the
// terminal console (it stops before column 79) and gives the empty line when the queue is
// empty.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hosted_console/offscreen_console.h"
#include "platform/signals.h"

namespace relevel::fakes {

class TestConsole final : public OffscreenConsole {
public:
    std::string read_line() override {
        ++presents;
        if (on_read_line) on_read_line();
        fault = LineFault::none;
        if (!faults.empty()) {
            fault = faults.front();
            faults.pop_front();
        }
        places.clear();
        if (!untaken.empty()) {
            places = untaken.front();
            untaken.pop_front();
        }
        if (lines.empty()) return {};
        std::string line = lines.front();
        lines.pop_front();
        std::string echoed;
        for (char c : line) {
            if (screen.column() + static_cast<int>(echoed.size()) >= 79) break;
            echoed += c;
        }
        screen.put(echoed);
        return echoed;
    }
    LineFault line_fault() const override { return fault; }
    std::vector<std::size_t> untaken_places() const override { return places; }
    bool key_pressed() override {
        ++key_checks;
        if (on_key_check) on_key_check();
        if (keys <= 0) return false;
        --keys;
        return true;
    }
    void bell() override { ++bells; }
    void present() override { ++presents; }
    void present_due() override {
        ++due_points;
        if (on_present_due) on_present_due();
    }

    std::deque<std::string> lines;  // lines the operator types, in order
    std::deque<LineFault> faults;   // the fault of each line read, in order; then none
    LineFault fault = LineFault::none;  // of the last line read
    // The untaken places of each line read, in order; then none.
    std::deque<std::vector<std::size_t>> untaken;
    std::vector<std::size_t> places;  // of the last line read
    int keys = 0;                   // keys waiting in the keyboard buffer
    int key_checks = 0;
    int bells = 0;
    int presents = 0;
    int due_points = 0;  // calls of present_due
    // Called before each read_line and key check; may throw (a signal, a run-time error).
    std::function<void()> on_read_line;
    std::function<void()> on_key_check;
    std::function<void()> on_present_due;
};

// Signals that arrive when the test says so.
class FakeSignals final : public Signals {
public:
    int take_pending() override {
        int n = pending;
        pending = 0;
        return n;
    }
    int pending = 0;
};

}  // namespace relevel::fakes
