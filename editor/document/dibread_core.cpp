#include "document/dibread_core.h"

#include <cstring>

#include "orv/bytes.h"
#include "orv/pixbuf.h"
#include "palettecore.h"

namespace scan {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// The largest header any BMP version has (BITMAPV5HEADER); anything larger
// is not a BMP this program knows.
constexpr uint32_t kLargestHeaderBytes = 124;
// Headers from 52 bytes on carry the red, green and blue masks themselves.
constexpr uint32_t kHeaderWithMasks = 52;
constexpr uint32_t kBiJpeg = 4, kBiPng = 5, kBiAlphaBitfields = 6;

// Fields of either header kind, widened to what the decoder needs.
struct BmpHeader {
    uint32_t headerBytes;
    int64_t width;
    int64_t height; // positive; topDown tells the row order
    bool topDown;
    int bits;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPels, yPels;
    uint32_t clrUsed;
    bool hasMasks;
    uint32_t masks[3];
    size_t tableStart;
    size_t entryBytes; // 4, or 3 after a 12-byte header
};

// fileHeaderBytes: 14 for a file (its "BM" header is checked and skipped),
// 0 for a packed picture.
BmpStatus ReadHeader(orv::ByteCursor& c, size_t fileHeaderBytes, BmpHeader* h) {
    *h = BmpHeader{};
    if (fileHeaderBytes) {
        if (c.u8() != 'B' || c.u8() != 'M' || !c.ok()) return kBmpNotBmp;
        c.skip(fileHeaderBytes - 2); // size, reserved words, pixel offset
    }
    uint32_t headerBytes = c.u32();
    if (!c.ok()) return kBmpNotBmp;
    h->headerBytes = headerBytes;
    if (headerBytes == kCoreHeaderBytes) {
        h->width = c.u16();
        h->height = c.u16();
        c.u16();
        h->bits = c.u16();
        h->entryBytes = 3;
        h->tableStart = fileHeaderBytes + kCoreHeaderBytes;
        return c.ok() ? kBmpOk : kBmpNotBmp;
    }
    if (headerBytes < kInfoHeaderBytes || headerBytes > kLargestHeaderBytes) return kBmpBadHeader;
    const uint8_t* p = c.take(headerBytes - 4);
    if (!p) return kBmpNotBmp;
    int32_t height = int32_t(orv::LoadLE32(p + 4));
    h->width = int32_t(orv::LoadLE32(p));
    // INT32_MIN has no positive counterpart; the size check refuses it.
    h->topDown = height < 0;
    h->height = h->topDown ? -int64_t(height) : int64_t(height);
    h->bits = orv::LoadLE16(p + 10);
    h->compression = orv::LoadLE32(p + 12);
    h->sizeImage = orv::LoadLE32(p + 16);
    h->xPels = int32_t(orv::LoadLE32(p + 20));
    h->yPels = int32_t(orv::LoadLE32(p + 24));
    h->clrUsed = orv::LoadLE32(p + 28);
    h->entryBytes = 4;
    h->tableStart = fileHeaderBytes + headerBytes;
    bool bitfields = h->compression == orv::kBiBitfields || h->compression == kBiAlphaBitfields;
    if (bitfields) {
        h->hasMasks = true;
        if (headerBytes >= kHeaderWithMasks) {
            for (int i = 0; i < 3; ++i)
                h->masks[i] = orv::LoadLE32(p + 36 + 4 * i);
        } else {
            // A 40-byte header is followed by the masks (and, with the alpha
            // variant, a fourth one).
            for (int i = 0; i < 3; ++i)
                h->masks[i] = c.u32();
            if (h->compression == kBiAlphaBitfields) c.u32();
            if (!c.ok()) return kBmpNotBmp;
            h->tableStart = c.pos;
        }
    }
    return kBmpOk;
}

BmpStatus CheckHeader(const BmpHeader& h) {
    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return kBmpBadDepth;
    }
    switch (h.compression) {
    case orv::kBiRgb:
        break;
    case orv::kBiRle8:
    case orv::kBiRle4:
        // Runs are read from the bottom row up: there is no top-down form.
        if (h.bits != (h.compression == orv::kBiRle8 ? 8 : 4) || h.topDown) return kBmpBadHeader;
        break;
    case kBiJpeg:
    case kBiPng:
        return kBmpCompressed;
    case orv::kBiBitfields:
    case kBiAlphaBitfields:
        if (h.bits != 16 && h.bits != 32) return kBmpBadHeader;
        break;
    default:
        return kBmpBadHeader;
    }
    if (h.width < 1 || h.height < 1) return kBmpBadHeader;
    return kBmpOk;
}

