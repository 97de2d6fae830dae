#include "orientation.h"

#include <array>
#include <cstring>

#include "orv/imagesize.h"
#include "orv/pixbuf.h"

namespace orvcodec {

namespace {

constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kTiffHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;

// Reads fields of a TIFF structure in its own byte order. Every read is
// checked against the block; a read past it fails.
struct TiffBlock {
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    bool u16(size_t at, uint16_t* v) const {
        if (at > size || size - at < 2) return false;
        const uint8_t* p = data + at;
        *v = bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
        return true;
    }
    bool u32(size_t at, uint32_t* v) const {
        if (at > size || size - at < 4) return false;
        const uint8_t* p = data + at;
        *v = bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                       : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        return true;
    }
};

uint32_t LoadBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320), a table at a time.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Where the source pixel of a picture position lies: source column
// sx = cx + xx * x + xy * y and row sy = cy + yx * x + yy * y for the
// upright picture's column x and row y.
struct Mapping {
    int64_t cx, xx, xy;
    int64_t cy, yx, yy;
};

Mapping MappingFor(int orientation, int64_t w, int64_t h) {
    switch (orientation) {
    case 2: // mirrored: columns run right to left
        return {w - 1, -1, 0, 0, 0, 1};
    case 3: // half turn
        return {w - 1, -1, 0, h - 1, 0, -1};
    case 4: // upside down
        return {0, 1, 0, h - 1, 0, -1};
    case 5: // transposed: the stored rows are the columns
        return {0, 0, 1, 0, 1, 0};
    case 6: // the stored top row is the right-hand column
        return {0, 0, 1, h - 1, -1, 0};
    case 7: // transverse
        return {w - 1, 0, -1, h - 1, -1, 0};
    case 8: // the stored top row is the left-hand column, read upwards
        return {w - 1, 0, -1, 0, 1, 0};
    default:
        return {0, 1, 0, 0, 0, 1};
    }
}

// Pixels of 8 or 24 bits: the source is walked by byte steps, in tiles so
// that the quarter turns read the source a cache line at a time.
void MoveBytes(const uint8_t* src, uint64_t srcStride, uint8_t* dst, uint64_t dstStride, int64_t dw,
               int64_t dh, int bpp, const Mapping& m) {
    const int64_t stepX = m.yx * int64_t(srcStride) + m.xx * bpp;
    const int64_t stepY = m.yy * int64_t(srcStride) + m.xy * bpp;
    const int64_t origin = m.cy * int64_t(srcStride) + m.cx * bpp;
    constexpr int64_t kTile = 64;
    for (int64_t ty = 0; ty < dh; ty += kTile) {
        const int64_t yEnd = ty + kTile < dh ? ty + kTile : dh;
        for (int64_t tx = 0; tx < dw; tx += kTile) {
            const int64_t xEnd = tx + kTile < dw ? tx + kTile : dw;
            for (int64_t y = ty; y < yEnd; ++y) {
                int64_t at = origin + y * stepY + tx * stepX;
                uint8_t* d = dst + uint64_t(y) * dstStride + uint64_t(tx) * uint64_t(bpp);
                if (bpp == 1) {
                    for (int64_t x = tx; x < xEnd; ++x, at += stepX)
                        *d++ = src[at];
                } else {
                    for (int64_t x = tx; x < xEnd; ++x, at += stepX, d += 3) {
                        d[0] = src[at];
                        d[1] = src[at + 1];
                        d[2] = src[at + 2];
                    }
                }
            }
        }
    }
}

// Pixels of 1 or 4 bits, packed from the high bits of each byte.
void MovePacked(const uint8_t* src, uint64_t srcStride, uint8_t* dst, uint64_t dstStride,
                int64_t dw, int64_t dh, int bits, const Mapping& m) {
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int64_t y = 0; y < dh; ++y) {
        uint8_t* row = dst + uint64_t(y) * dstStride;
        for (int64_t x = 0; x < dw; ++x) {
            const int64_t sx = m.cx + m.xx * x + m.xy * y;
            const int64_t sy = m.cy + m.yx * x + m.yy * y;
            const uint8_t b = src[uint64_t(sy) * srcStride + uint64_t(sx / perByte)];
            const int shift = 8 - bits * int(sx % perByte + 1);
            const unsigned v = (b >> shift) & mask;
            row[x / perByte] |= uint8_t(v << (8 - bits * int(x % perByte + 1)));
        }
    }
}

} // namespace

