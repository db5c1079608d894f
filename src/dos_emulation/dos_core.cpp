#include "dos_emulation/dos_core.h"

#include <algorithm>
#include <climits>

namespace relevel {

namespace {

// How often a handler's "retry" answer repeats a failing host call before it fails.
constexpr int max_retries = 8;

std::string_view asciiz(std::string_view name) { return name.substr(0, name.find('\0')); }

// The position a DOS move (42h) leads to, from the start (method 0, the offset taken as
// unsigned), the current position (1) or the end of a file of size bytes (2); nullopt when
// it lies outside 0..4 GiB-1.
std::optional<uint32_t> moved_position(uint8_t method, int32_t offset, uint32_t current,
                                       uint64_t size) {
    const int64_t base = method == 1 ? int64_t{current} : static_cast<int64_t>(size);
    const int64_t target = method == 0 ? int64_t{static_cast<uint32_t>(offset)} : base + offset;
    if (target < 0 || target > int64_t{UINT32_MAX}) return std::nullopt;
    return static_cast<uint32_t>(target);
}

}  // namespace

void SettledNames::note(std::string_view name, const DosNameRules::Candidates& found) {
    files_.erase(std::string(asciiz(name)));
    if (found.paths.size() == 1) files_.emplace(asciiz(name), found.paths.front());
}

Resolved SettledNames::resolve(const DosNameRules& names, std::string_view name) const {
    // A settled file that has gone is left to the open to find missing: not found.
    if (auto settled = files_.find(asciiz(name)); settled != files_.end())
        return {settled->second, 0};
    return names.resolve(name);
}

DosCore::DosCore(DosNameRules names, std::unique_ptr<HostFiles> files)
    : names_(std::move(names)),
      host_(std::move(files)),
      errors_(host_->errors()),
      allocates_(host_->allocates()) {}

DosCore::~DosCore() {
    files_.for_each([this](OpenFile& f) {
        if (f.writable) host_->flush(f.file);
        host_->close(f.file);
    });
}

void DosCore::version(uint8_t& major, uint8_t& minor) {
    major = 5;
    minor = 0;
}

ReadAhead DosCore::read_ahead_on(HostFiles::File file, bool holes) {
    std::optional<ReadAhead::Holes> map;
    if (holes) {
        map = ReadAhead::Holes{
            [this, file](uint64_t offset) { return host_->data_start(file, offset); },
            [this, file](uint64_t offset) { return host_->allocated_end(file, offset); }};
    }
    return ReadAhead(
        [this, file](uint64_t offset, uint8_t* out, std::size_t count) -> int64_t {
            std::size_t moved = 0;
            if (host_->read_at(file, offset, out, count, moved) != 0) return -1;
            return static_cast<int64_t>(moved);
        },
        host_->clock(), std::move(map));
}

bool DosCore::retry_after_device_error(long host_error, uint16_t operation_code,
                                       int& attempts) {
    if (critical_handler_ == nullptr) return false;
    const uint8_t answer =
        critical_handler_->on_critical_error(errors_.critical_code(host_error, operation_code));
    return answer == critical_answer::retry && ++attempts <= max_retries;
}

template <typename Call>
uint16_t DosCore::host_call(uint16_t operation_code, Call call) {
    int attempts = 0;
    for (;;) {
        const long e = call();
        if (e == 0) return 0;
        last_error_ = e;
        if (!errors_.is_device_error(e)) return errors_.dos_error(e);
        if (!retry_after_device_error(e, operation_code, attempts)) return dos_err::fail_on_int24;
    }
}

DosResult DosCore::failed(uint16_t dos_error_code, const std::string& path, long host_error) {
    notes_.host_path = path;
    notes_.host_error = host_error;
    // A write-protected medium is a device-level failure whose critical-error code is 0
    // whatever the operation.
    notes_.write_protected =
        errors_.is_device_error(host_error) &&
        errors_.critical_code(host_error, critical_err::general_failure) ==
            critical_err::write_protect;
    return dos_error(dos_error_code);
}

std::size_t DosCore::write_all(HostFiles::File file, const uint8_t* buffer, std::size_t count,
                               uint64_t offset, long& stopped_by) {
    std::size_t done = 0;
    stopped_by = 0;
    while (done < count) {
        std::size_t moved = 0;
        const long e = host_->write_at(file, offset + done, buffer + done, count - done, moved);
        done += std::min(moved, count - done);
        if (e == 0) continue;
        stopped_by = e;
        break;
    }
    return done;
}

DosResult DosCore::open(std::string_view name, uint8_t mode, uint16_t& handle) {
    size_after_write_.reset();
    const uint8_t access = mode & dos_mode::access_bits;
    const uint8_t sharing = mode & dos_mode::sharing_bits;
    if (access > dos_mode::access_read_write || sharing > dos_mode::sharing_deny_none) {
        return dos_error(dos_err::invalid_access_code);
    }
    const Resolved resolved = settled_.resolve(names_, name);
    note_opened_name(name, resolved);
    if (resolved.error != 0) return dos_error(resolved.error);
    const std::string& path = resolved.path;
    const bool writable = access != dos_mode::access_read;
    if (DosResult refused = refuse_entry(path, writable); refused.failed) return refused;
    if (files_.full()) return dos_error(dos_err::too_many_open_files);

    HostFiles::File file = -1;
    if (uint16_t e = host_call(critical_err::general_failure,
                               [&] { return host_->open(path, access, sharing, file); })) {
        return failed(e, path, last_error_);
    }
    HostFiles::Status status;
    if (DosResult refused = hold_opened(file, path, writable, sharing, status); refused.failed) {
        host_->close(file);
        return refused;
    }
    handle = files_.add(open_record(file, access, path, status));
    return dos_ok();
}

void DosCore::note_opened_name(std::string_view name, const Resolved& resolved) {
    notes_.dos_name = asciiz(name);
    notes_.name_found = resolved.error == 0;
    notes_.host_path = resolved.path;
    notes_.host_error = 0;
    note_twins(resolved.twins);
    notes_.write_protected = false;
}

DosResult DosCore::refuse_entry(const std::string& path, bool writable) {
    HostFiles::Entry entry;
    if (uint16_t e = host_call(critical_err::general_failure,
                               [&] { return host_->entry(path, entry); })) {
        return failed(e, path, last_error_);
    }
    // Directories and devices are no files to DOS's handle services.
    if (!entry.plain_file) {
        return failed(dos_err::access_denied, path,
                      host_->refusal_error(HostFiles::Refusal::not_a_file));
    }
    if (writable && (entry.attribute & dos_attr::read_only)) {
        return failed(dos_err::access_denied, path,
                      host_->refusal_error(HostFiles::Refusal::read_only));
    }
    return dos_ok();
}

DosResult DosCore::hold_opened(HostFiles::File file, const std::string& path, bool writable,
                               uint8_t sharing, HostFiles::Status& status) {
    if (uint16_t e = host_call(critical_err::general_failure,
                               [&] { return host_->status(file, status); })) {
        return failed(e, path, last_error_);
    }
    if (!status.plain_file) {
        return failed(dos_err::access_denied, path,
                      host_->refusal_error(HostFiles::Refusal::not_a_file));
    }
    if (writable && sharing != dos_mode::sharing_deny_none) {
        bool held_elsewhere = false;
        if (long e = host_->lock(file, held_elsewhere)) {
            return failed(held_elsewhere ? dos_err::sharing_violation : errors_.dos_error(e), path,
                          e);
        }
    }
    return dos_ok();
}

DosCore::OpenFile DosCore::open_record(HostFiles::File file, uint8_t access,
                                       const std::string& path,
                                       const HostFiles::Status& status) {
    const bool writable = access != dos_mode::access_read;
    OpenFile opened{file, 0, writable, path};
    opened.size_seen = status.size;
    // Asked where the host can tell: the holes of a file are mapped for its read-ahead.
    const bool holes = allocates_ && host_->has_holes(file, status.size);
    if (writable) {
        notes_.written_path = path;
        notes_.written_links = status.links;
        notes_.partial_write = false;
        notes_.cut_short = false;
        notes_.replaced = false;
        // A file without holes has the blocks a rewrite in place needs.
        if (allocates_ && !holes) opened.allocated_to = status.size;
    }
    if (access != dos_mode::access_write) opened.read_ahead.emplace(read_ahead_on(file, holes));
    return opened;
}

DosResult DosCore::close(uint16_t handle) {
    size_after_write_.reset();
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    DosResult result = dos_ok();
    if (f->writable) {
        const HostFiles::File file = f->file;
        if (uint16_t e = host_call(critical_err::write_fault, [&] { return host_->flush(file); })) {
            result = failed(e, f->path, last_error_);
        }
        // Another program may have put another file at the path meanwhile (a move over
        // it): what was written went to the file it replaced.
        if (!host_->is_at(file, f->path)) notes_.replaced = true;
    }
    host_->close(f->file);
    files_.remove(handle);
    return result;
}

DosResult DosCore::read(uint16_t handle, uint8_t* buffer, uint16_t count, uint16_t& moved) {
    size_after_write_.reset();
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    const std::size_t wanted = std::min<std::size_t>(count, UINT32_MAX - f->position);
    // A write-only handle: DOS refuses the access rather than the handle.
    if (!f->read_ahead) {
        return failed(dos_err::access_denied, f->path,
                      host_->refusal_error(HostFiles::Refusal::write_only));
    }
    f->read_copy.clear();
    if (std::optional<std::size_t> n = f->read_ahead->read(f->position, buffer, wanted)) {
        note_end_met(*f, f->position + *n, *n < wanted);
        moved = static_cast<uint16_t>(*n);
        f->position += static_cast<uint32_t>(*n);
        return dos_ok();
    }
    std::size_t got = 0;
    const HostFiles::File file = f->file;
    const uint64_t at = f->position;
    if (uint16_t e = host_call(critical_err::read_fault,
                               [&] { return host_->read_at(file, at, buffer, wanted, got); })) {
        return failed(e, f->path, last_error_);
    }
    note_end_met(*f, at + got, got < wanted);
    // Kept for the write of the same bytes, which writes only what changed since.
    if (f->writable) {
        f->read_copy.assign(buffer, buffer + got);
        f->read_offset = at;
    }
    moved = static_cast<uint16_t>(got);
    f->position += static_cast<uint32_t>(got);
    return dos_ok();
}

DosResult DosCore::write(uint16_t handle, const uint8_t* buffer, uint16_t count,
                         uint16_t& moved) {
    size_after_write_.reset();
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    if (!f->writable) return dos_error(dos_err::access_denied);
    notes_.partial_write = false;
    // A count of 0 moves nothing here; it never truncates the file.
    const std::size_t wanted = std::min<std::size_t>(count, UINT32_MAX - f->position);
    // Only what the program changed since it read the range goes to the file.
    const uint8_t* as_read = bytes_as_read(*f, f->position, wanted);
    ChangedSpan changed{0, wanted};
    if (as_read != nullptr) changed = changed_span(as_read, buffer, wanted);
    const uint8_t* data = buffer + changed.from;
    const std::size_t span = changed.to - changed.from;
    const uint64_t at = f->position + changed.from;

    if (DosResult r = allocate_ahead(*f, at, span); r.failed) return r;
    const std::optional<Kept> kept =
        keep_replaced(*f, as_read != nullptr ? as_read + changed.from : nullptr, at, span);
    std::size_t done = 0;
    long stopped_by = 0;
    if (DosResult r = write_retrying(*f, data, span, at, done, stopped_by); r.failed) return r;
    if (done < span) {
        const uint16_t error = errors_.dos_error(stopped_by);
        if (restore_after_partial_write(*f, kept, at, done)) {
            return failed(error, f->path, stopped_by);
        }
        // What landed stands: a short write, which may have left a record part old, part new.
        failed(error, f->path, stopped_by);
        notes_.partial_write = true;
    }
    if (done > 0 && undo_growth_of_cut_file(*f, at, done, buffer, changed.from)) {
        size_after_write_ = SizeAfterWrite{handle, f->size_seen};
    }

    // The file now holds the buffer up to the end of what landed (the bytes skipped were
    // the same).
    const std::size_t landed = done < span ? changed.from + done : wanted;
    take_in_landed(*f, buffer, landed, at, done);
    moved = static_cast<uint16_t>(landed);
    f->position += static_cast<uint32_t>(landed);
    return dos_ok();
}

void DosCore::take_in_landed(OpenFile& f, const uint8_t* buffer, std::size_t landed,
                             uint64_t written_at, std::size_t written) {
    if (f.read_ahead) f.read_ahead->written(f.position, buffer, landed);
    const uint64_t from = std::max<uint64_t>(f.position, f.read_offset);
    const uint64_t to =
        std::min<uint64_t>(f.position + landed, f.read_offset + f.read_copy.size());
    if (from < to) {
        std::copy(buffer + (from - f.position), buffer + (to - f.position),
                  f.read_copy.begin() + static_cast<std::ptrdiff_t>(from - f.read_offset));
    }
    if (landed > 0) ++notes_.writes_landed;
    if (written > 0) note_written(f, written_at, written);
}

const uint8_t* DosCore::bytes_as_read(OpenFile& f, uint64_t offset, std::size_t count) {
    if (count == 0) return nullptr;
    if (f.read_ahead) {
        if (const uint8_t* held = f.read_ahead->as_read(offset, count)) return held;
    }
    if (offset < f.read_offset || offset + count > f.read_offset + f.read_copy.size())
        return nullptr;
    return f.read_copy.data() + (offset - f.read_offset);
}

DosResult DosCore::allocate_ahead(OpenFile& f, uint64_t offset, std::size_t count) {
    // Nothing to write needs no blocks; a file system that cannot allocate ahead leaves it
    // to the restore.
    if (count == 0 || !allocates_ || range_allocated(f, offset, count)) return dos_ok();
    long e = 0;
    const HostFiles::Allocation a = host_->allocate(f.file, offset, count, e);
    if (a == HostFiles::Allocation::no_room) return failed(dos_err::disk_full, f.path, e);
    if (a == HostFiles::Allocation::allocated) note_allocated(f, offset, offset + count);
    return dos_ok();
}

std::optional<DosCore::Kept> DosCore::keep_replaced(OpenFile& f, const uint8_t* as_read,
                                                    uint64_t offset, std::size_t count) {
    // Blocks taken for allocated may still lack room: a hole that blocks allocated past the
    // end made up for in the count, or a copy-on-write file system.
    if (as_read != nullptr) return Kept{as_read, count};
    if (!f.read_ahead) return std::nullopt;  // no read access
    if (const uint8_t* held = f.read_ahead->held_fresh(offset, count)) return Kept{held, count};
    if (replaced_.size() < count) replaced_.resize(count);
    std::size_t got = 0;
    if (host_->read_at(f.file, offset, replaced_.data(), count, got) != 0) return std::nullopt;
    return Kept{replaced_.data(), got};
}

DosResult DosCore::write_retrying(OpenFile& f, const uint8_t* data, std::size_t count,
                                  uint64_t offset, std::size_t& done, long& stopped_by) {
    int attempts = 0;
    while ((done = write_all(f.file, data, count, offset, stopped_by)) == 0 && count > 0) {
        if (!errors_.is_device_error(stopped_by)) {
            return failed(errors_.dos_error(stopped_by), f.path, stopped_by);
        }
        if (!retry_after_device_error(stopped_by, critical_err::write_fault, attempts)) {
            return failed(dos_err::fail_on_int24, f.path, stopped_by);
        }
    }
    return dos_ok();
}

bool DosCore::restore_after_partial_write(OpenFile& f, const std::optional<Kept>& kept,
                                          uint64_t offset, std::size_t done) {
    if (!kept) return false;
    const std::size_t old_bytes = std::min(done, kept->count);
    long restore_error = 0;
    if (write_all(f.file, kept->bytes, old_bytes, offset, restore_error) != old_bytes)
        return false;
    // The write went past the end the file had: it is cut back there.
    return done <= kept->count || host_->truncate(f.file, offset + kept->count) == 0;
}

bool DosCore::undo_growth_of_cut_file(OpenFile& f, uint64_t offset, std::size_t done,
                                      const uint8_t* left, std::size_t left_count) {
    const uint64_t end = offset + done;
    uint64_t now = 0;
    if (host_->size(f.file, now) != 0) return false;
    if (now >= f.size_seen) {
        f.size_seen = now;
        // Ending where the file ends, the write may have made a file cut below it just as
        // long as it was: the bytes the write left alone below it, zeros now, tell.
        if (now != end || !lost_below(f, offset, left, left_count)) return true;
    }
    // Cut short since its size was seen. Ending where this write ends, the file was cut
    // below it and the write made it long again: everything past where the file's bytes
    // below the write end is the write's and the zeros before it.
    notes_.cut_short = true;
    f.size_seen = now;
    if (now != end) return true;
    uint64_t cut = data_end_below(f, offset);
    // Zero bytes the file ended with are told from the zeros the write left before it by
    // the hole those leave: the cut lies in the page below where the hole begins.
    if (allocates_) {
        const uint64_t hole = host_->allocated_end(f.file, cut);
        if (hole > cut && hole < offset) cut = std::max(cut, hole - std::min(hole, write_back_page));
    }
    if (host_->truncate(f.file, cut) == 0) f.size_seen = cut;
    return true;
}

bool DosCore::lost_below(OpenFile& f, uint64_t offset, const uint8_t* left,
                         std::size_t left_count) {
    if (left_count == 0) return false;
    const uint64_t data_end = data_end_below(f, offset);
    const uint64_t first = offset - left_count;
    for (uint64_t at = std::max(data_end, first); at < offset; ++at) {
        if (left[at - first] != 0) return true;
    }
    return false;
}

uint64_t DosCore::data_end_below(OpenFile& f, uint64_t offset) {
    constexpr std::size_t chunk = 64 * 1024;
    if (replaced_.size() < chunk) replaced_.resize(chunk);
    uint64_t end = offset;
    while (end > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(end, chunk));
        std::size_t got = 0;
        if (host_->read_at(f.file, end - n, replaced_.data(), n, got) != 0 || got != n) break;
        for (std::size_t i = n; i > 0; --i) {
            if (replaced_[i - 1] != 0) return end - n + i;
        }
        end -= n;
    }
    return end;
}