void Widen1Or4(const uint8_t* src, uint8_t* dst, int64_t width, int bits) {
    if (bits == 1) {
        for (int64_t x = 0; x < width; ++x)
            dst[x] = uint8_t((src[x >> 3] >> (7 - (x & 7))) & 1);
    } else {
        for (int64_t x = 0; x < width; ++x)
            dst[x] = uint8_t(x & 1 ? src[x >> 1] & 0x0F : src[x >> 1] >> 4);
    }
}

// The bit-field rules are the library's own, so the editor's reader and the
// library's palette builder read a mask alike.
using orvlib::ChannelMask;
using orvlib::MaskIsContiguous;
using orvlib::ReduceMask;

struct Channels {
    ChannelMask c[3]; // red, green, blue
};

Channels PrepareChannels(const uint32_t masks[3], bool* irregular) {
    Channels ch;
    bool odd = false;
    for (int i = 0; i < 3; ++i) {
        if (!MaskIsContiguous(masks[i])) odd = true;
        ch.c[i] = ReduceMask(masks[i]);
    }
    if (irregular) *irregular = odd;
    return ch;
}

inline uint8_t Channel(uint32_t px, const ChannelMask& m) {
    return orvlib::ChannelValue(px, m);
}

void BitfieldRowTo24(const uint8_t* src, uint8_t* dst, int64_t width, int bits,
                     const Channels& ch) {
    for (int64_t x = 0; x < width; ++x) {
        uint32_t px = bits == 16 ? orv::LoadLE16(src + 2 * x) : orv::LoadLE32(src + 4 * x);
        dst[3 * x] = Channel(px, ch.c[2]);
        dst[3 * x + 1] = Channel(px, ch.c[1]);
        dst[3 * x + 2] = Channel(px, ch.c[0]);
    }
}

void DefaultMasks(int bits, uint32_t masks[3]) {
    if (bits == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
}

} // namespace

uint8_t* BitfieldsTo24Core(orv::InfoBlock& info, const uint8_t* pixels, const uint32_t* masks,
                           bool* irregular) {
    orv::DibHeader& h = info.h;
    if (!pixels || (h.biBitCount != 16 && h.biBitCount != 32)) return nullptr;
    uint64_t srcBytes = 0, dstBytes = 0;
    if (!orv::ImageBytes(h.biWidth, h.biHeight, h.biBitCount, &srcBytes) ||
        !orv::ImageBytes(h.biWidth, h.biHeight, 24, &dstBytes))
        return nullptr;
    uint32_t use[3];
    if (masks && h.biCompression != orv::kBiRgb)
        std::memcpy(use, masks, sizeof use);
    else
        DefaultMasks(h.biBitCount, use);
    Channels ch = PrepareChannels(use, irregular);
    uint8_t* out = orv::PixAllocFilled(dstBytes);
    if (!out) return nullptr;
    const uint64_t srcStride = orv::RowBytes64(h.biWidth, h.biBitCount);
    const uint64_t dstStride = orv::RowBytes64(h.biWidth, 24);
    for (int64_t y = 0; y < h.biHeight; ++y)
        BitfieldRowTo24(pixels + srcStride * y, out + dstStride * y, h.biWidth, h.biBitCount, ch);
    h.biBitCount = 24;
    h.biCompression = orv::kBiRgb;
    h.biSizeImage = uint32_t(dstBytes);
    return out;
}

namespace {

bool IsRunLength(const BmpHeader& h) {
    return h.compression == orv::kBiRle8 || h.compression == orv::kBiRle4;
}

// Where run-length pixels go: bottom-up rows of 8-bit indices, or of 4-bit
// ones in the viewer's form of a 4-bit file.
struct RunTarget {
    uint8_t* pixels;
    uint64_t stride;
    int outBits;
    int64_t width, height;

    void put(int64_t x, int64_t y, uint8_t index) const {
        uint8_t* row = pixels + stride * uint64_t(y);
        if (outBits == 8) {
            row[x] = index;
        } else {
            uint8_t& b = row[x >> 1];
            b = x & 1 ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | (index << 4));
        }
    }
};

