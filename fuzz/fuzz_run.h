#pragma once
// One run of the program on the test console and the in-memory DOS, for the fuzz targets:
// every wait ends at once (a key is always waiting and the clock runs fast), and the
// display probe finds nothing, as on a plain monochrome adapter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_state.h"
#include "errors/program_end.h"
#include "fakes/fake_run.h"
#include "platform/run_time_error.h"

namespace relevel::fuzz {

struct FuzzRun : fakes::FakeRun<> {
    FuzzRun() : FakeRun(fakes::ScriptedHardware::nothing()) { console.keys = 1 << 20; }
};

// Runs one step of the program that may end the run: true when it returned normally.
template <typename Step>
bool returns(FuzzRun& run, Step step) {
    try {
        step(run.state);
        return true;
    } catch (const RunEnded&) {
        return false;
    }
}

inline std::string as_text(const uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Stops the fuzzer with a message naming the broken invariant.
[[noreturn]] inline void broken(const char* what) {
    __builtin_printf("invariant broken: %s\n", what);
    __builtin_trap();
}

inline void require(bool ok, const char* what) {
    if (!ok) broken(what);
}

}  // namespace relevel::fuzz
