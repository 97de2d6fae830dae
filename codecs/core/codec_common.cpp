/*
 * Holds the size checks, colour table helpers and failure text that image loaders and writers
 * share. Sizes are checked before a header is filled or a buffer accepted. The only shared state
 * is the page routine pointer; until it is installed, warming does nothing.
 */
#include "codec_common.h"

#include <cstdio>
#include <cstring>

namespace orvcodec {

// Text too long for the buffer is cut but still terminated.
void CodecError::say(const char* what, const char* detail) {
    if (set) return;
    set = true;
    if (detail && *detail)
        std::snprintf(text, sizeof text, "%s\n%s", what, detail);
    else
        std::snprintf(text, sizeof text, "%s", what);
}

bool SetLoadedHeader(orv::DibHeader* h, int64_t width, int64_t height, int bits, uint32_t clrUsed) {
    uint64_t bytes = 0;
    // Checked before any write, so a refused size leaves the header untouched.
    if (!orv::ImageBytes(width, height, bits, &bytes)) return false;
    h->biSize = sizeof(orv::DibHeader);
    h->biWidth = int32_t(width);
    h->biHeight = int32_t(height);
    h->biPlanes = 1;
    h->biBitCount = uint16_t(bits);
    h->biCompression = orv::kBiRgb;
    h->biSizeImage = uint32_t(bytes);
    h->biXPelsPerMeter = 0;
    h->biYPelsPerMeter = 0;
    h->biClrUsed = clrUsed;
    h->biClrImportant = 0;
    return true;
}

void GreyTable(orv::InfoBlock* info, int count, bool whiteIsZero) {
    for (int i = 0; i < count; ++i) {
        // Four entries give 0, 85, 170, 255; a single entry avoids the division by zero.
        int v = count > 1 ? (i * 255) / (count - 1) : 0;
        if (whiteIsZero) v = 255 - v;
        info->colors[i] = orv::RgbQuad{uint8_t(v), uint8_t(v), uint8_t(v), 0};
    }
}

bool IsGreyRamp(const orv::InfoBlock& info) {
    for (int i = 0; i < 256; ++i) {
        const orv::RgbQuad& q = info.colors[i];
        if (q.rgbRed != i || q.rgbGreen != i || q.rgbBlue != i) return false;
    }
    return true;
}

bool WritableImage(const orv::DibHeader& h, const uint8_t* pixels, int allowedBits) {
    if (!pixels) return false;
    int bits = h.biBitCount;
    // Bit n - 1 of allowedBits stands for depth n, so 8 bits needs 0x80. The range test must come
    // before the shift.
    if (bits <= 0 || bits > 32 || !(allowedBits & (1 << (bits - 1)))) return false;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes)) return false;
    return h.biSizeImage == 0 || h.biSizeImage >= bytes;
}

int TableEntries(const orv::DibHeader& h) {
    int full = 1 << (h.biBitCount <= 8 ? h.biBitCount : 8);
    uint32_t used = orv::ClampedClrUsed(h);
    // Zero means a full table, and a count of 20 at 4 bits is cut to 16.
    return used == 0 || used > uint32_t(full) ? full : int(used);
}

namespace {
PopulateFn gPopulate = nullptr;
} // namespace

void SetPopulate(PopulateFn fn) {
    gPopulate = fn;
}

void PageWarmer::ahead(uint64_t upTo) {
    // Bands of 4 MB: few enough calls to cost nothing, small enough that
    // decoding a band keeps it in the caches' reach of the next.
    constexpr uint64_t kBand = uint64_t(4) << 20;
    if (!gPopulate || !base || upTo <= done || done >= size) return;
    // Rounds up to a band edge: 5 MB becomes 8 MB, or 6 MB if the buffer ends there. Later calls
    // within done return at once.
    uint64_t end = (upTo + kBand - 1) / kBand * kBand;
    if (end > size) end = size;
    gPopulate(base + done, size_t(end - done));
    done = end;
}

} // namespace orvcodec
