// Byte-order helpers for rows of 3-byte pixels, shared by every reader and
// writer that meets red-green-blue files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace orv {

// Swaps the first and third byte of each 3-byte pixel (red-green-blue to
// blue-green-red and back); in and out may be the same row.
void SwapRedBlue(const uint8_t* in, uint8_t* out, size_t pixels);

} // namespace orv