// Decodes BI_RLE8 or BI_RLE4 data into a zeroed target: pixels the stream
// never reaches stay index 0. Runs and literals that go on past their row's
// end are clipped there (writers that encode the row's padding too make
// them), and so are pixels a delta places past it; a delta that leaves the
// picture at the top is damage, and refused. The stream may stop with an
// end-of-bitmap code anywhere, or simply end once every row is done (or the
// last row is full); running out of bytes before that means the file is cut
// short.
BmpStatus DecodeRuns(const uint8_t* data, size_t size, bool four, const RunTarget& t) {
    orv::ByteCursor c(data, size);
    // x may pass the row's end (each pair moves it at most 255 further, and
    // the pairs are bounded by the file), never y the picture's top.
    int64_t x = 0, y = 0;
    while (y < t.height) {
        // Some writers stop once the last row is full, without an end code.
        if (c.atEnd() && y == t.height - 1 && x >= t.width) break;
        const unsigned count = c.u8();
        const unsigned code = c.u8();
        if (!c.ok()) return kBmpTruncated;
        if (count > 0) {
            // A run of one index, or of two alternating ones at 4 bits.
            for (unsigned i = 0; i < count; ++i, ++x)
                if (x < t.width)
                    t.put(x, y, four ? uint8_t(i & 1 ? code & 0x0F : code >> 4) : uint8_t(code));
            continue;
        }
        if (code == 0) { // end of line
            x = 0, ++y;
        } else if (code == 1) { // end of bitmap
            break;
        } else if (code == 2) { // delta: right and up
            const unsigned dx = c.u8(), dy = c.u8();
            if (!c.ok()) return kBmpTruncated;
            if (y + dy >= t.height) return kBmpBadHeader;
            x += dx, y += dy;
        } else { // a literal of code indices, padded to a whole word
            const size_t bytes = four ? (code + 1) / 2 : code;
            const uint8_t* p = c.take(bytes + (bytes & 1));
            if (!p) return kBmpTruncated;
            for (unsigned i = 0; i < code; ++i, ++x)
                if (x < t.width)
                    t.put(x, y, four ? uint8_t(i & 1 ? p[i >> 1] & 0x0F : p[i >> 1] >> 4) : p[i]);
        }
    }
    return kBmpOk;
}

