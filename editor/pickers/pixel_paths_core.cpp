#include "pickers/pixel_paths_core.h"

#include <atomic>

namespace scan {

namespace {

std::atomic<int> gCap{int(PixelPath::Avx2)};

// SSE2 is part of x86-64; a 32-bit x86 processor may lack it, and anything
// beyond it must be asked for either way.
PixelPath Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return PixelPath::Avx2;
    if (__builtin_cpu_supports("ssse3")) return PixelPath::Ssse3;
    if (__builtin_cpu_supports("sse2")) return PixelPath::Sse2;
#endif
    return PixelPath::Plain;
}

} // namespace

PixelPath BestPixelPath() {
    static const PixelPath processor = Detect();
    const int cap = gCap.load(std::memory_order_relaxed);
    return int(processor) < cap ? processor : PixelPath(cap);
}

void CapPixelPath(PixelPath cap) {
    gCap.store(int(cap), std::memory_order_relaxed);
}

} // namespace scan
