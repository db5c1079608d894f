#pragma once
// DosCore: the DOS services of every host over the host's file operations (host_files.h)
// and its DOS-name rules (dos_name_rules.h); a host gives those two. Every service gives
// DOS's result, as a DOS of version 5.00 would; the rules it keeps are written out in
// docs/dos-services.md.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos_emulation/dos_handles.h"
#include "dos_emulation/find_records.h"
#include "dos_emulation/host_dos.h"
#include "dos_emulation/host_files.h"
#include "dos_emulation/read_ahead.h"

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
    DosResult file_size(uint16_t handle, uint32_t& size) override;
    void set_transfer_area(FindArea* area) override;
    DosResult find_first(std::string_view name, uint16_t attribute) override;
    DosResult find_next() override;
    CriticalErrorHandler* critical_vector() override;
    void set_critical_vector(CriticalErrorHandler* handler) override;
    void close_all_files() override;
    bool name_has_rivals(std::string_view name, char& drive) override;
    bool file_has_other_names(std::string_view name) override;
    char unmapped_drive(std::string_view name) override;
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
        // The size the file had when it was last looked at, or grown to by a write since.
        uint64_t size_seen = 0;
        // The bytes the last read gave when the read-ahead did not serve it (writable
        // handles only), from read_offset.
        std::vector<uint8_t> read_copy = {};
        uint64_t read_offset = 0;
    };
    // Bytes a write replaces, kept to be put back should only part of it land.
    struct Kept {
        const uint8_t* bytes = nullptr;
        std::size_t count = 0;  // fewer than the write's when the file ends inside it
    };

    // Whether the blocks of count bytes at offset are there, asking the host where they
    // are not known to be; false when the range holds a hole or lies past the end.
    bool range_allocated(OpenFile& f, uint64_t offset, uint64_t count);
    // Notes that the blocks from offset to end are allocated.
    static void note_allocated(OpenFile& f, uint64_t offset, uint64_t end);
    // Notes that count bytes were written at offset, and starts the write-out of what has
    // been written once that spans write_back_step.
    void note_written(OpenFile& f, uint64_t offset, uint64_t count);

    // The steps of a write, each with what it guarantees:
    // The bytes at offset as the last read through f gave them, or nullptr when it gave
    // not all count of them.
    const uint8_t* bytes_as_read(OpenFile& f, uint64_t offset, std::size_t count);
    // Allocates the blocks of count bytes at offset where they may be missing, so that a
    // full disk fails the write (39) before any byte moves.
    DosResult allocate_ahead(OpenFile& f, uint64_t offset, std::size_t count);
    // The bytes count bytes at offset replace: as_read, or read from the file; nullopt
    // when they cannot be had.
    std::optional<Kept> keep_replaced(OpenFile& f, const uint8_t* as_read, uint64_t offset,
                                      std::size_t count);
    // Writes count bytes at offset, again after a retry answer to a device error that
    // stopped it before any byte landed: the bytes landed, and in stopped_by the host error
    // that stopped it short; a DOS error when nothing landed.
    DosResult write_retrying(OpenFile& f, const uint8_t* data, std::size_t count,
                             uint64_t offset, std::size_t& done, long& stopped_by);
    // After a write of which only done bytes landed: puts back the kept bytes and cuts back
    // a file that grew; true when the file is again as it was.
    bool restore_after_partial_write(OpenFile& f, const std::optional<Kept>& kept,
                                     uint64_t offset, std::size_t done);
    // After done bytes landed at offset, the left_count bytes at left (just below offset in
    // the write) left alone as the same: notes a file another program cut short since its
    // size was seen, and takes back what the write made such a file grow by. True when the
    // size was looked at: size_seen is then the file's size after the write.
    bool undo_growth_of_cut_file(OpenFile& f, uint64_t offset, std::size_t done,
                                 const uint8_t* left, std::size_t left_count);
    // Whether the file has lost, as zeros up to offset, a byte of the left_count bytes at
    // left that lie just below it and are not 0: it was cut below offset.
    bool lost_below(OpenFile& f, uint64_t offset, const uint8_t* left, std::size_t left_count);
    // A read that came back short met the end of the file at end: noted as a cut when it
    // lies below the size last seen.
    void note_end_met(OpenFile& f, uint64_t end, bool short_read);
    // The size of f's file now, noting a cut when it is below the size last seen.
    DosResult size_now(OpenFile& f, uint64_t& size);
    // Takes in the first landed bytes of buffer, now in the file at f's position (written
    // of them written at written_at): into the read-ahead and the copy of the last read,
    // the notes, and the write-out.
    void take_in_landed(OpenFile& f, const uint8_t* buffer, std::size_t landed,
                        uint64_t written_at, std::size_t written);
    // Where the bytes of the file below offset end: just after the last that is not 0.
    uint64_t data_end_below(OpenFile& f, uint64_t offset);
    // The steps of open, in order. Notes the DOS name opened and the host path it resolved
    // to (or the twins that kept it from resolving).
    void note_opened_name(std::string_view name, const Resolved& resolved);
    // Refuses what DOS's handle services do not open at path, as its entry shows: a missing
    // entry, a directory or device, a write open of a read-only file. ok when it may open.
    DosResult refuse_entry(const std::string& path, bool writable);
    // Refuses the opened file when it turns out no plain file, and keeps other programs from
    // writing to it when the sharing mode asks so; the caller closes it when refused.
    DosResult hold_opened(HostFiles::File file, const std::string& path, bool writable,
                          uint8_t sharing, HostFiles::Status& status);
    // The handle's record of an opened file, its write noted and its read-ahead made.
    OpenFile open_record(HostFiles::File file, uint8_t access, const std::string& path,
                         const HostFiles::Status& status);

    // The read-ahead of an open file, aged by the host's clock, with the host's map of its
    // holes where it has any.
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
    // The size a write looked at once its bytes landed, for its handle. When the very next
    // call is that handle's file_size (the check of a rewrite that the file still holds
    // it), that size is the answer, not a second host call a moment later: both are the
    // size after the write. Every open, close, read, write and move drops it.
    struct SizeAfterWrite {
        uint16_t handle = 0;
        uint64_t size = 0;
    };
    std::optional<SizeAfterWrite> size_after_write_;
};

}  // namespace relevel
