// A test program's own operator new, which refuses blocks above a limit
// while a SmallBlocksOnly lives, as a 32-bit process's full address space
// does. It replaces the program's allocator: include this header in exactly
// one file of a test program.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace smallblocks {
inline std::atomic<size_t> gLargestBlock{SIZE_MAX};
} // namespace smallblocks

void* operator new(size_t n) {
    if (n > smallblocks::gLargestBlock.load()) throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (n > smallblocks::gLargestBlock.load()) return nullptr;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

// Blocks above the limit are refused while it lives.
struct SmallBlocksOnly {
    explicit SmallBlocksOnly(size_t limit) { smallblocks::gLargestBlock = limit; }
    ~SmallBlocksOnly() { smallblocks::gLargestBlock = SIZE_MAX; }
};
