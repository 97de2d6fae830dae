#include "pcx.h"

#include <cstring>
#include <vector>

#include "orv/bytes.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace trifmt {

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kRunLengthEncoding = 1;
constexpr uint8_t kPaletteMarker = 12;
constexpr size_t kTrailingPaletteBytes = 768;
// A run byte carries its length in the low six bits.
constexpr int kMaxRun = 63;

struct PcxHeader {
    uint8_t manufacturer;
    uint8_t encoding;
    uint8_t bitsPerPixel;
    uint16_t xmin, ymin, xmax, ymax;
    const uint8_t* palette; // 16 red, green, blue triples
    uint8_t planes;
    uint16_t bytesPerLine;
};

// How decoded scanlines become rows of the result.
enum Layout {
    kPlanes24, // red, green and blue planes of 8 bits
    kAsIs,     // one plane of 1, 4 or 8 bits, the row's own bytes
    kPacked2,  // one plane of 2 bits, unpacked to a byte per pixel
    kBitPlanes // 2 to 4 planes of 1 bit, combined to a byte per pixel
};

struct Shape {
    Layout layout;
    int bits;         // of the result
    uint32_t clrUsed; // of the result
};

// The combinations the format defines; false for anything else.
bool ChooseShape(const PcxHeader& h, Shape* s, Diagnostics* diags) {
    const int bpp = h.bitsPerPixel, planes = h.planes;
    if (bpp == 8 && planes == 3) {
        *s = {kPlanes24, 24, 256};
    } else if (planes == 1 && bpp == 1) {
        *s = {kAsIs, 1, 2};
    } else if (planes == 1 && bpp == 4) {
        *s = {kAsIs, 4, 16};
    } else if (planes == 1 && bpp == 8) {
        *s = {kAsIs, 8, 256};
    } else if (planes == 1 && bpp == 2) {
        *s = {kPacked2, 8, 16};
    } else if (bpp == 1 && planes >= 2 && planes <= 4) {
        *s = {kBitPlanes, 8, planes == 4 ? 16u : 2u};
    } else if (bpp == 1 && planes > 4) {
        diags->add(kDiagPcxManyPlanes);
        return false;
    } else if ((bpp == 2 || bpp == 4) && planes > 1) {
        diags->add(kDiagPcxManyBits);
        return false;
    } else {
        return false;
    }
    return true;
}

// Run-length data read as one stream: a run may go on into the next
// scanline, but never past the end of the picture.
struct RleReader {
    const uint8_t* p;
    const uint8_t* end;
    uint64_t left; // bytes of the picture not yet produced
    uint32_t runLeft = 0;
    uint8_t runValue = 0;
    bool spanned = false;

    // Fills dst with up to n bytes; fewer only when the data ends.
    size_t fill(uint8_t* dst, size_t n) {
        uint8_t* o = dst;
        uint8_t* const stop = dst + n;
        if (runLeft) { // a run that began on an earlier scanline
            size_t k = runLeft < n ? runLeft : n;
            std::memset(o, runValue, k);
            o += k;
            runLeft -= uint32_t(k);
        }
        const uint8_t* q = p;
        while (o < stop && q < end) {
            uint8_t c = *q;
            if (c < 0xC0) {
                *o++ = c;
                ++q;
                continue;
            }
            if (end - q < 2) {
                q = end; // the byte to repeat is missing
                break;
            }
            uint8_t value = q[1];
            q += 2;
            size_t count = c & 0x3F, room = size_t(stop - o);
            if (count == 1) { // an escaped single byte, common in busy pictures
                *o++ = value;
            } else if (count <= room) {
                std::memset(o, value, count);
                o += count;
            } else {
                std::memset(o, value, room);
                o = stop;
                runValue = value;
                runLeft = uint32_t(count - room);
            }
        }
        p = q;
        size_t done = size_t(o - dst);
        left -= done;
        if (runLeft > left) { // the run goes on past the end of the picture
            spanned = true;
            runLeft = uint32_t(left);
        }
        return done;
    }
};

