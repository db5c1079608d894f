// The heap of the data segment, between the BSS and the stack, and operator new and
// delete over it. First fit over blocks laid end to end, each with a 4-byte header of its
// size and whether it is in use; free neighbours are joined as the search passes them.
// A request the heap cannot meet is run-time error 7 (out of memory).
#include <cstddef>
#include <new>

#include "hosts/dos/runtime/dos_runtime.h"
#include "platform/run_ends.h"
#include "platform/run_time_error.h"

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace relevel::dos {

namespace {

constexpr uint32_t in_use = 1;
constexpr uint32_t header = 4;

struct Heap {
    uint32_t used = 0;
    uint32_t peak = 0;
    bool ready = false;
};
Heap heap;

uint32_t& header_at(char* block) { return *reinterpret_cast<uint32_t*>(block); }
uint32_t size_of(char* block) { return header_at(block) & ~in_use; }

void make_ready() {
    header_at(__heap_start) = static_cast<uint32_t>(__heap_end - __heap_start);
    heap.ready = true;
}

// A block of bytes, or nullptr when the heap has none that large.
void* try_allocate(std::size_t bytes) {
    if (!heap.ready) make_ready();
    const uint32_t need = (static_cast<uint32_t>(bytes) + header + 3) & ~uint32_t{3};
    for (char* block = __heap_start; block < __heap_end; block += size_of(block)) {
        if (header_at(block) & in_use) continue;
        // Join the free blocks that follow.
        char* next = block + size_of(block);
        while (next < __heap_end && !(header_at(next) & in_use)) {
            header_at(block) += size_of(next);
            next = block + size_of(block);
        }
        const uint32_t size = size_of(block);
        if (size < need) continue;
        if (size - need >= 2 * header) {
            header_at(block + need) = size - need;
            header_at(block) = need | in_use;
        } else {
            header_at(block) = size | in_use;
        }
        heap.used += size_of(block);
        if (heap.used > heap.peak) heap.peak = heap.used;
        return block + header;
    }
    return nullptr;
}

void* allocate(std::size_t bytes) {
    void* block = try_allocate(bytes);
    if (block == nullptr) raise_run_time_error(runtime_err::out_of_memory);
    return block;
}

void release(void* p) {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - header;
    heap.used -= size_of(block);
    header_at(block) &= ~in_use;
}

}  // namespace

void* heap_try_allocate(std::size_t bytes) { return try_allocate(bytes); }
void heap_release(void* block) { release(block); }
uint32_t heap_in_use() { return heap.used; }
uint32_t heap_peak() { return heap.peak; }
uint32_t heap_size() { return static_cast<uint32_t>(__heap_end - __heap_start); }

}  // namespace relevel::dos

void* operator new(std::size_t bytes) { return relevel::dos::allocate(bytes); }
void* operator new[](std::size_t bytes) { return relevel::dos::allocate(bytes); }
void operator delete(void* p) noexcept { relevel::dos::release(p); }
void operator delete[](void* p) noexcept { relevel::dos::release(p); }
void operator delete(void* p, std::size_t) noexcept { relevel::dos::release(p); }
void operator delete[](void* p, std::size_t) noexcept { relevel::dos::release(p); }
