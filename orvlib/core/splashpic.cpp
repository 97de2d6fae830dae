/*
 * Turns a BMP file held in memory into a header, a colour table and a copy of the pixels, giving
 * up at the first check that fails. The header is read in file order, and depth, compression,
 * sides and offsets are checked before table or pixels are copied. The picture owns its pixel copy
 * until FreeSplashPicture takes it back.
 */
#include "splashpic.h"

#include <cstring>

#include "orv/bytes.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvlib {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Largest header a BMP file carries (BITMAPV5HEADER); anything larger is not
// a header.
constexpr uint32_t kMaxInfoHeaderBytes = 124;

} // namespace

bool ReadSplashPicture(const uint8_t* data, size_t size, SplashPicture* out) {
    *out = SplashPicture();
    orv::ByteCursor in(data, size);
    uint16_t type = in.u16();
    in.skip(8); // file size and two reserved words: never trusted
    uint32_t pixelOffset = in.u32();
    orv::DibHeader h;
    h.biSize = in.u32();
    h.biWidth = in.i32();
    h.biHeight = in.i32();
    h.biPlanes = in.u16();
    h.biBitCount = in.u16();
    h.biCompression = in.u32();
    h.biSizeImage = in.u32();
    h.biXPelsPerMeter = in.i32();
    h.biYPelsPerMeter = in.i32();
    h.biClrUsed = in.u32();
    h.biClrImportant = in.u32();
    // 0x4D42 is "BM" read as a little-endian word. The cursor is asked once for all the reads
    // above, so none of them may be used earlier.
    if (!in.ok() || type != 0x4D42) return false;
    if (h.biSize < kInfoHeaderBytes || h.biSize > kMaxInfoHeaderBytes) return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
        return false;
    if (h.biCompression != orv::kBiRgb) return false;
    const int64_t width = h.biWidth;
    // Widened before negating: -2147483648 has no positive 32-bit counterpart, but here it becomes
    // 2147483648 and fails the range check.
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (width < 1 || width > kMaxSplashSide || rows < 1 || rows > kMaxSplashSide) return false;

    uint64_t pixelBytes = 0;
    if (!orv::ImageBytes(width, rows, h.biBitCount, &pixelBytes)) return false;
    const uint64_t tableStart = kFileHeaderBytes + uint64_t(h.biSize);
    // The first test keeps the subtraction for the table size from wrapping below zero.
    if (pixelOffset < tableStart || uint64_t(pixelOffset) + pixelBytes > size) return false;

    out->info.h = h;
    out->info.h.biSize = kInfoHeaderBytes;
    out->info.h.biPlanes = 1;
    out->info.h.biClrUsed = h.biBitCount == 24 ? 256u : 1u << h.biBitCount;
    out->info.h.biSizeImage = uint32_t(pixelBytes);
    // The table runs up to the pixels; a file that stores fewer entries than
    // the depth allows leaves the rest black.
    uint64_t tableEntries = (pixelOffset - tableStart) / sizeof(orv::RgbQuad);
    // With a 40-byte header the table starts at 54; pixels at 118 leave 64 bytes, or 16 entries, a
    // full 4-bit table. A wider gap is cut to the depth's count.
    if (tableEntries > out->info.h.biClrUsed) tableEntries = out->info.h.biClrUsed;
    std::memcpy(out->info.colors, data + tableStart, size_t(tableEntries) * sizeof(orv::RgbQuad));

    out->pixels = orv::PixAlloc(pixelBytes);
    if (!out->pixels) {
        *out = SplashPicture();
        return false;
    }
    out->pixelBytes = pixelBytes;
    std::memcpy(out->pixels, data + pixelOffset, size_t(pixelBytes));
    return true;
}

void FreeSplashPicture(SplashPicture* picture) {
    orv::PixFree(picture->pixels, picture->pixelBytes);
    *picture = SplashPicture();
}

} // namespace orvlib
