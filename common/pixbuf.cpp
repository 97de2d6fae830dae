/*
 * Gets zeroed pixel buffers from VirtualAlloc on Windows and calloc elsewhere, adding the slack to
 * each size on both allocation and free, so callers pass the size without it.
 */
#include "orv/pixbuf.h"
#include "orv/imagesize.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace orv {

uint8_t* PixAlloc(uint64_t bytes) {
    // Checked before the slack is added, so the sum cannot wrap and fits a 32-bit size_t.
    if (bytes > kMaxImageBytes) return nullptr;
    size_t total = size_t(bytes + kPixelSlack);
#ifdef _WIN32
    // Committed pages arrive zeroed.
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, total, MEM_COMMIT, PAGE_READWRITE));
#else
    return static_cast<uint8_t*>(std::calloc(1, total));
#endif
}

uint8_t* PixAllocFilled(uint64_t bytes) {
    uint8_t* p = PixAlloc(bytes);
    if (p) MakePresent(p, size_t(bytes + kPixelSlack));
    return p;
}

void MakePresent(void* start, size_t bytes) {
#ifdef _WIN32
    if (VirtualLock(start, bytes)) VirtualUnlock(start, bytes);
#else
    (void)start;
    (void)bytes;
#endif
}

uint8_t* PixTake(uint64_t bytes, const PixReuse* reuse, bool* reused) {
    *reused = reuse && reuse->buffer && reuse->bytes >= bytes && bytes <= kMaxImageBytes;
    // An offered 1000-byte buffer serves a request for 800; a request for 1001 allocates anew.
    return *reused ? reuse->buffer : PixAlloc(bytes);
}

void PixDrop(uint8_t* buffer, uint64_t bytes, bool reused) {
    if (!reused) PixFree(buffer, bytes);
}

void PixFree(void* buffer, uint64_t bytes) {
    if (!buffer) return;
#ifdef _WIN32
    VirtualFree(buffer, size_t(bytes + kPixelSlack), MEM_DECOMMIT);
    // MEM_RELEASE demands size 0 and gives back the whole reservation.
    VirtualFree(buffer, 0, MEM_RELEASE);
#else
    (void)bytes;
    std::free(buffer);
#endif
}

} // namespace orv
