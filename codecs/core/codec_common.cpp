#include "codec_common.h"

#include <cstdio>
#include <cstring>

namespace orvcodec {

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
    if (bits <= 0 || bits > 32 || !(allowedBits & (1 << (bits - 1)))) return false;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes)) return false;
    return h.biSizeImage == 0 || h.biSizeImage >= bytes;
}

int TableEntries(const orv::DibHeader& h) {
    int full = 1 << (h.biBitCount <= 8 ? h.biBitCount : 8);
    uint32_t used = orv::ClampedClrUsed(h);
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
    uint64_t end = (upTo + kBand - 1) / kBand * kBand;
    if (end > size) end = size;
    gPopulate(base + done, size_t(end - done));
    done = end;
}

// Four pixels (three little-endian words) at a time: a byte loop that the
// compiler cannot vectorise costs as much as the decompression it follows.
void SwapRedBlue(const uint8_t* in, uint8_t* out, size_t pixels) {
    size_t x = 0;
    for (; x + 4 <= pixels; x += 4, in += 12, out += 12) {
        uint32_t w0, w1, w2;
        std::memcpy(&w0, in, 4);
        std::memcpy(&w1, in + 4, 4);
        std::memcpy(&w2, in + 8, 4);
        // w0 = r0 g0 b0 r1, w1 = g1 b1 r2 g2, w2 = b2 r3 g3 b3 (lowest byte first)
        uint32_t o0 =
            ((w0 >> 16) & 0xFFu) | (w0 & 0xFF00u) | ((w0 & 0xFFu) << 16) | ((w1 & 0xFF00u) << 16);
        uint32_t o1 = (w1 & 0xFFu) | ((w0 >> 24) << 8) | ((w2 & 0xFFu) << 16) | (w1 & 0xFF000000u);
        uint32_t o2 =
            ((w1 >> 16) & 0xFFu) | ((w2 >> 24) << 8) | (w2 & 0xFF0000u) | ((w2 & 0xFF00u) << 16);
        std::memcpy(out, &o0, 4);
        std::memcpy(out + 4, &o1, 4);
        std::memcpy(out + 8, &o2, 4);
    }
    for (; x < pixels; ++x, in += 3, out += 3) {
        uint8_t r = in[0];
        out[1] = in[1];
        out[0] = in[2];
        out[2] = r;
    }
}

} // namespace orvcodec
