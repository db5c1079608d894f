#include "host/dos_errors.h"

#include <cerrno>

#include "platform/dos_services.h"

namespace relevel {

namespace {

struct ErrnoMapping {
    int host;
    uint16_t dos;
};

constexpr ErrnoMapping errno_table[] = {
    {ENOENT, dos_err::file_not_found},
    {ENOTDIR, dos_err::path_not_found},
    {ENAMETOOLONG, dos_err::path_not_found},
    {ELOOP, dos_err::path_not_found},
    {EMFILE, dos_err::too_many_open_files},
    {ENFILE, dos_err::too_many_open_files},
    {EACCES, dos_err::access_denied},
    {EPERM, dos_err::access_denied},
    {EROFS, dos_err::access_denied},
    {EISDIR, dos_err::access_denied},
    {ETXTBSY, dos_err::access_denied},
    {EBADF, dos_err::invalid_handle},
    {ENOMEM, dos_err::insufficient_memory},
    {EWOULDBLOCK, dos_err::sharing_violation},  // flock: a lock held by another open
    {ENOSPC, dos_err::disk_full},
    {EDQUOT, dos_err::disk_full},
    {EFBIG, dos_err::disk_full},
};

}  // namespace

uint16_t dos_error_for_errno(int host_errno) {
    for (const ErrnoMapping& m : errno_table) {
        if (m.host == host_errno) return m.dos;
    }
    return dos_err::general_failure;
}

bool is_device_error(int host_errno) { return host_errno == EIO; }

}  // namespace relevel