void ConvertLine(const Shape& s, const uint8_t* line, int bpl, int planes, int width,
                 uint8_t* dst) {
    switch (s.layout) {
    case kPlanes24: {
        const uint8_t* __restrict r = line;
        const uint8_t* __restrict g = line + bpl;
        const uint8_t* __restrict b = line + 2 * bpl;
        uint8_t* __restrict o = dst;
        int x = 0;
        // Four pixels from three 32-bit plane reads into three 32-bit
        // writes (blue, green, red order; little-endian, as every target is).
        for (; x + 4 <= width; x += 4, o += 12) {
            uint32_t r4, g4, b4;
            std::memcpy(&r4, r + x, 4);
            std::memcpy(&g4, g + x, 4);
            std::memcpy(&b4, b + x, 4);
            uint32_t w[3] = {
                (b4 & 0xFF) | (g4 & 0xFF) << 8 | (r4 & 0xFF) << 16 | (b4 & 0xFF00) << 16,
                (g4 >> 8 & 0xFF) | (r4 & 0xFF00) | (b4 & 0xFF0000) | (g4 & 0xFF0000) << 8,
                (r4 >> 16 & 0xFF) | (b4 >> 16 & 0xFF00) | (g4 >> 8 & 0xFF0000) | (r4 & 0xFF000000)};
            std::memcpy(o, w, 12);
        }
        for (; x < width; ++x, o += 3) {
            o[0] = b[x];
            o[1] = g[x];
            o[2] = r[x];
        }
        break;
    }
    case kAsIs:
        std::memcpy(dst, line, size_t((uint64_t(width) * s.bits + 7) / 8));
        break;
    case kPacked2:
        for (int x = 0; x < width; ++x)
            dst[x] = uint8_t((line[x >> 2] >> (6 - 2 * (x & 3))) & 3);
        break;
    case kBitPlanes:
        for (int x = 0; x < width; ++x) {
            int shift = 7 - (x & 7), v = 0;
            for (int i = 0; i < planes; ++i)
                v |= ((line[i * bpl + (x >> 3)] >> shift) & 1) << i;
            dst[x] = uint8_t(v);
        }
        break;
    }
}

void SetColour(orv::RgbQuad* q, const uint8_t* rgb) {
    q->rgbRed = rgb[0];
    q->rgbGreen = rgb[1];
    q->rgbBlue = rgb[2];
    q->rgbReserved = 0;
}

// Entries 0-15 from the header and 16-255 from the palette after the data;
// an 8-bit single-plane file takes all 256 from there, since some writers
// leave the header palette empty.
void FillColours(const PcxHeader& h, const uint8_t* data, size_t size, const uint8_t* after,
                 orv::InfoBlock* info, Diagnostics* diags) {
    const uint8_t* end = data + size;
    const bool eightBit = h.bitsPerPixel == 8 && h.planes == 1;
    const uint8_t* trailing = nullptr;
    bool marked = false;
    if (size_t(end - after) > kTrailingPaletteBytes && *after == kPaletteMarker) {
        trailing = after + 1;
        marked = true;
    } else if (size >= kHeaderBytes + kTrailingPaletteBytes + 1 &&
               end - kTrailingPaletteBytes - 1 >= after &&
               end[-int(kTrailingPaletteBytes) - 1] == kPaletteMarker) {
        // Some writers leave a gap between the data and the palette.
        trailing = end - kTrailingPaletteBytes;
        marked = true;
    } else {
        if (eightBit) diags->add(kDiagPcxPaletteMark);
        if (size_t(end - after) > kTrailingPaletteBytes) trailing = after + 1;
    }
    std::memset(info->colors, 0, sizeof info->colors);
    int fromTrailing = eightBit && marked ? 0 : 16;
    for (int i = 0; i < fromTrailing; ++i)
        SetColour(&info->colors[i], h.palette + 3 * i);
    if (trailing)
        for (int i = fromTrailing; i < 256; ++i)
            SetColour(&info->colors[i], trailing + 3 * i);
}

} // namespace

uint8_t* PcxDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes) {
    if (size < kHeaderBytes) return nullptr;
    PcxHeader h;
    h.manufacturer = data[0];
    h.encoding = data[2];
    h.bitsPerPixel = data[3];
    h.xmin = orv::LoadLE16(data + 4);
    h.ymin = orv::LoadLE16(data + 6);
    h.xmax = orv::LoadLE16(data + 8);
    h.ymax = orv::LoadLE16(data + 10);
    h.palette = data + 16;
    h.planes = data[65];
    h.bytesPerLine = orv::LoadLE16(data + 66);
    if (h.manufacturer != kManufacturer || h.encoding != kRunLengthEncoding) return nullptr;
    if (h.xmax < h.xmin || h.ymax < h.ymin) return nullptr;
    const int width = h.xmax - h.xmin + 1, height = h.ymax - h.ymin + 1;
    Shape shape;
    if (!ChooseShape(h, &shape, diags)) return nullptr;
    const int bpl = h.bytesPerLine, planes = h.planes;
    if (uint64_t(bpl) * 8 < uint64_t(width) * h.bitsPerPixel) return nullptr;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(width, height, shape.bits, &bytes) || bytes > maxBytes) return nullptr;
    uint8_t* out = orv::PixAlloc(bytes);
    if (!out) return nullptr;

    const size_t lineBytes = size_t(bpl) * size_t(planes);
    const uint64_t stride = orv::RowBytes64(width, shape.bits);
    std::vector<uint8_t> line(lineBytes);
    RleReader rle{data + kHeaderBytes, data + size, uint64_t(lineBytes) * uint64_t(height)};
    for (int y = 0; y < height; ++y) {
        size_t got = rle.fill(line.data(), lineBytes);
        if (got < lineBytes) std::memset(line.data() + got, 0, lineBytes - got);
        ConvertLine(shape, line.data(), bpl, planes, width, out + stride * uint64_t(y));
        if (got < lineBytes) break;
    }
    if (rle.spanned) diags->add(kDiagPcxRepeatSpans);
    FillColours(h, data, size, rle.p, info, diags);
    SetLoadedHeader(&info->h, width, height, shape.bits, shape.clrUsed);
    return out;
}

