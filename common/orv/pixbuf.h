// Pixel buffers: committed, zeroed memory of the image size plus the spare
// bytes, allocated and freed the same way by every library of the system so
// that any of them can free a buffer another returned.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orv {

// Returns a zeroed buffer of bytes + kPixelSlack, or null when bytes is past
// the cap or the memory is not available.
uint8_t* PixAlloc(uint64_t bytes);

// As PixAlloc, for a buffer its caller fills whole straight away (a copy, a
// turn, a depth change, a file whose pixels are all there): the pages are
// made present in one call instead of faulting in one at a time on first
// touch, which under Wine costs about as much as the filling itself. Not for
// a reader's picture whose size only a header claims. Where the system
// refuses (a working-set quota), the pages fault in as usual.
uint8_t* PixAllocFilled(uint64_t bytes);

// Makes the pages of [start, start + bytes) present in one call (locking the
// range, then unlocking it: they stay present). Where the system refuses
// the lock, or has no need of it, nothing happens and pages fault in as
// they are written.
void MakePresent(void* start, size_t bytes);

// A pixel buffer its owner no longer needs, offered to a reader to decode
// into instead of allocating (and first touching) a new one of the same size:
// its first writes cost page faults that take longer than the decoding.
struct PixReuse {
    uint8_t* buffer = nullptr; // from PixAlloc or PixAllocFilled; null: none
    uint64_t bytes = 0;        // its size without the slack
};

// A buffer for at least bytes (+ kPixelSlack): the offered one when it is
// large enough, else a new zeroed PixAlloc one. *reused says which; an
// offered buffer holds whatever it held, so the caller writes or clears
// every byte. The offered buffer stays its owner's until a reader returns it
// as its result.
uint8_t* PixTake(uint64_t bytes, const PixReuse* reuse, bool* reused);

// Frees what PixTake gave unless it was the offered buffer.
void PixDrop(uint8_t* buffer, uint64_t bytes, bool reused);

// Frees a buffer from PixAlloc or PixAllocFilled; bytes is the size it was allocated with
// (without the slack). Null is ignored.
void PixFree(void* buffer, uint64_t bytes);

} // namespace orv