bool DosCore::range_allocated(OpenFile& f, uint64_t offset, uint64_t count) {
    if (offset >= f.allocated_from && offset + count <= f.allocated_to) return true;
    const uint64_t end = host_->allocated_end(f.file, offset);
    if (end <= offset) return false;
    note_allocated(f, offset, end);
    return offset + count <= end;
}

void DosCore::note_allocated(OpenFile& f, uint64_t offset, uint64_t end) {
    // One range is kept: the new one, joined to the one known when they touch.
    if (offset <= f.allocated_to && end >= f.allocated_from && f.allocated_to > f.allocated_from) {
        f.allocated_from = std::min(f.allocated_from, offset);
        f.allocated_to = std::max(f.allocated_to, end);
    } else {
        f.allocated_from = offset;
        f.allocated_to = end;
    }
}

void DosCore::note_written(OpenFile& f, uint64_t offset, uint64_t count) {
    if (f.written_to == f.written_from) {
        f.written_from = offset;
        f.written_to = offset + count;
    } else {
        f.written_from = std::min(f.written_from, offset);
        f.written_to = std::max(f.written_to, offset + count);
    }
    // Up to the page the last write ends in, which the next write may change again.
    const uint64_t end = f.written_to - f.written_to % write_back_page;
    if (end < f.written_from || end - f.written_from < write_back_step) return;
    host_->start_write_back(f.file, f.written_from, end - f.written_from);
    f.written_from = end;
}

