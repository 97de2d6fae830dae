/*
 * Maps file names to format codes and back to extensions, lists the colours of a 24-bit image, and
 * checks the headers loaders return. The name functions share one constant table expanded from
 * ORV_FILE_FORMATS; the colour listing and the header check work only on what the caller passes
 * in.
 */
#include "imageio/formats_core.h"

#include <cctype>
#include <cstring>

#include "orv/pixbuf.h"

namespace scan {

namespace {

bool EndsWith(const char* s, size_t n, const char* tail) {
    size_t t = std::strlen(tail);
    return n >= t && std::memcmp(s + n - t, tail, t) == 0;
}

// The trailing ... swallows the reader, loader and writer names, so they need not be declared
// here.
#define ORV_FORMAT_INFO(code, name, extension, depths, ...) {code, name, extension, depths},
constexpr FormatInfo kFormatInfo[kFormatCount] = {ORV_FILE_FORMATS(ORV_FORMAT_INFO)};
#undef ORV_FORMAT_INFO

// FindFormatInfo indexes the table with code - 1, so an entry out of place would answer for
// another format; the assertion below stops the build instead.
constexpr bool InCodeOrder() {
    for (int i = 0; i < kFormatCount; ++i)
        if (kFormatInfo[i].code != i + 1) return false;
    return true;
}
static_assert(InCodeOrder(), "the list of formats is in the order of their codes");

} // namespace

const FormatInfo* FindFormatInfo(int code) {
    return code >= 1 && code <= kFormatCount ? &kFormatInfo[code - 1] : nullptr;
}

int FormatFromName(char* name) {
    if (!name) return kFormatUnknown;
    size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i)
        name[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    if (EndsWith(name, n, "jif")) return kFormatJpeg;
    // ".jpeg" and ".tiff" by the first three letters of a four-letter ending.
    if (n >= 4 && std::memcmp(name + n - 4, "jpe", 3) == 0) return kFormatJpeg;
    // The last four letters of scan.tiff are "tiff" and match here; those of scan.tif are ".tif",
    // which falls through to the table.
    if (n >= 4 && std::memcmp(name + n - 4, "tif", 3) == 0) return kFormatTiff;
    for (const FormatInfo& f : kFormatInfo)
        if (EndsWith(name, n, f.extension)) return f.code;
    return kFormatUnknown;
}

const char* DefaultExtension(int code) {
    const FormatInfo* f = FindFormatInfo(code);
    return f ? f->extension : "";
}

void ForceExtension(char* name, size_t size, int code) {
    const char* ext = DefaultExtension(code);
    size_t n = std::strlen(name);
    if (!*ext || n + 1 > size) return;
    if (n >= 4 && name[n - 4] == '.') {
        std::memcpy(name + n - 3, ext, 3);
    } else if (n >= 5 && name[n - 5] == '.') {
        // For photo.jpeg saved as PNG, n is 10 and the dot is at 5: "png" overwrites "jpe" and the
        // NUL drops the last g.
        std::memcpy(name + n - 4, ext, 3);
        name[n - 1] = '\0';
    }
}

int ListExactColours(orv::InfoBlock& info, const uint8_t* pixels24, uint8_t* pixels8) {
    const orv::DibHeader& h = info.h;
    const uint64_t srcStride = orv::RowBytes64(h.biWidth, 24);
    const uint64_t dstStride = orv::RowBytes64(h.biWidth, 8);
    // Open addressing over 24-bit keys; at most 255 colours are ever held,
    // so a 1024-slot table stays sparse.
    constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFFu;
    uint32_t keys[kSlots];
    uint8_t index[kSlots];
    std::memset(keys, 0xFF, sizeof keys);
    int count = 0;
    uint32_t lastKey = kEmpty;
    uint8_t lastIndex = 0;
    for (int64_t y = 0; y < h.biHeight; ++y) {
        const uint8_t* s = pixels24 + srcStride * uint64_t(y);
        uint8_t* d = pixels8 + dstStride * uint64_t(y);
        for (int64_t x = 0; x < h.biWidth; ++x, s += 3) {
            uint32_t key = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
            // Runs of one colour skip the table. lastKey starts as kEmpty, which no 24-bit key can
            // equal, so the first pixel is always looked up.
            if (key == lastKey) {
                d[x] = lastIndex;
                continue;
            }
            // The top ten bits of the 32-bit product give a slot from 0 to 1023. Probing from
            // there ends because at least 769 slots stay empty.
            uint32_t slot = (key * 2654435761u) >> 22;
            while (keys[slot] != kEmpty && keys[slot] != key)
                slot = (slot + 1) & (kSlots - 1);
            if (keys[slot] == kEmpty) {
                // The 256th distinct colour: the image needs a palette.
                if (count == 255) return -1;
                keys[slot] = key;
                index[slot] = uint8_t(count);
                info.colors[count] = {s[0], s[1], s[2], 0};
                ++count;
            }
            lastKey = key;
            lastIndex = index[slot];
            d[x] = lastIndex;
        }
    }
    return count;
}

bool LoadedHeaderIsSound(orv::DibHeader& h, int bufferBits, uint64_t allowedBitCounts) {
    // The test against 32 comes first because shifting a 64-bit value by 64 or more is undefined.
    if (h.biBitCount > 32 || !(allowedBitCounts & (uint64_t(1) << h.biBitCount))) return false;
    uint64_t bytes = 0;
    // bufferBits is the depth of the rows in memory and may differ from biBitCount: the PNG reader
    // passes 24 even when the header says 4.
    if (!orv::ImageBytes(h.biWidth, h.biHeight, bufferBits, &bytes)) return false;
    if (h.biSizeImage != bytes) return false;
    if (h.biClrUsed > 256) h.biClrUsed = 256;
    return true;
}

} // namespace scan