// The part both forms share once the header is read: pixelOffset is the
// file's own field, or null for a packed picture, whose rows follow the
// colour table.
BmpStatus DecodeParsed(const uint8_t* data, size_t size, const BmpHeader& h,
                       const uint32_t* filePixelOffset, BmpForm form, orv::InfoBlock* info,
                       BmpDecoded* out, uint64_t maxBytes, uint8_t* into = nullptr,
                       uint64_t intoBytes = 0) {
    BmpStatus st = CheckHeader(h);
    if (st != kBmpOk) return st;

    const int bits = h.bits;
    int outBits;
    if (bits > 8)
        outBits = 24;
    else
        outBits = form == kBmpWorking ? 8 : bits;
    uint64_t srcBytes = 0, dstBytes = 0;
    if (!orv::ImageBytes(h.width, h.height, bits, &srcBytes) ||
        !orv::ImageBytes(h.width, h.height, outBits, &dstBytes) || dstBytes > maxBytes)
        return kBmpTooLarge;
    const bool runs = IsRunLength(h);
    // A stated image size below the rows' size means the rows are not all
    // there (or are compressed after all).
    if (!runs && h.sizeImage != 0 && h.sizeImage < srcBytes) return kBmpBadHeader;

    uint64_t pixelOffset = 0;
    if (filePixelOffset) {
        pixelOffset = *filePixelOffset;
    } else {
        // A packed picture's table holds biClrUsed entries (the whole depth
        // when 0); a picture above 8 bits may carry one too. No table has
        // more than 256 entries.
        uint64_t tableEntries = h.clrUsed;
        if (bits <= 8 && tableEntries == 0) tableEntries = uint64_t(1) << bits;
        if (tableEntries > 256) return kBmpBadHeader;
        pixelOffset = h.tableStart + tableEntries * h.entryBytes;
    }
    if (pixelOffset < h.tableStart) return kBmpBadHeader;
    // The colour table at its real length: what biClrUsed says (or the
    // whole depth), never more than the depth has, and never past the
    // start of the pixels (writers of short tables put the pixels there).
    uint32_t entries = 0;
    if (bits <= 8) {
        uint32_t full = 1u << bits;
        entries = h.clrUsed && h.clrUsed < full ? h.clrUsed : full;
        uint64_t room = (pixelOffset - h.tableStart) / h.entryBytes;
        if (room < entries) entries = uint32_t(room);
        if (entries == 0) return kBmpBadHeader;
        if (h.tableStart + uint64_t(entries) * h.entryBytes > size) return kBmpTruncated;
    }
    if (pixelOffset > size || (!runs && srcBytes > size - pixelOffset)) return kBmpTruncated;

    if (into && intoBytes < dstBytes) return kBmpTooLarge;
    // Run-length data may claim a picture far larger than the file: its
    // pages are left to fault in as the runs reach them.
    uint8_t* pixels = into ? into : runs ? orv::PixAlloc(dstBytes) : orv::PixAllocFilled(dstBytes);
    if (!pixels) return kBmpNoMemory;
    const uint8_t* src = data + pixelOffset;
    const uint64_t srcStride = orv::RowBytes64(h.width, bits);
    const uint64_t dstStride = orv::RowBytes64(h.width, outBits);
    if (runs) {
        // The stream's length: what biSizeImage says when the file holds
        // that much, else the rest of the file.
        size_t streamBytes = size - size_t(pixelOffset);
        if (h.sizeImage != 0 && h.sizeImage < streamBytes) streamBytes = h.sizeImage;
        if (into) std::memset(pixels, 0, size_t(dstBytes));
        const RunTarget target{pixels, dstStride, outBits, h.width, h.height};
        st = DecodeRuns(src, streamBytes, h.compression == orv::kBiRle4, target);
        if (st != kBmpOk) {
            if (!into) orv::PixFree(pixels, dstBytes);
            return st;
        }
    }
    uint32_t defaults[3];
    DefaultMasks(bits, defaults);
    bool irregular = false;
    Channels ch{};
    if (bits == 16 || bits == 32) ch = PrepareChannels(h.hasMasks ? h.masks : defaults, &irregular);
    for (int64_t y = 0; !runs && y < h.height; ++y) {
        const uint8_t* row = src + srcStride * uint64_t(h.topDown ? h.height - 1 - y : y);
        uint8_t* dst = pixels + dstStride * uint64_t(y);
        if (bits == 16 || bits == 32) {
            BitfieldRowTo24(row, dst, h.width, bits, ch);
        } else if (outBits == 8 && bits < 8) {
            Widen1Or4(row, dst, h.width, bits);
        } else {
            std::memcpy(dst, row, size_t(srcStride));
            continue;
        }
        // A recycled buffer holds old bytes where the row is padded.
        const uint64_t used = uint64_t(h.width) * uint64_t(outBits / 8);
        std::memset(dst + used, 0, size_t(dstStride - used));
    }

    std::memset(info, 0, sizeof *info);
    orv::DibHeader& d = info->h;
    d.biSize = kInfoHeaderBytes;
    d.biWidth = int32_t(h.width);
    d.biHeight = int32_t(h.height);
    d.biPlanes = 1;
    d.biBitCount = uint16_t(outBits);
    d.biCompression = orv::kBiRgb;
    d.biSizeImage = uint32_t(dstBytes);
    d.biXPelsPerMeter = h.xPels;
    d.biYPelsPerMeter = h.yPels;
    d.biClrUsed = bits <= 8 ? 1u << bits : 256;
    const uint8_t* table = data + h.tableStart;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = table + size_t(i) * h.entryBytes;
        info->colors[i] = {e[0], e[1], e[2], 0};
    }
    out->pixels = pixels;
    out->logicalDepth = bits <= 8 ? bits : 24;
    out->irregularMasks = irregular;
    return kBmpOk;
}

} // namespace

BmpStatus DecodeBmp(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                    BmpDecoded* out, uint64_t maxBytes) {
    orv::ByteCursor c(data, size);
    BmpHeader h;
    BmpStatus st = ReadHeader(c, kFileHeaderBytes, &h);
    if (st != kBmpOk) return st;
    const uint32_t pixelOffset = orv::LoadLE32(data + 10);
    return DecodeParsed(data, size, h, &pixelOffset, form, info, out, maxBytes);
}

BmpStatus DecodePackedDib(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                          BmpDecoded* out, uint64_t maxBytes) {
    orv::ByteCursor c(data, size);
    BmpHeader h;
    BmpStatus st = ReadHeader(c, 0, &h);
    if (st != kBmpOk) return st;
    return DecodeParsed(data, size, h, nullptr, form, info, out, maxBytes);
}

BmpStatus DecodePackedDibInto(const uint8_t* data, size_t size, BmpForm form, orv::InfoBlock* info,
                              uint8_t* pixels, uint64_t pixelBytes, BmpDecoded* out) {
    if (!pixels) return kBmpNoMemory;
    orv::ByteCursor c(data, size);
    BmpHeader h;
    BmpStatus st = ReadHeader(c, 0, &h);
    if (st != kBmpOk) return st;
    return DecodeParsed(data, size, h, nullptr, form, info, out, orv::kMaxImageBytes, pixels,
                        pixelBytes);
}

} // namespace scan
