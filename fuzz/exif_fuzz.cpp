// The EXIF orientation readers on arbitrary bytes (as a TIFF block, as a
// JPEG APP1 segment and as a PNG file), and the turn that applies an
// orientation: a small picture made from the bytes, turned upright and
// turned back by the inverse orientation, must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "orientation.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace {

// Checks that the orientation readers stay within their ranges on the raw input, then builds a
// picture of at most 13 by 11 pixels from the same bytes, turns it and turns it back. Any
// difference in size or content aborts. The way back relies on this function: 6 and 8 are quarter
// turns in opposite directions and swap, while the mirrorings, the half turn and the identity undo
// themselves.
int Inverse(int orientation) {
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

void SetPixel(uint8_t* row, int64_t x, int bits, uint8_t v) {
    if (bits == 8) {
        row[x] = v;
    } else if (bits == 24) {
        row[3 * x] = v, row[3 * x + 1] = uint8_t(v * 7), row[3 * x + 2] = uint8_t(v ^ 0x5A);
    } else {
        // Packed pixels fill each byte from the high bits down: at 4 bits, x = 2 is shifted by 4
        // and x = 3 by 0, both in row[1]. The value is ORed in, so bits already set remain.
        const int perByte = 8 / bits;
        const unsigned value = v & ((1u << bits) - 1);
        row[x / perByte] |= uint8_t(value << (8 - bits * int(x % perByte + 1)));
    }
}

// Needs at least three bytes. The third picks both depth and orientation: 22 gives 22 % 4 = 2, so
// 8 bits, and 22 / 4 % 8 + 1 = 6, undone by 8.
void TurnAndBack(const uint8_t* data, size_t size) {
    static const int kBits[] = {1, 4, 8, 24};
    const int64_t w = data[0] % 13 + 1, h = data[1] % 11 + 1;
    const int bits = kBits[data[2] % 4];
    const int orientation = data[2] / 4 % 8 + 1;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(w, h, bits, &bytes)) std::abort();
    uint8_t* pixels = orv::PixAlloc(bytes);
    uint8_t* original = orv::PixAlloc(bytes);
    if (!pixels || !original) std::abort();
    const uint64_t stride = orv::RowBytes64(w, bits);
    size_t k = 3;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x, ++k)
            SetPixel(pixels + stride * uint64_t(y), x, bits, k < size ? data[k] : uint8_t(k));
    std::memcpy(original, pixels, size_t(bytes));
    orv::DibHeader hd{};
    hd.biWidth = int32_t(w), hd.biHeight = int32_t(h), hd.biBitCount = uint16_t(bits);
    hd.biSizeImage = uint32_t(bytes);
    uint64_t now = bytes;
    const uint64_t cap = uint64_t(1) << 20;
    if (!orvcodec::OrientPicture(orientation, bits, &hd, &pixels, &now, false, cap) ||
        !orvcodec::OrientPicture(Inverse(orientation), bits, &hd, &pixels, &now, false, cap))
        std::abort();
    if (hd.biWidth != w || hd.biHeight != h || now != bytes ||
        std::memcmp(pixels, original, size_t(bytes)) != 0)
        std::abort();
    orv::PixFree(pixels, now);
    orv::PixFree(original, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int tiff = orvcodec::ExifOrientation(data, size);
    const int app1 = orvcodec::JpegApp1Orientation(data, size);
    const int png = orvcodec::PngFileOrientation(data, size);
    // The APP1 reader may also answer 0; the other two must give 1 to 8.
    if (tiff < 1 || tiff > 8 || app1 < 0 || app1 > 8 || png < 1 || png > 8) std::abort();
    if (size >= 3) TurnAndBack(data, size);
    return 0;
}
