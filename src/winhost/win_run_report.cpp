#include "launch/run_report.h"

#include <windows.h>

#include <string>

#include "winhost/wide_text.h"

namespace relevel {

// The line goes where the console's cursor stands after the run, whole.
void write_run_report(const RunState& state, const HostDos& dos, bool /*screen_shown*/) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(err, &mode)) {
        const std::wstring line = widen(run_report_line(state, dos)) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const std::string line = run_report_line(state, dos) + "\n";
    DWORD written = 0;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace relevel
