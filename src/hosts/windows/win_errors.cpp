#include "hosts/windows/win_errors.h"

#include <windows.h>

#include "platform/dos_services.h"
#include "hosts/windows/wide_text.h"

namespace relevel {

namespace {

constexpr HostErrorRow windows_rows[] = {
    {ERROR_FILE_NOT_FOUND, dos_err::file_not_found},
    {ERROR_PATH_NOT_FOUND, dos_err::path_not_found},
    {ERROR_INVALID_NAME, dos_err::path_not_found},
    {ERROR_BAD_PATHNAME, dos_err::path_not_found},
    {ERROR_DIRECTORY, dos_err::path_not_found},
    {ERROR_FILENAME_EXCED_RANGE, dos_err::path_not_found},
    {ERROR_INVALID_DRIVE, dos_err::path_not_found},
    {ERROR_BAD_NETPATH, dos_err::path_not_found},
    {ERROR_TOO_MANY_OPEN_FILES, dos_err::too_many_open_files},
    {ERROR_ACCESS_DENIED, dos_err::access_denied},
    {ERROR_NETWORK_ACCESS_DENIED, dos_err::access_denied},
    {ERROR_INVALID_HANDLE, dos_err::invalid_handle},
    {ERROR_NOT_ENOUGH_MEMORY, dos_err::insufficient_memory},
    {ERROR_OUTOFMEMORY, dos_err::insufficient_memory},
    {ERROR_SHARING_VIOLATION, dos_err::sharing_violation},
    {ERROR_LOCK_VIOLATION, dos_err::lock_violation},
    {ERROR_HANDLE_DISK_FULL, dos_err::disk_full},
    {ERROR_DISK_FULL, dos_err::disk_full},
    {ERROR_FILE_TOO_LARGE, dos_err::disk_full},
    // Device errors, with the critical-error code DOS gives the ones it has one for.
    {ERROR_WRITE_PROTECT, 0, critical_err::write_protect},
    {ERROR_NOT_READY, 0, critical_err::not_ready},
    {ERROR_CRC, 0},
    {ERROR_SECTOR_NOT_FOUND, 0},
    {ERROR_SEEK, 0},
    {ERROR_READ_FAULT, 0, critical_err::read_fault},
    {ERROR_WRITE_FAULT, 0, critical_err::write_fault},
    {ERROR_GEN_FAILURE, 0, critical_err::general_failure},
    {ERROR_IO_DEVICE, 0},
    {ERROR_DEVICE_NOT_CONNECTED, 0, critical_err::not_ready},
};

constexpr DosErrorTable table{windows_rows};

}  // namespace

const DosErrorTable& windows_errors() { return table; }

std::string windows_error_text(long error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(error), 0,
                                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 ? narrow(std::wstring_view(text, n)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) return "Windows error " + std::to_string(error);
    return message;
}

}  // namespace relevel
