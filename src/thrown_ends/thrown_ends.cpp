// The ends of a run on the hosted builds: thrown, and caught where the run comes back.
#include <exception>
#include <new>

#include "platform/run_ends.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace relevel {

RunOutcome run_catching_ends(void (*body)(void*), void* context) {
    using Kind = RunOutcome::Kind;
    try {
        body(context);
        return {};
    } catch (const RunEnded& ended) {
        return {Kind::ended, ended.status};
    } catch (const SignalEnd& signal) {
        return {Kind::signal, signal.signal};
    } catch (const RunTimeError& error) {
        return {Kind::run_time_error, error.number};
    } catch (const std::bad_alloc&) {
        return {Kind::run_time_error, runtime_err::out_of_memory};
    } catch (const std::exception&) {
        return {Kind::run_time_error, runtime_err::illegal_function_call};
    }
}

void raise_run_ended(int status) { throw RunEnded{status}; }

void raise_signal_end(int signal) { throw SignalEnd{signal}; }

void raise_run_time_error(int number) { throw RunTimeError{number}; }

}  // namespace relevel
