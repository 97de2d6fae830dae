// Pixel buffers: committed, zeroed memory of the image size plus the spare
// bytes, allocated and freed the same way by every library of the system so
// that any of them can free a buffer another returned.
#pragma once
#include <cstdint>

namespace orv {

// Returns a zeroed buffer of bytes + kPixelSlack, or null when bytes is past
// the cap or the memory is not available.
uint8_t* PixAlloc(uint64_t bytes);

// Frees a buffer from PixAlloc; bytes is the size it was allocated with
// (without the slack). Null is ignored.
void PixFree(void* buffer, uint64_t bytes);

} // namespace orv
