// Size arithmetic for pixel buffers, done in 64 bits and capped, so that no
// header field from a file can make a buffer size wrap around.
#pragma once
#include <cstdint>

namespace orv {

// Largest pixel buffer any part of the system will allocate. 1 GiB keeps the
// value inside a signed 32-bit DWORD field (biSizeImage) with room for the six
// spare bytes, and is far beyond what a 32-bit process can map at once anyway.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

// Largest width or height accepted from any file; every format the system
// writes stores dimensions in at most 16 bits.
constexpr int64_t kMaxDimension = 65535;

// Extra bytes allocated after every pixel buffer; some row loops read one
// pixel group past the last row.
constexpr uint64_t kPixelSlack = 6;

// Bytes in one stored row of w pixels at the given bits per pixel, padded to
// a multiple of four bytes.
constexpr uint64_t RowBytes64(int64_t width, int bits) {
    return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4;
}

// Computes the pixel buffer size of a w x h image at bits per pixel. Fails
// (returns false) for non-positive or oversized dimensions and for sizes past
// the cap.
inline bool ImageBytes(int64_t width, int64_t height, int bits, uint64_t* out) {
    if (width <= 0 || height <= 0 || bits <= 0 || bits > 32) return false;
    if (width > kMaxDimension || height > kMaxDimension) return false;
    uint64_t size = RowBytes64(width, bits) * uint64_t(height);
    if (size > kMaxImageBytes) return false;
    *out = size;
    return true;
}

} // namespace orv
