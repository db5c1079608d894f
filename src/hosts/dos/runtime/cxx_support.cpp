// What the C++ run-time hands to a library without exceptions: each failure of the
// standard library (a length beyond the largest, a bad index) ends in the error trap as
// a run-time error, memory exhaustion as error 7 and every other as error 5.
#include <bits/functexcept.h>

#include "platform/run_ends.h"
#include "platform/run_time_error.h"

namespace std {

void __throw_bad_alloc() { relevel::raise_run_time_error(relevel::runtime_err::out_of_memory); }
void __throw_bad_array_new_length() {
    relevel::raise_run_time_error(relevel::runtime_err::out_of_memory);
}
void __throw_length_error(const char*) {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}
void __throw_logic_error(const char*) {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}
void __throw_out_of_range(const char*) {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}
void __throw_out_of_range_fmt(const char*, ...) {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}

}  // namespace std

extern "C" {

[[noreturn]] void abort() {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}

[[noreturn]] void __cxa_pure_virtual() {
    relevel::raise_run_time_error(relevel::runtime_err::illegal_function_call);
}

// Objects with static storage are never destroyed: the program ends through DOS.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

}  // extern "C"