void DosCore::note_end_met(OpenFile& f, uint64_t end, bool short_read) {
    if (!short_read || end >= f.size_seen) return;
    if (f.writable) notes_.cut_short = true;
    f.size_seen = end;
}

DosResult DosCore::size_now(OpenFile& f, uint64_t& size) {
    const HostFiles::File file = f.file;
    if (uint16_t e = host_call(critical_err::general_failure,
                               [&] { return host_->size(file, size); })) {
        return failed(e, f.path, last_error_);
    }
    if (f.writable && size < f.size_seen) notes_.cut_short = true;
    f.size_seen = size;
    return dos_ok();
}

DosResult DosCore::move_position(uint16_t handle, uint8_t method, int32_t offset,
                                 uint32_t& position) {
    size_after_write_.reset();
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    uint64_t file_size = 0;  // for a move from the end
    if (method == 2) {
        if (DosResult r = size_now(*f, file_size); r.failed) return r;
    } else if (method > 2) {
        return dos_error(dos_err::invalid_function);
    }
    const std::optional<uint32_t> target = moved_position(method, offset, f->position, file_size);
    if (!target) return dos_error(dos_err::negative_seek);
    f->position = *target;
    position = f->position;
    return dos_ok();
}

DosResult DosCore::file_size(uint16_t handle, uint32_t& size) {
    const std::optional<SizeAfterWrite> after_write = size_after_write_;
    size_after_write_.reset();
    OpenFile* f = files_.find(handle);
    if (f == nullptr) return dos_error(dos_err::invalid_handle);
    uint64_t now = 0;
    if (after_write && after_write->handle == handle) {
        now = after_write->size;
    } else if (DosResult r = size_now(*f, now); r.failed) {
        return r;
    }
    if (now > UINT32_MAX) return dos_error(dos_err::negative_seek);
    size = static_cast<uint32_t>(now);
    return dos_ok();
}

