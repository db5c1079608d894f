#include "main_support/host_start.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "hosts/windows/wide_text.h"
#include "hosts/windows/win_errors.h"

namespace relevel {

namespace {

// The OEM code page of the system's locale. GetOEMCP() would give UTF-8: the programs'
// manifest makes UTF-8 their code page (activeCodePage).
UINT system_oem_code_page() {
    wchar_t text[8] = {};
    UINT code_page = 0;
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE, text, 8) > 0) {
        for (const wchar_t* c = text; *c >= L'0' && *c <= L'9'; ++c)
            code_page = code_page * 10 + static_cast<UINT>(*c - L'0');
    }
    return code_page != 0 ? code_page : 437;
}

// Text for a file or a pipe as Windows tools write it there: in the console's code page,
// or the OEM code page when there is no console, '?' for a character it lacks, and CR LF
// line ends.
std::string code_page_text(std::string_view utf8) {
    std::wstring wide;
    for (wchar_t c : widen(utf8)) {
        if (c == L'\n') wide += L'\r';
        wide += c;
    }
    if (wide.empty()) return {};
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) code_page = system_oem_code_page();
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                         nullptr, 0, "?", nullptr);
    if (size <= 0) return std::string(utf8);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), length, out.data(), size,
                        "?", nullptr);
    return out;
}

// Writes text to a standard handle: wide characters, with CR LF line ends, to a console;
// to a file or a pipe, standard output as Windows tools write it (code_page_text) and
// standard error as it is. Gives 0 or the Windows error.
long write_handle(DWORD which, std::string_view utf8) {
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    DWORD mode = 0;
    if (GetConsoleMode(h, &mode)) {
        std::wstring wide;
        for (wchar_t c : widen(utf8)) {
            if (c == L'\n') wide += L'\r';
            wide += c;
        }
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            const DWORD count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
            if (!WriteConsoleW(h, wide.data() + done, count, &written, nullptr) || written == 0)
                return static_cast<long>(GetLastError());
            done += written;
        }
        return 0;
    }
    const std::string text = which == STD_OUTPUT_HANDLE ? code_page_text(utf8) : std::string(utf8);
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
        if (!WriteFile(h, text.data() + done, count, &written, nullptr) || written == 0)
            return static_cast<long>(GetLastError());
        done += written;
    }
    return 0;
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    // Windows' own spelling of the help option is taken as --help.
    for (int i = 0; i < count; ++i)
        arguments.push_back(i > 0 && std::wstring_view(wide[i]) == L"/?" ? "--help"
                                                                         : narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

long write_standard_output(std::string_view text) { return write_handle(STD_OUTPUT_HANDLE, text); }

void write_standard_error(std::string_view text) { write_handle(STD_ERROR_HANDLE, text); }

std::string standard_output_error_text(long error) { return windows_error_text(error); }

}  // namespace relevel
