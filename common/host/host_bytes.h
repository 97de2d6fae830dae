// For the programs that run on the build machine: building little-endian
// files in memory and the pieces of the Windows picture files (bitmap
// headers, colour tables, icon directories and icon images) that several of
// them write. Header-only, so each host tool stays one compiler call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

struct Bytes {
    std::vector<uint8_t> data;
    void U8(unsigned v) { data.push_back(uint8_t(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Text(const std::string& s) { // with its terminating zero
        data.insert(data.end(), s.begin(), s.end());
        U8(0);
    }
    void Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
    }
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    // Zeros up to `size` bytes counted from `start`: the end of a padded row.
    void PadFrom(size_t start, size_t size) {
        while (data.size() - start < size)
            U8(0);
    }
};

// Writes the whole file; one that could not be written whole is removed,
// so a failed build step leaves nothing that looks finished.
inline bool SaveBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data.data(), 1, bytes.data.size(), f) == bytes.data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

struct Rgb {
    uint8_t r, g, b;
};

// Bytes of one bitmap row: rows are padded to whole 32-bit words.
inline uint32_t DibRowBytes(int width, int bits) {
    return uint32_t((width * bits + 31) / 32 * 4);
}

// The 14-byte file header of a .bmp whose pixels follow the 40-byte info
// header and a colour table of `tableBytes`.
inline void BmpFileHeader(Bytes* b, uint32_t tableBytes, uint32_t imageBytes) {
    b->U8('B');
    b->U8('M');
    b->U32(14 + 40 + tableBytes + imageBytes);
    b->U32(0);
    b->U32(14 + 40 + tableBytes);
}

// BITMAPINFOHEADER, uncompressed. Icons and cursors give twice the height
// (colours and mask) and no resolution.
inline void DibInfoHeader(Bytes* b, int width, int height, int bits, uint32_t imageBytes,
                          uint32_t colours, uint32_t pelsPerMetre) {
    b->U32(40);
    b->U32(uint32_t(width));
    b->U32(uint32_t(height));
    b->U16(1);
    b->U16(unsigned(bits));
    b->U32(0); // BI_RGB
    b->U32(imageBytes);
    b->U32(pelsPerMetre);
    b->U32(pelsPerMetre);
    b->U32(colours);
    b->U32(0);
}
constexpr uint32_t k72Dpi = 2835; // pixels per metre

inline void ColourTable(Bytes* b, const std::vector<Rgb>& table) {
    for (const Rgb& c : table) {
        b->U8(c.b);
        b->U8(c.g);
        b->U8(c.r);
        b->U8(0);
    }
}

// One entry of an icon file's directory.
struct IconEntry {
    int side;
    unsigned colours; // 0 for 256 or more
    unsigned bits;
    uint32_t bytes;
};

// The icon file header and directory; the images follow in the same order.
inline void IconDirectory(Bytes* b, const std::vector<IconEntry>& entries) {
    b->U16(0);
    b->U16(1); // icon
    b->U16(unsigned(entries.size()));
    uint32_t offset = 6 + 16 * uint32_t(entries.size());
    for (const IconEntry& e : entries) {
        b->U8(unsigned(e.side));
        b->U8(unsigned(e.side));
        b->U8(e.colours);
        b->U8(0);
        b->U16(1);
        b->U16(e.bits);
        b->U32(e.bytes);
        b->U32(offset);
        offset += e.bytes;
    }
}

inline uint32_t Icon32Bytes(int side) {
    return 40 + uint32_t(side * side * 4) + DibRowBytes(side, 1) * uint32_t(side);
}

// One square 32-bit image of an icon, with alpha and the AND mask for
// older displays. `pixel(x, y, &rgb)` gives the colour at (x, y) counted
// from the top and returns false where the icon is transparent.
template <class Pixel> void Icon32Image(Bytes* b, int side, Pixel pixel) {
    DibInfoHeader(b, side, 2 * side, 32, 0, 0, 0);
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) {
            Rgb rgb{0, 0, 0};
            bool opaque = pixel(x, y, &rgb);
            b->U8(opaque ? rgb.b : 0);
            b->U8(opaque ? rgb.g : 0);
            b->U8(opaque ? rgb.r : 0);
            b->U8(opaque ? 255 : 0);
        }
    for (int y = side - 1; y >= 0; --y) {
        size_t start = b->data.size();
        for (int x0 = 0; x0 < side; x0 += 8) {
            unsigned bits = 0;
            Rgb unused{0, 0, 0};
            for (int x = x0; x < x0 + 8; ++x)
                if (!pixel(x, y, &unused)) bits |= 0x80u >> (x - x0);
            b->U8(bits);
        }
        b->PadFrom(start, DibRowBytes(side, 1));
    }
}

} // namespace host
