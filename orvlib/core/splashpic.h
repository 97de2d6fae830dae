// Reader of the splash picture, an uncompressed BMP file in the program
// folder. The file is outside input (anyone may replace it), so the reader
// accepts only what the splash can show and computes every size itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/dibtypes.h"

namespace orvlib {

// The splash is shown at the picture's own size in a window on the screen;
// a picture larger than any screen is a damaged file.
constexpr int kMaxSplashSide = 4096;

struct SplashPicture {
    orv::InfoBlock info = {};  // header with biClrUsed = 2^bits (256 for 24 bits)
    uint8_t* pixels = nullptr; // from PixAlloc, rows as stored in the file
    uint64_t pixelBytes = 0;   // allocated size (without the spare bytes)
};

// Reads a BMP file held in memory: "BM", a BITMAPINFOHEADER (40 bytes or a
// later version), 1, 4, 8 or 24 bits, uncompressed, width 1..kMaxSplashSide
// and height 1..kMaxSplashSide (bottom-up or top-down), the colour table of
// 2^bits entries as far as the file holds it before the pixels, and all the
// pixel rows from the file header's pixel offset. False when anything is
// missing or out of bounds; then *out holds nothing to free.
bool ReadSplashPicture(const uint8_t* data, size_t size, SplashPicture* out);

// Frees the pixels of a picture from ReadSplashPicture.
void FreeSplashPicture(SplashPicture* picture);

} // namespace orvlib