void DosCore::set_transfer_area(FindArea* area) {
    transfer_area_ = area != nullptr ? area : &default_area_;
}

DosResult DosCore::find_first(std::string_view name, uint16_t attribute) {
    std::vector<FoundEntry> found;
    auto lister = [&](const std::string& dir, std::string_view pattern,
                      std::vector<std::string>& twins) {
        found.clear();
        std::vector<std::string> paths;
        for (const std::string& entry_name : names_.matching_names(dir, pattern, &twins)) {
            std::string path = join_host_path(dir, entry_name);
            HostFiles::Entry entry;
            if (host_->entry(path, entry) != 0) continue;
            if (!search_admits(attribute, entry.attribute)) continue;
            FoundEntry e;
            e.name = entry_name;
            e.attribute = entry.attribute;
            if (!(entry.attribute & dos_attr::directory)) {
                e.size = static_cast<uint32_t>(std::min<uint64_t>(entry.size, UINT32_MAX));
            }
            e.time = entry.time;
            e.date = entry.date;
            found.push_back(std::move(e));
            paths.push_back(std::move(path));
        }
        return paths;
    };
    const DosNameRules::Listing listing = names_.list(name, lister);
    notes_.dos_name = asciiz(name);
    notes_.name_found = listing.error == 0;
    notes_.host_path = listing.paths.empty() ? std::string() : listing.paths.front();
    note_twins(listing.twins);
    if (listing.error != 0) {
        searches_.forget(transfer_area_);
        return dos_error(listing.error);
    }
    searches_.start(transfer_area_, std::move(found));
    return dos_ok();
}

