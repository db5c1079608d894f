#pragma once
// The DOS services of every host, over the host's file operations (host_files.h) and its
// DOS-name rules (dos_name_rules.h). A host gives those two; the rules below are the same
// on each.
//
// - Handles start at 5 (0 to 4 are DOS's devices); the lowest free one is given out.
// - Open never creates or truncates. Access 0 read, 1 write, 2 read/write; other access
//   codes and the undefined sharing modes 0x50 to 0x70 fail with 12. Only plain files
//   open: a directory or a device gives 5, and so does a write open of a file with the
//   read-only attribute. A write open in any sharing mode but deny-none keeps other
//   writers out (the host's open or lock); a file held so by another program fails with 32.
// - Each handle keeps its position: a move is bookkeeping, a read or a write one positioned
//   host call. A move whose result lies outside 0..4 GiB-1 fails with 131 (negative seek)
//   and leaves the position as it was.
// - A handle with read access reads through a read-ahead (read_ahead.h): reads going
//   forward through the file are served from one host read of 256 KiB, and what a write
//   puts in the file is put in the buffer too. Other reads are one host call each. Of a
//   file with holes, where the host maps them, the data alone is read, the holes served
//   as zeros.
// - A write whose whole range the read-ahead holds fresh writes only the bytes from the
//   first to the last that differ from it (none when none does): the file ends as a
//   whole write would leave it, and another program's change to the other bytes since
//   they were read stands. Otherwise the whole range is written.
// - A write lands whole or not at all: where the host allocates ahead, the blocks of its
//   range are allocated first (unless the range holds no hole), so a full disk fails it
//   (39) before any byte moves. Either way the bytes it replaces are kept (from the
//   read-ahead, or read from the file): a range taken for allocated may still lack room,
//   and when the disk fills part way they are put back and a file that grew is cut back.
//   Only when that fails too does the write stand as a short one, noted as possibly
//   partial.
// - Each time the writes through a handle have spanned write_back_step bytes, the host is
//   asked to start writing that range out to storage (where it can), without waiting.
// - A close of a handle opened with write access flushes the file to stable storage first;
//   a failed flush fails the close, but the handle is freed either way.
// - A device-level failure calls the handler installed on interrupt 24h with its own
//   critical-error code where the host has one, else the operation's: read fault (0Bh) on
//   read, write fault (0Ah) on write or on the flush of a close, general failure (0Ch)
//   otherwise. Retry (1) repeats the host call, a bounded number of times; every other
//   answer, and the platform default without a handler, fails the service with 83.
// - A name whose rivals query found exactly one file means that file from then on: a later
//   open of the same name opens it, or fails with 2 when it is gone, even if a file that
//   would be found first has appeared meanwhile (a backup unpacked during the dialogue).
// - The query of other names asks the host how many names (hard links) the file a name
//   leads to has: a change to it is a change to each.
// - Find matches DOS wildcards in the last component. Search attribute bits 1 (hidden),
//   2 (system) and 4 (directory) admit those entries; plain files always match; `.` and
//   `..` never do. The name field is cut to 12 bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosted_dos/dos_handles.h"
#include "hosted_dos/find_records.h"
#include "hosted_dos/host_dos.h"
#include "hosted_dos/host_files.h"
#include "hosted_dos/read_ahead.h"

namespace relevel {

// The DOS names whose rivals query found exactly one file, each with that file: an open
// of such a name opens it, or finds it gone, even if a file the name would lead to first
// has appeared meanwhile.
class SettledNames {
public:
    // Takes the answer of a rivals query for name.
    void note(std::string_view name, const DosNameRules::Candidates& found);
    // The host file name means: the settled one, else what names resolves it to.
    Resolved resolve(const DosNameRules& names, std::string_view name) const;

private:
    std::map<std::string, std::string, std::less<>> files_;  // by the name up to its NUL
};

class DosCore : public HostDos {
public:
    DosCore(DosNameRules names, std::unique_ptr<HostFiles> files);
    ~DosCore() override;
    DosCore(const DosCore&) = delete;
    DosCore& operator=(const DosCore&) = delete;

