#pragma once
// The file operations a host gives the DOS services (dos_core.h): the few calls on host
// paths and open host files that the DOS rules are built over, each host's own (POSIX
// descriptors, Windows handles). Every operation that can fail gives 0 or the host's error
// number (errno, a Windows error code), which errors() turns into a DOS code; none calls
// the critical-error handler or keeps any DOS state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos_emulation/dos_error_table.h"
#include "platform/dos_services.h"
#include "dos_emulation/read_ahead.h"

namespace relevel {

class HostFiles {
public:
    // An open host file: a descriptor or a handle, as the host gives it.
    using File = std::intptr_t;

    // What a directory entry is, as a search reports it and an open checks it.
    struct Entry {
        uint8_t attribute = 0;    // its DOS attributes (find_records.h, dos_attr)
        bool plain_file = false;  // a file DOS's handle services open: no directory or device
        uint64_t size = 0;
        uint16_t time = 0;        // the DOS packed time and date it was last written
        uint16_t date = 0;
    };
    // What an open file is.
    struct Status {
        bool plain_file = false;  // a file on a disk: no directory, device or pipe
        unsigned long links = 1;  // its number of names (hard links)
        uint64_t size = 0;
    };
    // Where allocate left the blocks of a range.
    enum class Allocation { allocated, not_allocated, no_room };
    // The services DOS refuses without a failed host call.
    enum class Refusal { not_a_file, read_only, write_only };

    virtual ~HostFiles() = default;

    // The entry path names, following links: 0 and entry, or a host error.
    virtual long entry(const std::string& path, Entry& entry) = 0;
    // Opens an existing file with a DOS access in a DOS sharing mode (dos_mode,
    // platform/dos_services.h), never creating or truncating it: 0 and file, or a host
    // error (a file another program holds in a way the sharing refuses among them).
    virtual long open(const std::string& path, uint8_t access, uint8_t sharing, File& file) = 0;
    // What an open file is: 0 and status, or a host error.
    virtual long status(File file, Status& status) = 0;
    // Keeps other programs from writing a file opened for writing, where its open did not
    // already: 0, or a host error, with held_elsewhere set when another program's hold on
    // the file refused it.
    virtual long lock(File file, bool& held_elsewhere) = 0;
    // Reads up to count bytes at offset: 0 and moved (0 at the end of the file), or a host
    // error.
    virtual long read_at(File file, uint64_t offset, uint8_t* out, std::size_t count,
                         std::size_t& moved) = 0;
    // Writes up to count (at least 1) bytes at offset: 0 and moved (at least 1), or a host
    // error, with moved the bytes that landed before it; a write that moved nothing and
    // reported nothing gives the host's disk-full error.
    virtual long write_at(File file, uint64_t offset, const uint8_t* data, std::size_t count,
                          std::size_t& moved) = 0;
    // Whether allocate, has_holes and allocated_end mean anything on this host; asked once.
    virtual bool allocates() const = 0;
    // Makes the blocks of count bytes at offset allocated, the file's size kept: allocated,
    // no_room with error set when the disk is full, or not_allocated where the file system
    // cannot allocate ahead.
    virtual Allocation allocate(File file, uint64_t offset, uint64_t count, long& error) = 0;
    // Whether a file of size bytes may lack blocks below its end (holes), or cannot tell.
    virtual bool has_holes(File file, uint64_t size) = 0;
    // Where the blocks allocated from offset on end: the start of the first hole at or
    // after offset (the file's size when there is none), or offset itself when it lies at
    // or past the end or the host cannot tell.
    virtual uint64_t allocated_end(File file, uint64_t offset) = 0;
    // Where the data from offset on begins: the start of the first allocated block at or
    // after offset (the file's size when only a hole lies from offset to the end), or
    // offset itself when the host cannot tell.
    virtual uint64_t data_start(File file, uint64_t offset) = 0;
    // Starts writing the count bytes at offset out to storage, without waiting for them;
    // nothing where the host cannot. Gives no result: the flush of the close still makes
    // them durable, and reports any failure.
    virtual void start_write_back(File file, uint64_t offset, uint64_t count) = 0;
    // Cuts a file back to size bytes: 0, or a host error.
    virtual long truncate(File file, uint64_t size) = 0;
    // The size of an open file, in one call that reads the size alone and leaves the
    // file's timestamps and its inode as they are: 0 and size, or a host error.
    virtual long size(File file, uint64_t& size) = 0;
    // Whether path names the open file itself (the same device and inode, volume and file
    // index); true where the host cannot tell.
    virtual bool is_at(File file, const std::string& path) = 0;
    // Flushes a file's data to stable storage: 0 (also for a file that cannot be flushed,
    // which has nothing to flush), or a host error.
    virtual long flush(File file) = 0;
    // Closes a file; it is closed whatever the host reports.
    virtual void close(File file) = 0;

    // The clock read-aheads are aged by: coarse monotonic milliseconds. Taken once per
    // open file, and called on every read it serves.
    virtual ReadAhead::Clock clock() const = 0;
    // The host's errors as DOS codes, and which are device-level failures.
    virtual const DosErrorTable& errors() const = 0;
    // A host error in the host's own words.
    virtual std::string error_text(long error) const = 0;
    // The host error noted for a refusal.
    virtual long refusal_error(Refusal why) const = 0;
    // A host path as the host's users write it (UTF-8), for messages.
    virtual std::string shown_path(const std::string& path) const = 0;
};

}  // namespace relevel
