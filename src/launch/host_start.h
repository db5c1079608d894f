#pragma once
// What each host gives the programs: the host library built for the system (src/host or
// src/winhost) defines these, so that the mains of relevel and its tools are the same for
// every host.
#include <memory>

#include "hosted_dos/host_dos.h"
#include "platform/clock.h"

namespace relevel {

// The run of relevel on the host's console, from setting the console up to the line on
// standard error after the run: a console smaller than 80x25 is refused (status 1), then
// the main sequence runs under the error trap, the console is restored and the run
// report written. Gives the exit status.
int run_relevel_on_host_console();

// The host's DOS services over the current directory and the process environment.
std::unique_ptr<HostDos> make_host_dos();

// The host's clock, for a program without a console.
std::unique_ptr<Clock> make_host_clock();

}  // namespace relevel
