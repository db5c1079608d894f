// The ends of a run on DOS: a jump back to the innermost run_catching_ends, which gives
// the end as its outcome. Locals of the frames jumped over are not destroyed; what they
// held on the heap stays taken, a few bytes for each end of a run.
#include "hosts/dos/runtime/dos_runtime.h"
#include "hosts/dos/interrupt_hooks.h"
#include "platform/run_ends.h"
#include "platform/run_time_error.h"

namespace relevel {

namespace {

struct CatchPoint {
    DosJumpPoint registers;
    CatchPoint* outer;
};

// The innermost step running under run_catching_ends, and the end being brought to it.
// The one state of the jumps, kept here because an interrupt handler raises too.
CatchPoint* innermost = nullptr;
RunOutcome raised;

[[noreturn]] void raise_end(RunOutcome::Kind kind, int value) {
    raised = {kind, value};
    if (innermost == nullptr) {
        // Nothing to come back to: the program ends here, its vectors put back.
        dos::restore_hooked_vectors();
        asm volatile("int $0x21" : : "a"(uint16_t{0x4C02}));
        __builtin_unreachable();
    }
    dos_jump_back(&innermost->registers, 1);
}

}  // namespace

RunOutcome run_catching_ends(void (*body)(void*), void* context) {
    CatchPoint point;
    point.outer = innermost;
    innermost = &point;
    RunOutcome outcome;
    if (dos_save_point(&point.registers) == 0) {
        body(context);
    } else {
        outcome = raised;
    }
    innermost = point.outer;
    return outcome;
}

void raise_run_ended(int status) { raise_end(RunOutcome::Kind::ended, status); }

void raise_signal_end(int signal) { raise_end(RunOutcome::Kind::signal, signal); }

void raise_run_time_error(int number) { raise_end(RunOutcome::Kind::run_time_error, number); }

}  // namespace relevel

extern "C" void dos_divide_error() {
    relevel::raise_run_time_error(relevel::runtime_err::division_by_zero);
}
