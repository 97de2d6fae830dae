/*
 * Builds a packed picture in one block of memory for Copy and fits the pixels of a pasted picture
 * to the image. For Copy, PackedDibBytes gives the block's size, and WritePackedDib computes it
 * again before filling header, table and rows. For Paste, BuildPasteRemap works out an index map
 * once and ApplyIndexMap runs it over the rows, while ExpandIndicesTo24 turns indices into colours
 * instead. Nothing is kept between calls.
 */
#include "commands/clipboard_core.h"

#include <cstring>

#include "nearest.h"
#include "orv/imagesize.h"

namespace scan {

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;

// Depths 1, 4 and 8 give 2, 16 and 256 entries; 24 gives 0, so the rows then follow the header
// directly.
uint32_t TableEntries(int depth) {
    return depth <= 8 ? 1u << depth : 0;
}

// TableEntries and PackRow do not check their depth, so this test has to come first: PackRow
// treats whatever is not 1 as 4.
bool DepthIsKnown(int depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

// Bits are only ORed in, so dst must be zero beforehand; WritePackedDib clears the whole block for
// this.
void PackRow(const uint8_t* src, uint8_t* dst, int64_t width, int depth) {
    if (depth == 1) {
        // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1.
        for (int64_t x = 0; x < width; ++x)
            if (src[x] & 1) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
    } else {
        // Indices 3 and 10 become 0x3A; an odd width leaves the last low half zero.
        for (int64_t x = 0; x < width; ++x)
            dst[x >> 1] |= uint8_t(x & 1 ? src[x] & 0x0F : (src[x] & 0x0F) << 4);
    }
}

} // namespace

// A 10 by 2 selection at depth 4 needs 40 + 64 + 16 = 120 bytes, each row being padded from 5 to
// 8. On false, *bytes is left alone.
bool PackedDibBytes(const orv::InfoBlock& selection, int logicalDepth, uint64_t* bytes) {
    uint64_t rows = 0;
    if (!DepthIsKnown(logicalDepth) ||
        !orv::ImageBytes(selection.h.biWidth, selection.h.biHeight, logicalDepth, &rows))
        return false;
    *bytes = kInfoHeaderBytes + 4 * uint64_t(TableEntries(logicalDepth)) + rows;
    return true;
}

bool WritePackedDib(const orv::InfoBlock& selection, const uint8_t* rows, int logicalDepth,
                    uint8_t* out, size_t outSize) {
    const orv::DibHeader& s = selection.h;
    uint64_t total = 0, imageBytes = 0;
    if (!rows || !PackedDibBytes(selection, logicalDepth, &total) || total > outSize) return false;
    orv::ImageBytes(s.biWidth, s.biHeight, logicalDepth, &imageBytes);
    // Depths 1, 4 and 8 are all held as one byte per pixel, so the source stride follows this
    // value and not the logical depth.
    const int heldBits = logicalDepth > 8 ? 24 : 8;
    if (s.biBitCount != heldBits) return false;
    std::memset(out, 0, size_t(total));
    orv::DibHeader h{};
    h.biSize = kInfoHeaderBytes;
    h.biWidth = s.biWidth;
    h.biHeight = s.biHeight;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(logicalDepth);
    h.biCompression = s.biCompression;
    h.biSizeImage = uint32_t(imageBytes);
    h.biXPelsPerMeter = s.biXPelsPerMeter;
    h.biYPelsPerMeter = s.biYPelsPerMeter;
    h.biClrUsed = TableEntries(logicalDepth);
    h.biClrImportant = s.biClrImportant;
    static_assert(sizeof(orv::DibHeader) == kInfoHeaderBytes, "the header is 40 bytes");
    std::memcpy(out, &h, sizeof h);
    const uint32_t entries = TableEntries(logicalDepth);
    std::memcpy(out + kInfoHeaderBytes, selection.colors, 4 * size_t(entries));
    uint8_t* dst = out + kInfoHeaderBytes + 4 * size_t(entries);
    const uint64_t srcStride = orv::RowBytes64(s.biWidth, heldBits);
    const uint64_t dstStride = orv::RowBytes64(s.biWidth, logicalDepth);
    for (int64_t y = 0; y < s.biHeight; ++y) {
        const uint8_t* src = rows + srcStride * uint64_t(y);
        uint8_t* row = dst + dstStride * uint64_t(y);
        // Here held and logical depth are equal, so both strides match and the row goes over
        // whole, padding included.
        if (logicalDepth >= 8)
            std::memcpy(row, src, size_t(dstStride));
        else
            PackRow(src, row, s.biWidth, logicalDepth);
    }
    return true;
}

bool BuildPasteRemap(const orv::RgbQuad* pictureTable, const orv::RgbQuad* imageTable, int n,
                     uint8_t map[256]) {
    // The identity comes first, so the map is usable even when there is no image table to match
    // against.
    for (int j = 0; j < 256; ++j)
        map[j] = uint8_t(j);
    if (n < 1) return false;
    if (n > 256) n = 256;
    orv::PalEntry pal[256];
    for (int j = 0; j < n; ++j)
        pal[j] = {imageTable[j].rgbRed, imageTable[j].rgbGreen, imageTable[j].rgbBlue, 0};
    bool moves = false;
    // Indices at or past n (a picture deeper than a 1- or 4-bit image) have
    // no entry of their own in the image and always move.
    for (int j = 0; j < 256; ++j) {
        const orv::RgbQuad& p = pictureTable[j];
        if (j < n) {
            const orv::RgbQuad& q = imageTable[j];
            // An equal colour keeps its own index even if an earlier entry holds the same colour,
            // so duplicates are not merged.
            if (p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen && p.rgbBlue == q.rgbBlue)
                continue;
        }
        int k = orvlib::NearestIndex(pal, n, p.rgbRed, p.rgbGreen, p.rgbBlue);
        // The nearest entry can be j itself although the colours differ, so a false result does
        // not mean the tables are equal.
        if (k != j) {
            map[j] = uint8_t(k);
            moves = true;
        }
    }
    return moves;
}

void ExpandIndicesTo24(const uint8_t* rows8, const orv::RgbQuad* table, int64_t width,
                       int64_t height, uint8_t* rows24) {
    const uint64_t srcStride = orv::RowBytes64(width, 8), dstStride = orv::RowBytes64(width, 24);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* s = rows8 + srcStride * uint64_t(y);
        uint8_t* d = rows24 + dstStride * uint64_t(y);
        for (int64_t x = 0; x < width; ++x, d += 3) {
            const orv::RgbQuad& c = table[s[x]];
            d[0] = c.rgbBlue;
            d[1] = c.rgbGreen;
            d[2] = c.rgbRed;
        }
    }
}

// Each byte is looked up once, so a map that swaps 1 and 2 works in place; replacing one index
// after another would merge them.
void ApplyIndexMap(uint8_t* rows, int64_t width, int64_t height, const uint8_t map[256]) {
    const uint64_t stride = orv::RowBytes64(width, 8);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* row = rows + stride * uint64_t(y);
        for (int64_t x = 0; x < width; ++x)
            row[x] = map[row[x]];
    }
}

} // namespace scan
