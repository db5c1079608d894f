#pragma once
// The interrupt vectors the DOS program takes over for its run: INT 0 (divide error),
// INT 1Bh (Ctrl-Break), INT 23h (Ctrl-C) and INT 24h (critical error). Each is put back
// on every way out: at the end of dos_main, and when an end finds nothing to come back to.

namespace relevel::dos {

// Saves the four vectors and points them at the program's handlers.
void hook_vectors();
// Puts back every vector hook_vectors took; nothing when none is taken.
void restore_hooked_vectors();

}  // namespace relevel::dos
