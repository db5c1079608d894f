/*
 * Converts text between UTF-8 and UTF-16, and host paths between their `/` form and the prefixed
 * form of the file API. Each text conversion calls the system twice: first to measure, then to
 * fill a string of that size.
 */
#include "hosts/windows/wide_text.h"

#include <windows.h>

namespace relevel {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring api_path(std::string_view host_path) {
    std::wstring path = widen(host_path);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    if (path.starts_with(L"\\\\?\\")) return path;
    // `C:/BBS` becomes `\\?\C:\BBS`. A drive-relative `C:BBS` fails the third test and gets no
    // prefix, which would stop the API from resolving it.
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return path;
}

std::string host_path_from(std::wstring_view api) {
    std::wstring path(api);
    // Tested first, because the UNC form also starts with `\\?\`: `\\?\UNC\srv\share` ends as
    // `//srv/share`.
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        path = L"\\\\" + path.substr(8);
    } else if (path.starts_with(L"\\\\?\\")) {
        path = path.substr(4);
    }
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return narrow(path);
}

}  // namespace relevel
