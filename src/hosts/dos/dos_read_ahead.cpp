#include "hosts/dos/dos_read_ahead.h"

#include "hosts/dos/runtime/dos_runtime.h"

namespace relevel::dos {

namespace {
constexpr uint16_t sector = 512;
}

void DosReadAhead::take(uint32_t spare, uint16_t most) {
    if (taken()) return;
    const uint32_t in_use = heap_in_use() + spare;
    uint32_t room = heap_size() > in_use ? heap_size() - in_use : 0;
    if (room > most) room = most;
    // Free blocks may lie apart: a smaller block when the first does not fit.
    for (room -= room % sector; room >= sector; room -= sector) {
        storage_ = static_cast<uint8_t*>(heap_try_allocate(room));
        if (storage_ != nullptr) {
            capacity_ = static_cast<uint16_t>(room);
            holds_ = false;
            return;
        }
    }
}

void DosReadAhead::give_back() {
    heap_release(storage_);
    storage_ = nullptr;
    capacity_ = 0;
    holds_ = false;
}

bool DosReadAhead::serve(uint32_t position, uint8_t* out, uint16_t count,
                         uint16_t& moved) const {
    if (!holds_ || position < start_ || position - start_ > length_) return false;
    const uint32_t offset = position - start_;
    const uint32_t held = length_ - offset;
    // The block ends short of what was asked only where the file ends.
    if (held < count && length_ == capacity_) return false;
    moved = static_cast<uint16_t>(held < count ? held : count);
    copy_memory(out, storage_ + offset, moved);
    return true;
}

const uint8_t* DosReadAhead::holding(uint32_t position, uint16_t count) const {
    if (!holds_ || position < start_ || position - start_ > length_) return nullptr;
    if (length_ - (position - start_) < count) return nullptr;
    return storage_ + (position - start_);
}

void DosReadAhead::filled(uint32_t position, uint16_t length) {
    start_ = position;
    length_ = length;
    holds_ = true;
}

void DosReadAhead::written(uint32_t position, const uint8_t* data, uint16_t count) {
    if (!holds_) return;
    // The part of position..position+count that start_..start_+length_ holds, copied at once.
    const uint32_t end = position + count;
    const uint32_t held_end = start_ + length_;
    const uint32_t from = position > start_ ? position : start_;
    const uint32_t to = end < held_end ? end : held_end;
    if (from >= to) return;
    copy_memory(storage_ + (from - start_), data + (from - position),
                static_cast<uint16_t>(to - from));
}

}  // namespace relevel::dos
