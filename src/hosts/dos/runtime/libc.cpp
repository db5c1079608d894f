// The few C library functions the compiled C++ calls.
#include <cstddef>

extern "C" {

// Four bytes a step, then the rest: an emulator runs each step of a string instruction.
void* memcpy(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    std::size_t words = n / 4;
    std::size_t rest = n % 4;
    // Both instructions advance d and s, so the byte copy below carries on where the four-byte
    // steps stopped; cld makes the copy run upward.
    asm volatile("cld\n\trep movsl" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(rest) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // Copying upward is right when the destination starts at or below the source, or past its end,
    // and memcpy here does copy upward. A destination inside the source needs the loop from the
    // last byte down: with s at 0, d at 2 and n of 4, going upward would overwrite bytes 2 and 3
    // before they were read.
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    while (n-- > 0) d[n] = s[n];
    return to;
}

void* memset(void* to, int value, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto byte = static_cast<unsigned char>(value);
    // The byte repeated in all four places: 0xAB gives 0xABABABAB. The tail store uses only its
    // low byte.
    const unsigned long four = byte * 0x01010101UL;
    std::size_t words = n / 4;
    std::size_t rest = n % 4;
    asm volatile("cld\n\trep stosl" : "+D"(d), "+c"(words) : "a"(four) : "memory");
    asm volatile("rep stosb" : "+D"(d), "+c"(rest) : "a"(four) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    // Four bytes a step up to the first four that differ, then byte by byte from there.
    std::size_t words = n / 4;
    std::size_t rest = n % 4;
    // With a count of zero repe cmpsl compares nothing and leaves the flags as they were, so
    // differ would mean nothing.
    if (words != 0) {
        bool differ;
        asm volatile("cld\n\trepe cmpsl"
                     : "+S"(p), "+D"(q), "+c"(words), "=@ccnz"(differ)
                     :
                     : "memory");
        // The pointers already stand past the unequal four bytes, so they step back. With n of 10
        // and a difference at byte 5, they stop at 8, return to 4, and the loop finds it at i of
        // 1.
        if (differ) {
            p -= 4;
            q -= 4;
            rest = 4;
        }
    }
    for (std::size_t i = 0; i < rest; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

void* memchr(const void* s, int c, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(s);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
    return nullptr;
}

int strcmp(const char* a, const char* b) {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

std::size_t strlen(const char* s) {
    std::size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

}  // extern "C"
