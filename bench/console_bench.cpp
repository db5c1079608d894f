// The console's share of the pass: what one record's live display costs on the terminal
// console (the frame point at the head of the record, then the moves and prints of the
// display), with the output going to /dev/null. A record that is not drawn costs its
// shadow-screen writes and no clock reading.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "hosts/posix/posix_signals.h"
#include "hosts/posix/terminal_console.h"

namespace relevel::bench {
namespace {

void BM_console_record(benchmark::State& st) {
    PosixSignals signals;
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int null_out = ::open("/dev/null", O_WRONLY);
    std::size_t bytes = 0;
    {
        TerminalConsole console(signals, false, "UTF-8", null_in, null_out);
        console.present();
        const std::size_t before = console.renderer().bytes_sent();
        const std::string names[2] = {"FIRST USER", "A USER NAME OF 25 LETTERS"};
        const std::string levels[2] = {"NEWUSER", "DONOR"};
        const std::string_view spaces = "                              ";
        std::size_t n = 0;
        for (auto _ : st) {
            console.present_due();
            const std::string& name = names[n & 1];
            console.move_to(12, 34);
            console.print(name);
            console.print(spaces.substr(0, 30 - name.size()));
            console.move_to(14, 34);
            console.print(levels[n & 1]);
            console.print(spaces.substr(0, 10));
            ++n;
        }
        bytes = console.renderer().bytes_sent() - before;
        console.restore();
    }
    ::close(null_in);
    ::close(null_out);
    st.counters["terminal_bytes"] = static_cast<double>(bytes);
    st.SetItemsProcessed(st.iterations());
}

BENCHMARK(BM_console_record)->Iterations(1 << 20);

}  // namespace
}  // namespace relevel::bench
