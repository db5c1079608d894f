// The C floor program built as C++, linked with the C++ run-time.
#include "floor_main.c"
