#pragma once
// The read-ahead of the DOS program's user file: one block of the heap, as large as the
// heap allows beside what is in use, holding the file's bytes from one position on. A
// read it holds is served without a DOS call; a write goes to the file at once and its
// bytes into the block too. Nothing else changes the file meanwhile: DOS keeps other
// writers out of a file the program holds open in compatibility mode.
#include <cstdint>

namespace relevel::dos {

class DosReadAhead {
public:
    DosReadAhead() = default;
    DosReadAhead(const DosReadAhead&) = delete;
    DosReadAhead& operator=(const DosReadAhead&) = delete;
    ~DosReadAhead() { give_back(); }

    // Takes the block: as large as the heap has with spare bytes left over, at most most
    // bytes, in whole sectors of 512; none when that is less than a sector.
    void take(uint32_t spare, uint16_t most);
    void give_back();
    bool taken() const { return storage_ != nullptr; }
    uint16_t capacity() const { return capacity_; }

    // Copies the count bytes at position into out and gives true when the block holds
    // them, or as many of them as the file has when the block reaches the file's end;
    // moved gets the bytes copied.
    bool serve(uint32_t position, uint8_t* out, uint16_t count, uint16_t& moved) const;
    // The count bytes at position when the block holds them all, else nullptr.
    const uint8_t* holding(uint32_t position, uint16_t count) const;
    // The block's storage, to fill from the file; filled says from where and how much.
    uint8_t* storage() { return storage_; }
    void filled(uint32_t position, uint16_t length);
    // A write of count bytes at position: the bytes of that range the block holds become
    // the written ones.
    void written(uint32_t position, const uint8_t* data, uint16_t count);
    // Holds nothing any more.
    void forget() { holds_ = false; }

private:
    uint8_t* storage_ = nullptr;
    uint16_t capacity_ = 0;
    uint32_t start_ = 0;    // the file position of storage_[0]
    uint16_t length_ = 0;   // the bytes held
    bool holds_ = false;    // filled since taken or forgotten
};

}  // namespace relevel::dos