int ExifOrientation(const uint8_t* tiff, size_t size) {
    if (!tiff || size < kTiffHeaderBytes) return kOrientationStored;
    TiffBlock b{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        b.bigEndian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return kOrientationStored;
    uint16_t magic = 0, count = 0;
    uint32_t first = 0;
    if (!b.u16(2, &magic) || magic != kTiffMagic || !b.u32(4, &first)) return kOrientationStored;
    // The first directory, which describes the main picture: the later
    // ones (thumbnails) and the sub-directories are never followed, so no
    // chain of offsets, however it loops, is walked.
    if (first < kTiffHeaderBytes || !b.u16(first, &count)) return kOrientationStored;
    const uint64_t entries = uint64_t(first) + 2;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = entries + uint64_t(i) * kEntryBytes;
        if (at > size || size - at < kEntryBytes) break; // the rest lies past the block
        uint16_t tag = 0, type = 0, value = 0;
        uint32_t n = 0;
        b.u16(size_t(at), &tag);
        if (tag != kOrientationTag) continue;
        // One SHORT, held in the entry itself.
        if (!b.u16(size_t(at) + 2, &type) || !b.u32(size_t(at) + 4, &n) ||
            !b.u16(size_t(at) + 8, &value) || type != kShortType || n < 1)
            return kOrientationStored;
        return value >= 1 && value <= 8 ? value : kOrientationStored;
    }
    return kOrientationStored;
}

int JpegApp1Orientation(const uint8_t* data, size_t size) {
    static const uint8_t kName[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!data || size < sizeof kName || std::memcmp(data, kName, sizeof kName) != 0) return 0;
    return ExifOrientation(data + sizeof kName, size - sizeof kName);
}

int PngFileOrientation(const uint8_t* png, size_t size) {
    constexpr size_t kSignatureBytes = 8, kChunkOverhead = 12;
    if (!png || size < kSignatureBytes) return kOrientationStored;
    size_t pos = kSignatureBytes;
    // Each step moves past a whole chunk, so the walk ends at the file's end.
    while (size - pos >= kChunkOverhead) {
        const uint32_t length = LoadBE32(png + pos);
        if (length > size - pos - kChunkOverhead) break; // cut short
        const uint8_t* type = png + pos + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "eXIf", 4) == 0) {
            // A chunk that fails its check is damaged: no orientation.
            if (Crc32(type, size_t(length) + 4) != LoadBE32(type + 4 + length))
                return kOrientationStored;
            return ExifOrientation(type + 4, length);
        }
        pos += kChunkOverhead + length;
    }
    return kOrientationStored;
}

bool OrientPicture(int orientation, int pixelBits, orv::DibHeader* h, uint8_t** pixels,
                   uint64_t* bytes, bool reused, uint64_t maxBytes) {
    if (orientation < 2 || orientation > 8) return true;
    if (pixelBits != 1 && pixelBits != 4 && pixelBits != 8 && pixelBits != 24) return false;
    const int64_t w = h->biWidth, hgt = h->biHeight;
    const bool swap = OrientationTransposes(orientation);
    const int64_t dw = swap ? hgt : w, dh = swap ? w : hgt;
    uint64_t newBytes = 0;
    if (!orv::ImageBytes(dw, dh, pixelBits, &newBytes) || newBytes > maxBytes) return false;
    // Zeroed, so the row padding is clear and packed pixels can be or-ed in.
    uint8_t* out = orv::PixAllocFilled(newBytes);
    if (!out) return false;
    const uint64_t srcStride = orv::RowBytes64(w, pixelBits);
    const uint64_t dstStride = orv::RowBytes64(dw, pixelBits);
    const Mapping m = MappingFor(orientation, w, hgt);
    if (pixelBits >= 8) {
        MoveBytes(*pixels, srcStride, out, dstStride, dw, dh, pixelBits / 8, m);
    } else {
        MovePacked(*pixels, srcStride, out, dstStride, dw, dh, pixelBits, m);
    }
    orv::PixDrop(*pixels, *bytes, reused);
    *pixels = out;
    *bytes = newBytes;
    h->biWidth = int32_t(dw);
    h->biHeight = int32_t(dh);
    h->biSizeImage = uint32_t(newBytes);
    return true;
}

} // namespace orvcodec
