// What both picture readers (BMP files and packed clipboard blocks) must
// hold to on arbitrary bytes: whatever they accept describes its buffer
// exactly and is fully readable; whatever they refuse leaves nothing behind.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "document/dibread_core.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace fuzzcheck {

// Large enough for every seed, small enough that a tiny header claiming a
// huge picture cannot make each run slow.
constexpr uint64_t kFuzzCap = uint64_t(1) << 24;

using DibDecoder = scan::BmpStatus (*)(const uint8_t*, size_t, scan::BmpForm, orv::InfoBlock*,
                                       scan::BmpDecoded*, uint64_t);

inline void CheckDecoded(DibDecoder decode, const uint8_t* data, size_t size, scan::BmpForm form) {
    orv::InfoBlock info{};
    scan::BmpDecoded out;
    if (decode(data, size, form, &info, &out, kFuzzCap) != scan::kBmpOk) {
        if (out.pixels || info.h.biSize) std::abort();
        return;
    }
    const orv::DibHeader& h = info.h;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, h.biBitCount, &bytes) || bytes != h.biSizeImage ||
        h.biClrUsed > 256 || h.biCompression != 0 || !out.pixels)
        std::abort();
    if (form == scan::kBmpWorking && h.biBitCount != 8 && h.biBitCount != 24) std::abort();
    // Touch every byte, so a short buffer shows up under the sanitizer.
    unsigned sum = 0;
    for (uint64_t i = 0; i < bytes + orv::kPixelSlack; ++i)
        sum += out.pixels[i];
    if (h.biBitCount == 8 && form == scan::kBmpWorking && out.logicalDepth < 8) {
        // Widened 1- and 4-bit pixels stay inside their colour count.
        const uint64_t stride = orv::RowBytes64(h.biWidth, 8);
        for (int64_t y = 0; y < h.biHeight; ++y)
            for (int64_t x = 0; x < h.biWidth; ++x)
                if (out.pixels[stride * y + x] >= h.biClrUsed) std::abort();
    }
    orv::PixFree(out.pixels, bytes);
    (void)sum;
}

inline void CheckBothForms(DibDecoder decode, const uint8_t* data, size_t size) {
    CheckDecoded(decode, data, size, scan::kBmpWorking);
    CheckDecoded(decode, data, size, scan::kBmpPlain);
}

} // namespace fuzzcheck
