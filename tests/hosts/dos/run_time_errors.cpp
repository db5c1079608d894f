// RTERRORS FILE: the run-time errors of the DOS program, each raised inside a step run
// under run_catching_ends with the vectors hooked as relevel hooks them: a divide error
// (INT 0), the heap exhausted, a failure of the standard library, then an end of the run
// and a signal. Writes one line to FILE: the kind and value each step came back with,
// whether INT 0 was back as before once the vectors were restored, and whether
// interrupts were enabled when the program's code began. Built as the DOS
// program is, from its host's and run-time's objects.
#include <string>
#include <vector>

#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/interrupt_hooks.h"
#include "platform/run_ends.h"

using namespace relevel;
using namespace relevel::dos;

namespace {

volatile int divisor = 0;

void divide(void*) {
    volatile int quotient = 100 / divisor;
    (void)quotient;
}

void exhaust_heap(void*) {
    std::vector<std::string*> taken;
    for (;;) taken.push_back(new std::string(1000, 'x'));
}

void too_long(void*) {
    std::string text;
    text.reserve(text.max_size() + 1);
}

void end_run(void*) { raise_run_ended(42); }

void end_by_signal(void*) { raise_signal_end(2); }

void append(std::string& line, const RunOutcome& outcome) {
    line += static_cast<char>('0' + static_cast<int>(outcome.kind));
    line += ':';
    line += std::to_string(outcome.value);
    line += ' ';
}

}  // namespace

extern "C" int dos_main() {
    // The interrupt flag as the start-up left it.
    uint16_t flags = 0;
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    char name[64] = {};
    const uint8_t length = peek_byte(dos_psp_segment, 0x80);
    uint16_t n = 0;
    for (uint16_t i = 0; i < length && n < sizeof name - 1; ++i) {
        const char ch = static_cast<char>(peek_byte(dos_psp_segment, static_cast<uint16_t>(0x81 + i)));
        if (ch != ' ' && ch != '\r') name[n++] = ch;
    }
    const uint32_t divide_vector = get_vector(0x00);
    hook_vectors();
    std::string line;
    for (void (*step)(void*) : {divide, exhaust_heap, too_long, end_run, end_by_signal})
        append(line, run_catching_ends(step, nullptr));
    restore_hooked_vectors();
    line += get_vector(0x00) == divide_vector ? "restored" : "not-restored";
    line += (flags & 0x0200) != 0 ? " interrupts-enabled" : " interrupts-disabled";

    Registers r;
    r.ax = 0x3C00;
    r.dx = offset_of(name);
    interrupt<0x21>(r);
    if (r.carry) return 1;
    const uint16_t handle = r.ax;
    r = {};
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(line.size());
    r.dx = offset_of(line.data());
    interrupt<0x21>(r);
    r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    interrupt<0x21>(r);
    return 0;
}