DosResult DosCore::find_next() { return searches_.next(transfer_area_); }

CriticalErrorHandler* DosCore::critical_vector() { return critical_handler_; }

void DosCore::set_critical_vector(CriticalErrorHandler* handler) { critical_handler_ = handler; }

void DosCore::close_all_files() {
    // The platform itself holds no files open; the program's handles are its own to close.
}

void DosCore::note_twins(const std::vector<std::string>& twins) {
    notes_.rivals = twins;
    notes_.rivals_drive = 0;
}

bool DosCore::file_has_other_names(std::string_view name) {
    const Resolved resolved = settled_.resolve(names_, name);
    notes_.dos_name = asciiz(name);
    notes_.name_found = resolved.error == 0;
    notes_.host_path = resolved.path;
    notes_.other_names = 0;
    if (resolved.error != 0) return false;
    // A directory's names are its entries': no file the open would take.
    HostFiles::Entry entry;
    if (host_->entry(resolved.path, entry) != 0 || !entry.plain_file) return false;
    const std::optional<DirectoryAccess::Identity> id = names_.identity(resolved.path);
    if (id && id->links > 1) notes_.other_names = id->links - 1;
    return notes_.other_names > 0;
}

bool DosCore::name_has_rivals(std::string_view name, char& drive) {
    const DosNameRules::Candidates found = names_.candidates(name);
    settled_.note(name, found);
    notes_.dos_name = asciiz(name);
    notes_.name_found = !found.paths.empty();
    // Fewer than two: the notes keep the twins, if any, that kept the search before from
    // finding the name.
    if (found.paths.size() < 2) return false;
    notes_.rivals = found.paths;
    notes_.rivals_drive = found.drive_settles ? found.drive : 0;
    drive = notes_.rivals_drive;
    return true;
}

char DosCore::unmapped_drive(std::string_view name) {
    notes_.dos_name = asciiz(name);
    notes_.unmapped_drive = names_.unmapped_drive(asciiz(name));
    return notes_.unmapped_drive;
}

std::string DosCore::host_error_text(long host_error) const {
    return host_->error_text(host_error);
}

std::string DosCore::shown_path(const std::string& host_path) const {
    return host_->shown_path(host_path);
}

}  // namespace relevel
