#include "hosts/dos/interrupt_hooks.h"

#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

namespace {

struct Hook {
    uint8_t vector;
    void (*handler)();
    uint32_t saved;
};

// The vectors in force before the run, kept where every way out finds them: like the
// flags the handlers set, state of the machine's, not of the run.
Hook hooks[] = {
    {0x00, dos_divide_stub, 0},
    {0x1B, dos_break_stub, 0},
    {0x23, dos_break_stub, 0},
    {0x24, dos_critical_stub, 0},
};
bool hooked = false;

}  // namespace

void hook_vectors() {
    if (hooked) return;
    for (Hook& hook : hooks) hook.saved = get_vector(hook.vector);
    hooked = true;
    for (Hook& hook : hooks) set_vector(hook.vector, code_address(hook.handler));
}

void restore_hooked_vectors() {
    if (!hooked) return;
    for (Hook& hook : hooks) set_vector(hook.vector, hook.saved);
    hooked = false;
}

}  // namespace relevel::dos
