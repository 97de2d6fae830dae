#include "tga.h"

#include <cstring>
#include <vector>

#include "orv/bytes.h"
#include "orv/fileio.h"
#include "orv/pixbuf.h"

namespace trifmt {

namespace {

// Colour-map entries are indexed by 16-bit values at most; the format's
// readers have always limited first index + length to this many.
constexpr uint32_t kMaxMapEntries = 16384;

enum PixelKind { kGrey8, kGreyAlpha16, kMapped8, kRgb16, kMapped16, kBgr24, kBgra32 };

struct TgaHeader {
    uint8_t idLength;
    uint8_t mapType;
    uint8_t imageType;
    uint16_t mapFirst;
    uint16_t mapLength;
    uint8_t mapBits;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t descriptor;
};

bool IsColourMapped(uint8_t type) {
    return type == 1 || type == 9;
}
bool IsRunLength(uint8_t type) {
    return type >= 9;
}
bool IsGrey(uint8_t type) {
    return type == 3 || type == 11;
}
bool IsPixelSize(uint8_t bits) {
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}
int BytesOf(uint8_t bits) {
    return (bits + 7) / 8;
}

// Everything a decode needs besides the file: pixel format, colour map (as
// blue, green, red triples; entries below the first index and beyond the map
// stay black) and where each stored row goes.
struct Decoder {
    PixelKind kind;
    int pixelBytes;
    std::vector<uint8_t> map;
    uint32_t mapEntries = 0;
    int width = 0;
    int height = 0;
    uint64_t stride = 0;
    std::vector<uint32_t> rowOf; // picture row of the n-th stored row
    uint8_t* out = nullptr;
};

// Two-byte pixels of a grey file are a grey level followed by an alpha
// level, not five-bit colour fields.
PixelKind KindOf(uint8_t bits, bool mapped, bool grey) {
    switch (bits) {
    case 8:
        return mapped ? kMapped8 : kGrey8;
    case 15:
    case 16:
        return mapped ? kMapped16 : grey ? kGreyAlpha16 : kRgb16;
    case 24:
        return kBgr24;
    default:
        return kBgra32;
    }
}

inline void MapLookup(const Decoder& d, uint32_t index, uint8_t* dst) {
    if (index < d.mapEntries) {
        std::memcpy(dst, &d.map[size_t(index) * 3], 3);
    } else {
        dst[0] = dst[1] = dst[2] = 0;
    }
}

// Five-bit fields widened by a shift, so 31 becomes 248 as it always has.
inline void Rgb16(const uint8_t* s, uint8_t* dst) {
    uint8_t lo = s[0], hi = s[1];
    dst[2] = uint8_t(((hi & 0x7C) >> 2) << 3);
    dst[1] = uint8_t((((hi & 3) << 3) | (lo >> 5)) << 3);
    dst[0] = uint8_t((lo & 0x1F) << 3);
}

// Converts n stored pixels to blue, green, red triples.
void ConvertPixels(const Decoder& d, const uint8_t* src, uint8_t* dst, size_t n) {
    switch (d.kind) {
    case kGrey8:
        for (size_t i = 0; i < n; ++i, dst += 3)
            dst[0] = dst[1] = dst[2] = src[i];
        break;
    case kGreyAlpha16:
        for (size_t i = 0; i < n; ++i, src += 2, dst += 3)
            dst[0] = dst[1] = dst[2] = src[0];
        break;
    case kMapped8:
        for (size_t i = 0; i < n; ++i, dst += 3)
            MapLookup(d, src[i], dst);
        break;
    case kRgb16:
        for (size_t i = 0; i < n; ++i, src += 2, dst += 3)
            Rgb16(src, dst);
        break;
    case kMapped16:
        for (size_t i = 0; i < n; ++i, src += 2, dst += 3)
            MapLookup(d, uint32_t(src[0]) | (uint32_t(src[1]) << 8), dst);
        break;
    case kBgr24:
        if (n) std::memcpy(dst, src, n * 3); // an empty map has no storage at all
        break;
    case kBgra32:
        for (size_t i = 0; i < n; ++i, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        break;
    }
}

// Reads the colour map into blue, green, red triples; entry k of the file
// belongs to pixel value first + k.
void ReadMap(const TgaHeader& h, const uint8_t* src, Decoder* d) {
    d->mapEntries = uint32_t(h.mapFirst) + h.mapLength;
    d->map.assign(size_t(d->mapEntries) * 3, 0);
    Decoder entry;
    entry.kind = KindOf(h.mapBits, false, false);
    ConvertPixels(entry, src, d->map.data() + size_t(h.mapFirst) * 3, h.mapLength);
}

// The picture row of every stored row: rows may be stored two- or four-way
// interleaved, and bottom row first unless the top-left origin bit is set.
// Each picture row appears exactly once.
void BuildRowOrder(const TgaHeader& h, Decoder* d) {
    int interleave = (h.descriptor >> 6) & 3;
    uint32_t step = interleave == 1 ? 2 : interleave == 2 ? 4 : 1;
    bool topFirst = (h.descriptor & 0x20) != 0;
    d->rowOf.resize(h.height);
    size_t n = 0;
    for (uint32_t start = 0; start < step; ++start)
        for (uint32_t c = start; c < h.height; c += step)
            d->rowOf[n++] = topFirst ? c : h.height - 1 - c;
}

// Rows stored right to left (descriptor bit 4) are decoded as stored and
// turned round afterwards; undecoded pixels are zero either way.
void MirrorRows(const Decoder& d) {
    for (int y = 0; y < d.height; ++y) {
        uint8_t* left = d.out + d.stride * uint64_t(y);
        uint8_t* right = left + size_t(d.width - 1) * 3;
        for (; left < right; left += 3, right -= 3)
            for (int k = 0; k < 3; ++k) {
                uint8_t t = left[k];
                left[k] = right[k];
                right[k] = t;
            }
    }
}

uint8_t* RowStart(const Decoder& d, uint32_t storedRow) {
    return d.out + d.stride * d.rowOf[storedRow];
}

void DecodeUncompressed(const Decoder& d, orv::ByteCursor* cur, Diagnostics* diags) {
    size_t rowBytes = size_t(d.width) * d.pixelBytes;
    for (uint32_t r = 0; r < uint32_t(d.height); ++r) {
        size_t avail = cur->remaining();
        size_t take = avail < rowBytes ? avail : rowBytes;
        size_t whole = take / d.pixelBytes;
        ConvertPixels(d, cur->here(), RowStart(d, r), whole);
        cur->skip(whole * d.pixelBytes);
        if (take < rowBytes) {
            if (d.pixelBytes == 1) {
                if (take) diags->add(kDiagTgaGetBlock, int(take), int(rowBytes));
                diags->add(kDiagTgaPixelRead);
            } else {
                diags->add(kDiagTgaRowRead, int(d.rowOf[r]));
            }
            return;
        }
    }
}

// Packets may run across the end of a row into the next stored row.
void DecodeRunLength(const Decoder& d, orv::ByteCursor* cur, Diagnostics* diags) {
    uint32_t row = 0;
    int col = 0;
    const uint32_t rows = uint32_t(d.height);
    while (row < rows) {
        if (cur->atEnd()) {
            diags->add(kDiagTgaGetByte);
            return;
        }
        uint8_t c = cur->u8();
        int count = (c & 0x7F) + 1;
        if (c & 0x80) {
            const uint8_t* src = cur->take(size_t(d.pixelBytes));
            if (!src) {
                diags->add(kDiagTgaRleRowRead, int(d.rowOf[row]));
                return;
            }
            uint8_t px[3];
            ConvertPixels(d, src, px, 1);
            while (count > 0) {
                if (row >= rows) {
                    diags->add(kDiagTgaOverread);
                    return;
                }
                int n = count < d.width - col ? count : d.width - col;
                uint8_t* dst = RowStart(d, row) + size_t(col) * 3;
                for (int i = 0; i < n; ++i, dst += 3) {
                    dst[0] = px[0];
                    dst[1] = px[1];
                    dst[2] = px[2];
                }
                col += n;
                count -= n;
                if (col == d.width) {
                    col = 0;
                    ++row;
                }
            }
        } else {
            while (count > 0) {
                if (row >= rows) {
                    diags->add(kDiagTgaOverread);
                    return;
                }
                int n = count < d.width - col ? count : d.width - col;
                size_t avail = cur->remaining() / size_t(d.pixelBytes);
                size_t got = avail < size_t(n) ? avail : size_t(n);
                ConvertPixels(d, cur->here(), RowStart(d, row) + size_t(col) * 3, got);
                cur->skip(got * size_t(d.pixelBytes));
                if (got < size_t(n)) {
                    diags->add(kDiagTgaRawRead, int(d.rowOf[row]));
                    return;
                }
                col += n;
                count -= n;
                if (col == d.width) {
                    col = 0;
                    ++row;
                }
            }
        }
    }
}

// Reads and checks the header, identification field and colour map. False
// when the file is refused.
bool ReadHeader(orv::ByteCursor* cur, TgaHeader* h, Decoder* d, Diagnostics* diags) {
    if (cur->remaining() < 3) {
        diags->add(kDiagTgaGetByte);
        return false;
    }
    h->idLength = cur->u8();
    h->mapType = cur->u8();
    h->imageType = cur->u8();
    switch (h->imageType) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        break;
    default:
        return false;
    }
    if (cur->remaining() < 15) {
        diags->add(kDiagTgaGetByte);
        return false;
    }
    h->mapFirst = cur->u16();
    h->mapLength = cur->u16();
    h->mapBits = cur->u8();
    cur->skip(4); // x and y origin
    h->width = cur->u16();
    h->height = cur->u16();
    h->pixelBits = cur->u8();
    h->descriptor = cur->u8();
    if (!cur->skip(h->idLength)) {
        diags->add(kDiagTgaIdField);
        return false;
    }
    bool mapped = IsColourMapped(h->imageType);
    if (mapped) {
        if (h->mapType != 1 || !IsPixelSize(h->mapBits)) return false;
        if (h->pixelBits != 8 && h->pixelBits != 15 && h->pixelBits != 16) return false;
    } else if (!IsPixelSize(h->pixelBits)) {
        return false;
    }
    if (h->mapType == 1) {
        if (uint32_t(h->mapFirst) + h->mapLength > kMaxMapEntries) return false;
        // A map in a true-colour file is skipped by its real size, whatever
        // its entry size, and never used.
        size_t mapBytes = size_t(h->mapLength) * size_t(BytesOf(h->mapBits));
        const uint8_t* src = cur->take(mapBytes);
        if (!src) {
            diags->add(kDiagTgaGetByte);
            return false;
        }
        if (mapped) ReadMap(*h, src, d);
    }
    d->kind = KindOf(h->pixelBits, mapped, IsGrey(h->imageType));
    d->pixelBytes = BytesOf(h->pixelBits);
    return true;
}

} // namespace

uint8_t* TgaDecode(const uint8_t* data, size_t size, orv::InfoBlock* info, Diagnostics* diags,
                   uint64_t maxBytes) {
    orv::ByteCursor cur(data, size);
    TgaHeader h{};
    Decoder d;
    if (!ReadHeader(&cur, &h, &d, diags)) return nullptr;
    uint64_t bytes = 0;
    if (!orv::ImageBytes(h.width, h.height, 24, &bytes) || bytes > maxBytes) return nullptr;
    d.width = h.width;
    d.height = h.height;
    d.stride = orv::RowBytes64(h.width, 24);
    BuildRowOrder(h, &d);
    d.out = orv::PixAlloc(bytes);
    if (!d.out) return nullptr;
    if (IsRunLength(h.imageType))
        DecodeRunLength(d, &cur, diags);
    else
        DecodeUncompressed(d, &cur, diags);
    if (h.descriptor & 0x10) MirrorRows(d);
    SetLoadedHeader(&info->h, h.width, h.height, 24, 256);
    return d.out;
}

uint8_t* TgaRead(const char* path, orv::InfoBlock* info, Diagnostics* diags) {
    orv::FileView file;
    if (!path || !file.open(path)) return nullptr;
    return TgaDecode(file.data(), file.size(), info, diags);
}

namespace {

inline bool SamePixel(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Packs one row of blue, green, red pixels into run and raw packets of at
// most 128 pixels; returns the bytes written to out (at most
// width * 3 + width / 128 + 1).
size_t EncodeRow(const uint8_t* row, int width, uint8_t* out) {
    uint8_t* o = out;
    int x = 0;
    while (x < width) {
        const uint8_t* px = row + size_t(x) * 3;
        int run = 1;
        while (x + run < width && run < 128 && SamePixel(px, px + size_t(run) * 3))
            ++run;
        if (run >= 2) {
            *o++ = uint8_t(0x80 | (run - 1));
            *o++ = px[0];
            *o++ = px[1];
            *o++ = px[2];
            x += run;
            continue;
        }
        // A raw packet ends where the next run of two or more begins.
        int count = 1;
        while (x + count < width && count < 128) {
            const uint8_t* p = row + size_t(x + count) * 3;
            if (x + count + 1 < width && SamePixel(p, p + 3)) break;
            ++count;
        }
        *o++ = uint8_t(count - 1);
        std::memcpy(o, px, size_t(count) * 3);
        o += size_t(count) * 3;
        x += count;
    }
    return size_t(o - out);
}

} // namespace

SaveStatus TgaWrite(const char* path, const orv::DibHeader& header, const uint8_t* pixels) {
    uint64_t bytes = 0;
    // The header holds width and height in 16 bits.
    if (!pixels || header.biBitCount != 24 ||
        !orv::ImageBytes(header.biWidth, header.biHeight, 24, &bytes))
        return kSaveBadImage;
    const int width = header.biWidth, height = header.biHeight;
    orv::SafeWriter out;
    if (!out.open(path)) return kSaveCannotCreate;
    uint8_t head[18] = {0, 0, 10};
    orv::StoreLE16(head + 12, uint16_t(width));
    orv::StoreLE16(head + 14, uint16_t(height));
    head[16] = 24;
    out.write(head, sizeof head);
    // Bottom row first, as the origin bit is clear: that is buffer order.
    const uint64_t stride = orv::RowBytes64(width, 24);
    std::vector<uint8_t> packed(size_t(width) * 3 + size_t(width) / 128 + 2);
    for (int r = 0; r < height && out.ok(); ++r) {
        size_t n = EncodeRow(pixels + stride * uint64_t(r), width, packed.data());
        out.write(packed.data(), n);
    }
    return out.commit() ? kSaveOk : kSaveWriteFailed;
}

} // namespace trifmt