    void version(uint8_t& major, uint8_t& minor) override;
    DosResult open(std::string_view name, uint8_t mode, uint16_t& handle) override;
    DosResult close(uint16_t handle) override;
    DosResult read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) override;
    DosResult write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                    uint16_t& moved) override;
    DosResult move_position(uint16_t handle, uint8_t method, int32_t offset,
                            uint32_t& position) override;
    void set_transfer_area(FindArea* area) override;
    DosResult find_first(std::string_view name, uint16_t attribute) override;
    DosResult find_next() override;
    CriticalErrorHandler* critical_vector() override;
    void set_critical_vector(CriticalErrorHandler* handler) override;
    void close_all_files() override;
    bool name_has_rivals(std::string_view name, char& drive) override;
    bool file_has_other_names(std::string_view name) override;
    bool drive_is_set(char drive) override { return names_.drive_root(drive).has_value(); }

    const DosNameRules& names() const override { return names_; }
    const DosNotes& notes() const override { return notes_; }
    std::string host_error_text(long host_error) const override;
    std::string shown_path(const std::string& host_path) const override;

    // How far the writes through a handle reach before the write-out of their range is
    // started, so that the pages go to storage while the program goes on instead of all
    // at the flush of the close. Measured on ext4: steps from 256 KiB to 4 MiB took a
    // rewrite of 32 MiB about 1.3 times as fast, 1 MiB a few per cent the best of them,
    // 8 and 16 MiB less; on tmpfs no step changes anything.
    static constexpr uint64_t write_back_step = uint64_t{1} << 20;
    // The write-out ends at a page boundary: the page the last write ends in stays, as
    // the next write may change it again.
    static constexpr uint64_t write_back_page = 4096;

    static constexpr uint16_t first_handle = DosHandleTable<int>::first_handle;
    static constexpr uint16_t handle_limit = DosHandleTable<int>::handle_limit;

private:
    struct OpenFile {
        HostFiles::File file = -1;
        uint32_t position = 0;
        bool writable = false;
        std::string path;
        std::optional<ReadAhead> read_ahead = std::nullopt;  // for a handle with read access
        // A range whose blocks are known to be allocated (all of a file without holes).
        uint64_t allocated_from = 0;
        uint64_t allocated_to = 0;
        // The range written since the write-out was last started.
        uint64_t written_from = 0;
        uint64_t written_to = 0;
    };

    // Whether the blocks of count bytes at offset are there, asking the host where they
    // are not known to be; false when the range holds a hole or lies past the end.
    bool range_allocated(OpenFile& f, uint64_t offset, uint64_t count);
    // Notes that the blocks from offset to end are allocated.
    static void note_allocated(OpenFile& f, uint64_t offset, uint64_t end);
    // Notes that count bytes were written at offset, and starts the write-out of what has
    // been written once that spans write_back_step.
    void note_written(OpenFile& f, uint64_t offset, uint64_t count);

    // The read-ahead of a handle on file, aged by the host's clock.
    // The read-ahead of an open file, with the host's map of its holes where it has any.
    ReadAhead read_ahead_on(HostFiles::File file, bool holes);
    // The critical-error path for a device-level failure met by an operation whose own
    // critical code is operation_code: true when the call is to be retried.
    bool retry_after_device_error(long host_error, uint16_t operation_code, int& attempts);
    // Makes a host call (giving 0 or a host error), again after a retry answer to a device
    // error. Gives 0, or the DOS error code of the failure that stands, with last_error_
    // set.
    template <typename Call>
    uint16_t host_call(uint16_t operation_code, Call call);
    // Writes all of buffer at offset; gives the bytes that landed and, when fewer, the host
    // error that stopped them.
    std::size_t write_all(HostFiles::File file, const uint8_t* buffer, std::size_t count,
                          uint64_t offset, long& stopped_by);
    // Gives the DOS error of a failed call on path, noting path and the host error for the
    // line after the run.
    DosResult failed(uint16_t dos_error_code, const std::string& path, long host_error);
    // Notes the letter-case twins that kept a name from resolving (none when it did) as
    // the files it could mean.
    void note_twins(const std::vector<std::string>& twins);

    DosNameRules names_;
    std::unique_ptr<HostFiles> host_;
    const DosErrorTable& errors_;
    const bool allocates_;
    DosHandleTable<OpenFile> files_;
    CriticalErrorHandler* critical_handler_ = nullptr;
    FindArea default_area_;
    FindArea* transfer_area_ = &default_area_;
    FindSearches searches_;
    DosNotes notes_;
    long last_error_ = 0;  // the host error of the last host call that failed
    SettledNames settled_;  // the user file a rivals query vouched for
    // The bytes a write replaces, when they are to be put back and the read-ahead does not
    // hold them; its room stays from write to write.
    std::vector<uint8_t> replaced_;
};

}  // namespace relevel