uint8_t* PcxRead(const char* path, orv::InfoBlock* info, Diagnostics* diags) {
    orv::FileView file;
    if (!path || !file.open(path)) return nullptr;
    return PcxDecode(file.data(), file.size(), info, diags);
}

namespace {

// Run-length encodes n bytes: runs of 2 to 63 equal bytes as 0xC0 | length
// and the byte; a single byte with both top bits set as 0xC1 and the byte.
// out needs 2 * n bytes.
size_t EncodeBytes(const uint8_t* src, size_t n, uint8_t* out) {
    uint8_t* o = out;
    size_t i = 0;
    while (i < n) {
        uint8_t v = src[i];
        size_t j = i + 1;
        while (j < n && src[j] == v && j - i < size_t(kMaxRun))
            ++j;
        size_t len = j - i;
        if (len >= 2 || v >= 0xC0) *o++ = uint8_t(0xC0 | len);
        *o++ = v;
        i = j;
    }
    return size_t(o - out);
}

} // namespace

SaveStatus PcxWrite(const char* path, const orv::InfoBlock& info, const uint8_t* pixels) {
    const orv::DibHeader& h = info.h;
    const int bits = h.biBitCount;
    uint64_t bytes = 0;
    if (!pixels || (bits != 1 && bits != 4 && bits != 8 && bits != 24) ||
        !orv::ImageBytes(h.biWidth, h.biHeight, bits, &bytes))
        return kSaveBadImage;
    const int width = h.biWidth, height = h.biHeight;
    const uint64_t stride = orv::RowBytes64(width, bits);
    const uint64_t bpl = bits == 24 ? uint64_t(width) : stride;
    // Bytes per line and the extents are 16-bit fields.
    if (bpl > 0xFFFF) return kSaveBadImage;
    uint32_t colours = orv::ClampedClrUsed(h);
    if (colours == 0 && bits <= 8) colours = 1u << bits;

    orv::SafeWriter out;
    if (!out.open(path)) return kSaveCannotCreate;
    uint8_t head[kHeaderBytes] = {kManufacturer, 5, kRunLengthEncoding};
    head[3] = uint8_t(bits == 24 ? 8 : bits);
    orv::StoreLE16(head + 8, uint16_t(width - 1));
    orv::StoreLE16(head + 10, uint16_t(height - 1));
    for (uint32_t i = 0; i < 16 && i < colours; ++i) {
        head[16 + 3 * i] = info.colors[i].rgbRed;
        head[17 + 3 * i] = info.colors[i].rgbGreen;
        head[18 + 3 * i] = info.colors[i].rgbBlue;
    }
    head[65] = uint8_t(bits == 24 ? 3 : 1);
    orv::StoreLE16(head + 66, uint16_t(bpl));
    head[68] = uint8_t(bits == 1 ? 1 : 2);
    out.write(head, sizeof head);

    std::vector<uint8_t> plane(static_cast<size_t>(bpl));
    std::vector<uint8_t> packed(size_t(bpl) * 2 * 3);
    for (int y = height - 1; y >= 0 && out.ok(); --y) {
        const uint8_t* row = pixels + stride * uint64_t(y);
        size_t n = 0;
        if (bits != 24) {
            n = EncodeBytes(row, size_t(bpl), packed.data());
        } else {
            for (int c = 2; c >= 0; --c) { // red, green, blue
                for (int x = 0; x < width; ++x)
                    plane[size_t(x)] = row[size_t(x) * 3 + size_t(c)];
                n += EncodeBytes(plane.data(), size_t(bpl), packed.data() + n);
            }
        }
        out.write(packed.data(), n);
    }
    if (bits == 8) {
        uint8_t pal[1 + kTrailingPaletteBytes] = {kPaletteMarker};
        for (uint32_t i = 0; i < colours; ++i) {
            pal[1 + 3 * i] = info.colors[i].rgbRed;
            pal[2 + 3 * i] = info.colors[i].rgbGreen;
            pal[3 + 3 * i] = info.colors[i].rgbBlue;
        }
        out.write(pal, sizeof pal);
    }
    return out.commit() ? kSaveOk : kSaveWriteFailed;
}

} // namespace trifmt
