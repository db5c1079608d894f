// WCLEVELS.EXE: the census of wclevels (census.h) as a DOS program, built as RELEVEL.EXE
// is. DOS resolves the names itself: the user file is shown by its DOS name, and no name
// has rivals. The census goes to standard output, a failure to standard error, with CR LF
// line ends; the errorlevel is the hosted program's exit status. The interrupt vectors
// are taken over as relevel takes them (a divide error and a device error end the census
// as run-time errors; a Ctrl-C is not taken) and put back at the end.
#include <string>
#include <string_view>

#include "census.h"
#include "dos_runtime/dos_runtime.h"
#include "doshost/dos_clock.h"
#include "doshost/int21_dos.h"
#include "doshost/interrupt_hooks.h"
#include "driver/run_state.h"
#include "offscreen.h"
#include "terminal_screen/emulated_pc.h"

namespace relevel::census {

namespace {

class DosCensus final : public CensusHost {
public:
    std::string shown(std::string_view cp437) const override { return std::string(cp437); }
    std::string not_found_where(std::string_view) const override { return {}; }
    std::string rivals(const std::string&, std::string_view) const override { return {}; }
    std::string missing(const std::string&, std::string not_found) const override {
        return not_found;
    }
    std::string user_file(std::string_view dos_name) const override {
        return std::string(dos_name);
    }
};

// Writes text to a DOS handle, each "\n" as CR LF.
void write_text(uint16_t handle, std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    dos::Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(out.size());
    r.dx = dos::offset_of(out.data());
    dos::interrupt<0x21>(r);
}

constexpr uint16_t standard_output = 1;
constexpr uint16_t standard_error = 2;

}  // namespace

}  // namespace relevel::census

extern "C" int dos_main() {
    using namespace relevel;
    using namespace relevel::census;
    dos::hook_vectors();
    // On the heap: the data segment's stack is kept small.
    auto* console = new OffscreenConsole;
    auto* clock = new dos::DosClock;
    auto* tones = new SilentTones;
    auto* hardware = new EmulatedPc(true);
    auto* dos = new dos::Int21Dos;
    auto* signals = new NoSignals;
    auto* state = new RunState(Platform{*console, *clock, *tones, *hardware, *dos, *signals});
    const DosCensus host;
    auto* census = new Census;
    const CensusEnd end = take_census(*state, host, *census);
    dos::restore_hooked_vectors();
    if (end.status != 0) {
        write_text(standard_error, "wclevels: " + end.message + "\n");
        return end.status;
    }
    write_text(standard_output, format_census(*census, host));
    return 0;
}
