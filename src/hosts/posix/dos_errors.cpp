/*
 * Maps errno values to DOS error codes through one constant table, which the inline helpers in the
 * header query by way of errno_errors. Several errno values may share a DOS code, so the mapping
 * cannot be reversed.
 */
#include "hosts/posix/dos_errors.h"

#include <cerrno>

#include "platform/dos_services.h"

namespace relevel {

namespace {

constexpr HostErrorRow errno_rows[] = {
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
    {EIO, 0},  // a device-level failure
};

// Built at compile time, so the reference errno_errors returns is valid even during static
// initialisation and for the whole run.
constexpr DosErrorTable table{errno_rows};

}  // namespace

const DosErrorTable& errno_errors() { return table; }

}  // namespace relevel
